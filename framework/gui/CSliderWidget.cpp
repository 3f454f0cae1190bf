/*
 * Keeps a value from 0 to 1 and converts it to and from a knob position on a track inset by a
 * margin at both ends. OnLayout must have set the scaled sizes before the mouse handlers or Render
 * give meaningful positions. Pressing the knob starts a drag, whereas pressing elsewhere on the
 * bar sets the value at once.
 */
#include "framework/gui/CSliderWidget.h"

#include "framework/gui/GuiDraw.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"

#include <algorithm>
#include <cmath>
#include <tinyxml.h>

bool CSliderWidget::ReadAttributes(const TiXmlElement* e) {
    if (!CWidget::ReadAttributes(e)) return false;
    const char* knobFile = e->Attribute("btntex");
    if (!knobFile) return false;
    if (e->QueryIntAttribute("btnw", &knobW) != TIXML_SUCCESS) return false;
    if (e->QueryIntAttribute("btnh", &knobH) != TIXML_SUCCESS) return false;
    sideMargin = 0;
    e->QueryIntAttribute("sidemarginw", &sideMargin);
    return SetPictures(knobFile, e->Attribute("bartex"));
}

bool CSliderWidget::SetPictures(const char* knobFile, const char* barFile) {
    if (!g_pResourceManager || !knobFile) return false;
    knob = g_pResourceManager->GetSprite(knobFile, false);
    if (!knob) return false;
    bar = nullptr;
    // A bar that is named but cannot be loaded fails the call; an unnamed one just leaves bar
    // null.
    if (barFile) {
        bar = g_pResourceManager->GetSprite(barFile, false);
        if (!bar) return false;
    }
    value = 0.5;
    return true;
}

void CSliderWidget::OnLayout() {
    double kx, ky;
    GetScreenScale(&kx, &ky);
    const double W = right - left;
    // Margins that would take half the width or more are cut to a quarter each, so the knob keeps
    // some travel: width 100 with margins of 30 gives 25 each and a span of 50.
    if (2.0 * sideMargin * kx >= W * 0.5)
        scaledMargin = (int)std::trunc(W * 0.25);
    else
        scaledMargin = (int)std::trunc(sideMargin * kx);
    scaledKnobW = (int)std::trunc(std::min(knobW * kx, W * 0.2));
    scaledKnobH = (int)std::trunc(knobH * ky);
}

// The inverse of ValueAt, apart from rounding: left 100, width 200, margin 20 and value 0.25 give
// 100 + 20 + 40 = 160.
double CSliderWidget::KnobCentre() const {
    const double W = right - left;
    return std::floor(left + scaledMargin + value * (W - 2.0 * scaledMargin));
}

bool CSliderWidget::ValueAt(double px, double* out) const {
    const double span = (right - left) - 2.0 * scaledMargin;
    // Avoids dividing by zero before layout or in an empty rectangle; *out stays untouched.
    if (span <= 0) return false;
    *out = std::clamp((px - left - scaledMargin) / span, 0.0, 1.0);
    return true;
}

void CSliderWidget::OnLButtonDown(double px, double py) {
    grabbed = 0;
    const int c = (int)KnobCentre();
    const int kx0 = c - scaledKnobW / 2;
    const int ky0 = (int)((top + bottom) / 2) - scaledKnobH / 2;
    // Tested before the bar, so that grabbing the knob off-centre does not make the value jump.
    if (PointInRect(px, py, kx0, ky0, kx0 + scaledKnobW, ky0 + scaledKnobH)) {
        grabbed = 1;
        return;
    }
    if (Contains(px, py) && ValueAt(px, &value)) SendCommand(WIDGET_CMD_CLICK);
}

void CSliderWidget::OnMouseMove(double px, double py) {
    if (!grabbed) return;
    // The drag tolerates the pointer straying 100 sideways or 50 up and down, with ValueAt
    // clamping to the ends. Farther out it ends and the last value stays.
    if (px >= left - 100 && px <= right + 100 && py >= top - 50 && py <= bottom + 50) {
        if (ValueAt(px, &value)) SendCommand(WIDGET_CMD_CLICK);
    } else {
        grabbed = 0;
    }
}

void CSliderWidget::OnLButtonUp(double px, double py) { grabbed = 0; }

void CSliderWidget::Render() {
    const double W = right - left;
    if (bar) {
        // Crops the bar picture instead of squeezing it: value 0.25 draws a quarter of the width
        // with the left quarter of the texture.
        const float u1 = bar->tu0 + (bar->tu1 - bar->tu0) * (float)value;
        DrawGuiQuad(MakeGuiQuad(left, top, std::floor(left + W * value), bottom, bar->texture, bar->tu0,
                                bar->tv0, u1, bar->tv1, 0xFFFFFFFF));
    }
    if (knob) {
        const double x0 = (int)KnobCentre() - scaledKnobW / 2;
        const double y0 = std::floor((top + bottom) / 2) - scaledKnobH / 2 + 2;
        DrawGuiQuad(MakeGuiQuad(x0, y0, x0 + scaledKnobW, y0 + scaledKnobH, knob->texture, knob->tu0,
                                knob->tv0, knob->tu1, knob->tv1, 0xFFFFFFFF));
    }
}
