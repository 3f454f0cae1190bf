/*
 * Runs a stone obstacle: its fade in, its drawing and its break into debris with a particle burst.
 * State picks the wall picture and the debris table, and decides whether a shadow is drawn and a
 * breaking sound played. Kill starts the burst, Render then shows it in place of the stone, and
 * Update finishes the item when the burst is gone.
 */
#include "match3/items/CM3StoneItem.h"

#include "framework/Globals.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/M3ItemFade.h"

#include <algorithm>

namespace {

double Clamp01(double v) { return std::min(std::max(v, 0.0), 1.0); }

}  // namespace

CM3StoneItem::CM3StoneItem()
    : Variant(0), State(kPlain), Appearing(1), AppearTime(0.0), ExplosionFx(nullptr) {
    Type = M3_ITEM_STONE;
    if (g_pPyx) Variant = std::min(std::max(g_pPyx->Random_Int(0, 2), 0), 2);
}

CM3StoneItem::~CM3StoneItem() { delete ExplosionFx; }

bool CM3StoneItem::SetState(int state) {
    if (state != kPlain && state != kBomb) return false;
    State = state;
    return true;
}

void CM3StoneItem::Update(double dt) {
    // A dying stone stays until ExplosionFx is null, which gives its burst time to play; a stone
    // without one finishes at once.
    if (Dying && !ExplosionFx) Finished = 1;
    if (Appearing) {
        AppearTime += dt;
        if (AppearTime > 1.0) Appearing = 0;
    }
    UpdateOwnedEffect(ExplosionFx, dt);
    CM3Item::Update(dt);
}

double CM3StoneItem::Alpha() const {
    // The stone stays invisible for the first 0.3 s and then fades in: at 0.65 s alpha is 0.5, at
    // 1 s it is 1.
    double alpha = Appearing ? Clamp01((AppearTime - 0.3) / 0.7) : 1.0;
    if (!g_pM3) return alpha;
    if (g_pM3->ExitRunning) alpha = Clamp01((1.0 - g_pM3->ExitTime - 0.3) / 0.7);
    if (g_pM3->HudState != 0) alpha *= g_pM3->HudFade;
    const CM3Cell* cell = g_pM3->GetCell(Col, Row);
    if (cell && cell->IsToggleSpace) alpha *= 0.7;
    return alpha;
}

void CM3StoneItem::Render(int layer) {
    if (layer != 18 && layer != 19 && layer != M3_LAYER_DYING) return;
    if (layer == 18 && State == kBomb) return;
    const double alpha = Alpha();
    if (layer != 18 && ExplosionFx) {
        ExplosionFx->Render(M3HudAlpha());
        return;
    }
    if (Dying || !g_pM3) return;
    const double cellW = g_pM3->CellW, cellH = g_pM3->CellH;
    const CM3Resources& res = g_pM3->Resources;
    if (layer == 18) {
        if (!res.StoneShadow) return;
        double w, h;
        res.StoneShadow->GetSize(&w, &h);
        res.StoneShadow->Render(X - (w - cellW) / 2.0, Y - (h - cellH) / 2.0, alpha);
        return;
    }
    const int variant = std::min(std::max(Variant, 0), 2);
    CSprite* picture = State == kBomb ? res.StoneWallBomb[variant] : res.StoneWall[variant];
    if (!picture) return;
    double w, h;
    picture->GetSize(&w, &h);
    // The picture is drawn at scale 0.5, so its halved size is what gets centred: 108 wide on a 54
    // wide cell needs no shift.
    picture->Render(X - (w / 2.0 - cellW) / 2.0, Y - (h / 2.0 - cellH) / 2.0, alpha, 0.5);
}

void CM3StoneItem::Kill() {
    KillIntoDyingList();
    if (!g_pM3) return;
    CM3Resources& res = g_pM3->Resources;
    const M3PieceTable* table = &res.Pieces[State == kPlain ? M3_PIECES_STONE_GROUND : M3_PIECES_STONE_DROPPING];
    if (State == kPlain) g_pM3->PlaySound(M3_SND_GROUND_CLEAR, -1.0);
    g_pM3->DebrisList.push_back(new CItemDebris(X, Y, table));
    if (res.StoneExplosion) {
        CParticleSystem* fx = new CParticleSystem();
        if (fx->Init(res.StoneExplosion)) {
            fx->FireAt(static_cast<float>(X + g_pM3->CellW / 2), static_cast<float>(Y + g_pM3->CellH / 2));
            // Only an effect that Init accepted is stored, since a stored one keeps the item from
            // finishing.
            ExplosionFx = fx;
        } else {
            delete fx;
        }
    }
}
