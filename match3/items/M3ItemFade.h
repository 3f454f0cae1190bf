// The opacity rules shared by the obstacle and helper items: the level-start appear fade, the
// level-exit fade and the HUD fade.
#pragma once

#include "framework/scene/CSprite.h"
#include "match3/CM3.h"

#include <algorithm>

inline double M3Clamp01(double v) { return std::min(std::max(v, 0.0), 1.0); }

// The HUD fade: while the player hides the board (and while it comes back) everything the board's
// items, flights and debris draw fades with it, their short effects too, so nothing of the board
// is left over the town.
inline double M3HudAlpha() { return g_pM3 && g_pM3->HudState != 0 ? g_pM3->HudFade : 1.0; }

// The appear fade (over the last 0.7 s of the first second), the exit fade while the fly-out runs
// in its place, times the HUD fade.
inline double M3ItemFade(bool appearing, double appearTime) {
    double a = appearing ? M3Clamp01((appearTime - 0.3) / 0.7) : 1.0;
    if (!g_pM3) return a;
    if (g_pM3->ExitRunning) a = M3Clamp01((1.0 - g_pM3->ExitTime - 0.3) / 0.7);
    return a * M3HudAlpha();
}

// Draws a picture at half size centred on the cell whose top-left is (x, y).
inline void M3DrawHalfCentred(CSprite* picture, double x, double y, double alpha, double angle = 0.0) {
    if (!picture || !g_pM3) return;
    double w, h;
    picture->GetSize(&w, &h);
    picture->Render(x - (w / 2.0 - g_pM3->CellW) / 2.0, y - (h / 2.0 - g_pM3->CellH) / 2.0, alpha, 0.5, angle);
}
