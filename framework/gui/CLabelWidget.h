// One line of text in a font, aligned in the widget rectangle.
#pragma once

#include "framework/gui/CWidget.h"

#include <cstdint>
#include <string>

class CFont;

class CLabelWidget : public CWidget {
public:
    // Common attributes, "font", "text" (required), "fontcolor", "halign", "valign".
    bool ReadAttributes(const TiXmlElement* element);
    void Render() override;

    void SetText(const char* t) { text = t ? t : ""; }

    int hAlign = 0, vAlign = 1;
    uint32_t colour = 0xFFFFFFFF;
    double scale = 1.0;
    CFont* font = nullptr;
    std::string text;
};
