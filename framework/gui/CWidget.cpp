/*
 * Turns positions given for a 1024 x 768 screen into the logical screen's, and links a widget to
 * its owner window. Commands and removal go through owner and are skipped when it is null.
 */
#include "framework/gui/CWidget.h"

#include "framework/Globals.h"
#include "framework/gui/CWidgetWnd.h"

#include <cmath>
#include <tinyxml.h>

void GetScreenScale(double* kx, double* ky) {
    int w = g_pPyx ? g_pPyx->System_GetStateInt(PYX_SCREENWIDTH) : 1024;
    int h = g_pPyx ? g_pPyx->System_GetStateInt(PYX_SCREENHEIGHT) : 768;
    // A width of 1280 gives 1.25; a size that is not positive counts as unscaled.
    double sx = (w == 1024 || w <= 0) ? 1.0 : w / 1024.0;
    double sy = (h == 768 || h <= 0) ? 1.0 : h / 768.0;
    if (kx) *kx = sx;
    if (ky) *ky = sy;
}

void ScreenToGame(float* x, float* y) {
    if (g_pPyx) g_pPyx->Gfx_ScreenToGame(x, y);
}

CWidget::~CWidget() {
    if (owner) owner->ForgetWidget(this);
}

bool CWidget::ReadAttributes(const TiXmlElement* element) {
    if (!element) return false;
    if (element->QueryIntAttribute("x", &x) != TIXML_SUCCESS) return false;
    if (element->QueryIntAttribute("y", &y) != TIXML_SUCCESS) return false;
    if (element->QueryIntAttribute("id", &id) != TIXML_SUCCESS) return false;
    // Reset first, because a missing optional attribute leaves its variable unchanged.
    w = h = 0;
    z = 100;
    element->QueryIntAttribute("w", &w);
    element->QueryIntAttribute("h", &h);
    element->QueryIntAttribute("z", &z);
    return true;
}

void CWidget::ScaleRect() {
    double kx, ky;
    GetScreenScale(&kx, &ky);
    left = std::floor(x * kx);
    top = std::floor(y * ky);
    // Measured from the rounded left edge: x 3 and w 5 at 1.25 give left 3 and right 9.
    right = std::floor(w * kx + left);
    bottom = std::floor(h * ky + top);
}

void CWidget::SendCommand(int code) {
    if (owner) owner->SendCommand(id, code);
}
