/*
 * Reads a text line with its font and alignment, and works out the text position anew on each
 * draw. SetText therefore needs no new layout.
 */
#include "framework/gui/CLabelWidget.h"

#include "framework/gui/GuiDraw.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CFont.h"

#include <cmath>
#include <tinyxml.h>

bool CLabelWidget::ReadAttributes(const TiXmlElement* e) {
    if (!CWidget::ReadAttributes(e)) return false;
    const char* fontName = e->Attribute("font");
    const char* t = e->Attribute("text");
    if (!fontName || !t) return false;
    font = g_pResourceManager ? g_pResourceManager->FindFont(fontName) : nullptr;
    if (!font) return false;
    text = t;
    colour = ParseHexColour(e->Attribute("fontcolor"), 0xFFFFFFFF);
    hAlign = ParseHAlign(e->Attribute("halign"), 0);
    vAlign = ParseVAlign(e->Attribute("valign"), 1);
    return true;
}

void CLabelWidget::Render() {
    if (!font) return;
    const double tw = font->GetTextWidth(text.c_str(), scale);
    const double lh = font->GetLineHeight(scale);
    // Centring from 100 to 200 with text 40 wide gives 150 - 20 = 130. Text wider than the
    // rectangle sticks out, as nothing here clips or shrinks it.
    double px = hAlign == 0 ? left : hAlign == 1 ? (left + right) / 2 - tw / 2 : right - tw;
    double py = vAlign == 0 ? top : vAlign == 1 ? (top + bottom) / 2 - lh / 2 : bottom - lh;
    // Unscaled text starts on whole pixels; scaled text keeps its fraction.
    if (scale == 1.0) {
        px = std::floor(px);
        py = std::floor(py);
    }
    font->Render(px, py, text.c_str(), colour, scale, -1);
}
