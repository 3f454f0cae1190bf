// Slider: a knob on a bar; value 0..1, changed by dragging the knob or pressing on the bar.
#pragma once

#include "framework/gui/CWidget.h"

class CSprite;

class CSliderWidget : public CWidget {
public:
    // Common attributes, "btntex", "btnw", "btnh" (required), "bartex", "sidemarginw".
    bool ReadAttributes(const TiXmlElement* element);
    // The knob must load; the bar is optional (null). Value 0.5.
    bool SetPictures(const char* knob, const char* bar);

    void OnLButtonDown(double x, double y) override;
    void OnLButtonUp(double x, double y) override;
    void OnMouseMove(double x, double y) override;
    void Render() override;
    void OnLayout() override;

    // The knob's centre x.
    double KnobCentre() const;

    int grabbed = 0;
    int sideMargin = 0, knobW = 0, knobH = 0;
    double value = 0.5;
    int scaledMargin = 0, scaledKnobW = 0, scaledKnobH = 0;
    CSprite* knob = nullptr;
    CSprite* bar = nullptr;

private:
    // The value under x; false when the bar has no length between its margins.
    bool ValueAt(double px, double* out) const;
};
