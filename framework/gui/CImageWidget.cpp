/*
 * Loads an optional picture and a tint, then keeps one prebuilt quad. Layout bakes rectangle,
 * texture coordinates and colour into that quad, and drawing only submits it. A later change to
 * the picture or colour therefore shows only after the next OnLayout.
 */
#include "framework/gui/CImageWidget.h"

#include "framework/gui/GuiDraw.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"

#include <algorithm>
#include <cctype>
#include <tinyxml.h>

static bool AllHexDigits(const char* s) {
    if (!s || !*s) return false;
    for (; *s; ++s)
        if (!isxdigit((unsigned char)*s)) return false;
    return true;
}

bool CImageWidget::ReadAttributes(const TiXmlElement* e) {
    if (!CWidget::ReadAttributes(e)) return false;
    if (const char* tex = e->Attribute("tex")) {
        picture = g_pResourceManager ? g_pResourceManager->GetSprite(tex, false) : nullptr;
        if (!picture) return false;
        // One zero is enough for the picture's own size to replace both w and h, fractions cut
        // off.
        if (w == 0 || h == 0) {
            double pw, ph;
            picture->GetSize(&pw, &ph);
            w = (int)pw;
            h = (int)ph;
        }
    }
    int r = 255, g = 255, b = 255, a = 255;
    e->QueryIntAttribute("r", &r);
    e->QueryIntAttribute("g", &g);
    e->QueryIntAttribute("b", &b);
    e->QueryIntAttribute("a", &a);
    // Clamping stops a channel from spilling into its neighbour: r=300 becomes 255, r=-5 becomes
    // 0.
    auto byte = [](int v) { return (uint32_t)std::clamp(v, 0, 255); };
    colour = byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
    const char* c = e->Attribute("color");
    // A valid hex "color" wins over the four channels; otherwise their packed value stays.
    if (AllHexDigits(c)) colour = ParseHexColour(c, colour);
    return true;
}

void CImageWidget::OnLayout() {
    if (picture)
        quad = MakeGuiQuad(left, top, right, bottom, picture->texture, picture->tu0, picture->tv0, picture->tu1,
                           picture->tv1, colour);
    else
        quad = MakeGuiQuad(left, top, right, bottom, 0, 0, 0, 1, 1, colour);
}

void CImageWidget::Render() { DrawGuiQuad(quad); }
