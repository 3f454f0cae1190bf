// A picture stretched over the widget rectangle, or a plain coloured rectangle without one.
#pragma once

#include "framework/gui/CWidget.h"
#include "engine/pyx.h"

#include <cstdint>

class CSprite;

class CImageWidget : public CWidget {
public:
    // Common attributes, optional "tex", "r", "g", "b", "a", "color".
    bool ReadAttributes(const TiXmlElement* element);
    void Render() override;
    void OnLayout() override;

    pyxQuad quad{};
    CSprite* picture = nullptr;
    uint32_t colour = 0xFFFFFFFF;
};
