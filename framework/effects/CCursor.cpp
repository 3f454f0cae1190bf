/*
 * Draws the mouse pointer in game coordinates and covers the screen outside the logical area. Load
 * gets the pictures and the geometry, Update converts the mouse position, and Render draws the
 * pointer before the border, so bars or patterns cover the part of it that sticks out. The sign of
 * the wide-screen border picks the mode: negative for bars above and below, positive for the
 * sides. The scaled sizes are stored, so Rescale must run again after the screen scale changes.
 */
#include "framework/effects/CCursor.h"

#include "framework/Globals.h"
#include "framework/gui/CWidget.h"
#include "framework/gui/GuiDraw.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CSprite.h"

#include <cmath>

bool CCursor::Load() {
    // Cleared first, so that a load without a resource manager leaves no pointers from an earlier
    // one.
    pointer = sidePatterns[0] = sidePatterns[1] = nullptr;
    if (g_pResourceManager) {
        pointer = g_pResourceManager->GetSprite("graph\\cursor.png", false);
        sidePatterns[0] = g_pResourceManager->GetSprite("graph\\iface\\IFACE_side_pattern_01.png", false);
        sidePatterns[1] = g_pResourceManager->GetSprite("graph\\iface\\IFACE_side_pattern_02.png", false);
    }
    // The pointer geometry is set whatever else is missing, so a pointer without its side
    // patterns still draws at its proper size.
    width = 42;
    height = 55;
    hotX = 8;
    hotY = 0;
    Rescale();
    // Comes after the pictures, because the system pointer is hidden only when there is a picture
    // to replace it.
    ApplyCursorSetting();
    return pointer && sidePatterns[0] && sidePatterns[1];
}

void CCursor::Rescale() {
    double kx, ky;
    GetScreenScale(&kx, &ky);
    // Fractions are cut off, not rounded: a width of 42 at a scale of 0.8 is 33.6 and becomes 33.
    scaledWidth = (int)std::trunc(width * kx);
    scaledHeight = (int)std::trunc(height * ky);
    scaledHotX = (int)std::trunc(hotX * kx);
    scaledHotY = (int)std::trunc(hotY * ky);
}

void CCursor::ApplyCursorSetting() {
    if (g_pPyx) g_pPyx->System_SetStateBool(PYX_HIDEMOUSE, g_SettingsValues.customCursor && pointer != nullptr);
}

void CCursor::Update(float dt) {
    if (!g_pPyx) return;
    over = g_pPyx->Input_IsMouseOver() ? 1 : 0;
    // Off the window x and y keep their last values, and Render leaves the pointer out.
    if (!over) return;
    float mx = 0, my = 0;
    g_pPyx->Input_GetMousePos(&mx, &my);
    ScreenToGame(&mx, &my);
    x = mx;
    y = my;
}

void CCursor::Render() {
    if (g_SettingsValues.customCursor && pointer && over) RenderCursor(x, y);
    const int b = g_pPyx ? g_pPyx->Gfx_GetWideScreenBorder() : 0;
    if (b < 0) {
        RenderLetterboxBars(-b);
    } else if (b > 0) {
        border = b;
        RenderSidePatterns();
    }
}

void CCursor::RenderCursor(double px, double py) {
    if (!pointer) return;
    // The scaled hot spot, not the picture's corner, lands on the given position.
    const double l = px - scaledHotX, t = py - scaledHotY;
    DrawGuiQuad(MakeGuiQuad(l, t, l + scaledWidth, t + scaledHeight, pointer->texture, pointer->tu0, pointer->tv0,
                            pointer->tu1, pointer->tv1, 0xFFFFFFFF));
}

// Reads border, which Render sets to the positive width just before the call.
void CCursor::RenderSidePatterns() {
    const CSprite* edge = sidePatterns[0];
    const CSprite* tile = sidePatterns[1];
    if (!edge || !tile) {
        // Without the pattern pictures the sides stay black, as the bars of the other mode.
        DrawGuiQuad(MakeGuiQuad(-border, 0, 0, 768, 0, 0, 0, 1, 1, 0xFF000000));
        DrawGuiQuad(MakeGuiQuad(1024, 0, 1024 + border, 768, 0, 0, 0, 1, 1, 0xFF000000));
        return;
    }
    double a, b, h;
    edge->GetSize(&a, &h);
    tile->GetSize(&b, &h);
    // Counts the tiles that fill the side beyond the edge piece: border 200, a 50 and b 60 give
    // 150 / 60 + 1 = 3.5, cut to 3. The test on b keeps the division from dividing by zero.
    const int n = (a < border && b > 0) ? (int)std::trunc((border - a) / b + 1) : 0;

    // A mirrored piece has its texture's left edge on the screen's right.
    auto quad = [](double l, double r, const CSprite* s, bool mirrored) {
        DrawGuiQuad(MakeGuiQuad(l, 0, r, 768, s->texture, mirrored ? s->tu1 : s->tu0, s->tv0,
                                mirrored ? s->tu0 : s->tu1, s->tv1, 0xFFFFFFFF));
    };
    quad(-a, 0, edge, false);
    // The first tile starts inside the edge piece, by one unit here and by two on the right, so no
    // gap shows between them.
    for (int i = 0; i < n; ++i) quad(1 - a - (i + 1) * b, 1 - a - i * b, tile, false);
    quad(1024, 1024 + a, edge, true);
    for (int i = 0; i < n; ++i) quad(1022 + a + i * b, 1022 + a + (i + 1) * b, tile, true);
}

void CCursor::RenderLetterboxBars(int barHeight) {
    DrawGuiQuad(MakeGuiQuad(0, -barHeight, 1024, 0, 0, 0, 0, 1, 1, 0xFF000000));
    DrawGuiQuad(MakeGuiQuad(0, 768, 1024, 768 + barHeight, 0, 0, 0, 1, 1, 0xFF000000));
}
