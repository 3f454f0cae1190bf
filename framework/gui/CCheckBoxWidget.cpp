/*
 * Runs a check box whose clickable area is separate from its drawn picture. ReadAttributes gathers
 * both rectangles and loads the picture, OnLayout scales them to the screen, and a press flips the
 * state that Render tests.
 */
#include "framework/gui/CCheckBoxWidget.h"

#include "framework/gui/GuiDraw.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"

#include <cmath>
#include <tinyxml.h>

bool CCheckBoxWidget::ReadAttributes(const TiXmlElement* e) {
    if (!CWidget::ReadAttributes(e)) return false;
    const char* tex = e->Attribute("tex");
    if (!tex) return false;
    // The press rectangle starts as the widget's own; TinyXML leaves a number alone when its
    // attribute is missing, so each one can be overridden separately.
    pressX = x;
    pressY = y;
    pressW = w;
    pressH = h;
    e->QueryIntAttribute("pressx", &pressX);
    e->QueryIntAttribute("pressy", &pressY);
    e->QueryIntAttribute("pressw", &pressW);
    e->QueryIntAttribute("pressh", &pressH);
    return SetPicture(tex);
}

bool CCheckBoxWidget::SetPicture(const char* file) {
    picture = (g_pResourceManager && file) ? g_pResourceManager->GetSprite(file, false) : nullptr;
    if (!picture) return false;
    double pw, ph;
    picture->GetSize(&pw, &ph);
    if (w == 0 || h == 0) {
        w = (int)pw;
        h = (int)ph;
    }
    if (pressW == 0 || pressH == 0) {
        pressW = (int)pw;
        pressH = (int)ph;
    }
    checked = 1;
    return true;
}

void CCheckBoxWidget::OnLayout() {
    double kx, ky;
    GetScreenScale(&kx, &ky);
    pressLeft = std::floor(pressX * kx);
    pressTop = std::floor(pressY * ky);
    pressRight = std::floor(pressW * kx + pressLeft);
    pressBottom = std::floor(pressH * ky + pressTop);
    if (!picture) return;
    double pw, ph;
    picture->GetSize(&pw, &ph);
    pw *= kx;
    ph *= ky;
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    // Centres the scaled picture on whole pixels: 48 wide about cx = 100 gives l = floor(76.5) =
    // 76 and a right edge of 124.
    const double l = std::floor(cx - pw / 2 + 0.5);
    const double t = std::floor(cy - ph / 2 + 0.5);
    quad = MakeGuiQuad(l, t, std::floor(l + pw + 0.5), std::floor(t + ph + 0.5), picture->texture,
                       picture->tu0, picture->tv0, picture->tu1, picture->tv1, 0xFFFFFFFF);
}

void CCheckBoxWidget::OnLButtonDown(double px, double py) {
    if (!PointInRect(px, py, pressLeft, pressTop, pressRight, pressBottom)) return;
    // Flips before sending, so a handler of the command finds the new state.
    checked = !checked;
    SendCommand(WIDGET_CMD_CLICK);
}

void CCheckBoxWidget::Render() {
    if (checked && picture) DrawGuiQuad(quad);
}
