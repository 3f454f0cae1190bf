#include "match3/items/CItemDebris.h"

#include "framework/Globals.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/items/M3ItemFade.h"

#include <cmath>

CItemDebris::CItemDebris(double x, double y, const M3PieceTable* t)
    : done(0), gravity(kGravity), time(0.0), table(t), count(0), pieces{} {
    const int available = t ? t->Count : 0;
    const double cx = x + (g_pM3 ? g_pM3->CellW / 2 : 0);
    const double cy = y + (g_pM3 ? g_pM3->CellH / 2 : 0);
    for (int i = 0; i < available && i < kMaxPieces; ++i) {
        const M3DebrisPiece& source = t->Pieces[i];
        if (!source.Picture) break;
        Piece& p = pieces[count++];
        p.x = x + source.OffsetX;
        p.y = y + source.OffsetY;
        p.angle = 0.0;
        p.spin = g_pPyx->Random_Float(5.0f, 7.0f);
        if (g_pPyx->Random_Int(0, 1) != 0) p.spin = -p.spin;
        double w, h;
        source.Picture->GetSize(&w, &h);
        p.direction = std::atan2(p.y + h / 2.0 - cy, p.x + w / 2.0 - cx);
        p.speed = g_pPyx->Random_Float(100.0f, 150.0f);
        p.vx = p.speed * std::cos(p.direction);
        p.vy = p.speed * std::sin(p.direction);
        p.acceleration = g_pPyx->Random_Float(80.0f, 100.0f);
        p.ax = p.acceleration * std::cos(p.direction);
        p.ay = p.acceleration * std::sin(p.direction);
        p.fadeStart = g_pPyx->Random_Float(0.0f, 0.2f) + 0.2;
        p.fadeEnd = p.fadeStart + 0.2;
    }
    // Nothing to throw: over at once.
    if (count == 0) done = 1;
}

void CItemDebris::Update(double dt) {
    time += dt;
    bool allFaded = true;
    for (int i = 0; i < count; ++i) {
        Piece& p = pieces[i];
        p.x += p.vx * dt;
        p.vx += p.ax * dt;
        p.y += p.vy * dt;
        p.vy += (p.ay + gravity) * dt;
        p.angle += p.spin * dt;
        if (time < p.fadeEnd) allFaded = false;
    }
    if (allFaded) done = 1;
}

void CItemDebris::Render() {
    for (int i = 0; i < count; ++i) {
        const Piece& p = pieces[i];
        double alpha = 1.0;
        if (time > p.fadeStart) alpha = 1.0 - (time - p.fadeStart) / (p.fadeEnd - p.fadeStart);
        if (alpha <= 0.0) continue;
        table->Pieces[i].Picture->Render(p.x, p.y, alpha * M3HudAlpha(), 1.0, p.angle);
    }
}
