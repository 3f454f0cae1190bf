// Check box: a picture shown while checked; a press inside the press rectangle toggles it.
#pragma once

#include "framework/gui/CWidget.h"
#include "engine/pyx.h"

class CSprite;

class CCheckBoxWidget : public CWidget {
public:
    // Common attributes, "tex" (required), "pressx", "pressy", "pressw", "pressh".
    bool ReadAttributes(const TiXmlElement* element);
    // Must load; zero sizes of the widget and of the press rectangle take the picture's size.
    bool SetPicture(const char* file);

    void OnLButtonDown(double x, double y) override;
    void Render() override;
    void OnLayout() override;

    int pressX = 0, pressY = 0, pressW = 0, pressH = 0;
    double pressLeft = 0, pressTop = 0, pressRight = 0, pressBottom = 0;
    pyxQuad quad{};
    unsigned char checked = 1;
    CSprite* picture = nullptr;
};
