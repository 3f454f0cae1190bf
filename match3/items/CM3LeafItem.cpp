/*
 * Fades a leaf obstacle in, draws it and breaks it, and lets the board find the leaves beside hit
 * cells. HitLeaves only sets Removing on such a leaf, while Kill does the breaking with its sound
 * and debris. A leaf has no death animation of its own, so Update ends it as soon as Dying is set.
 */
#include "match3/items/CM3LeafItem.h"

#include "framework/Globals.h"
#include "match3/CM3.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/M3ItemFade.h"

CM3LeafItem::CM3LeafItem() : Variant(0), Appearing(1), AppearTime(0.0), Tilt(0.0) {
    Type = M3_ITEM_LEAF;
    if (g_pPyx) {
        Variant = std::min(std::max(g_pPyx->Random_Int(0, 2), 0), 2);
        Tilt = g_pPyx->Random_Float(-0.2f, 0.2f);
    }
}

// A leaf never falls or swaps: it only fades in and waits to break.
void CM3LeafItem::Update(double dt) {
    if (Dying) Finished = 1;
    if (Appearing) {
        AppearTime += dt;
        if (AppearTime > 1.0) Appearing = 0;
    }
}

void CM3LeafItem::Render(int layer) {
    if (layer != 12 || Dying || !g_pM3) return;
    M3DrawHalfCentred(g_pM3->Resources.Leaf[Variant], X, Y, M3ItemFade(Appearing, AppearTime), Tilt);
}

void CM3LeafItem::Kill() {
    KillIntoDyingList();
    if (!g_pM3) return;
    g_pM3->PlaySound(M3_SND_BREAK_LEAF);
    g_pM3->DebrisList.push_back(new CItemDebris(X, Y, &g_pM3->Resources.Pieces[M3_PIECES_LEAF]));
}

void CM3::HitLeaves(const M3HitMask& mask) {
    for (CM3Cell* cell : Cells) {
        if (!cell || CM3Item::GetType(cell->Item) != M3_ITEM_LEAF || cell->Item->Removing) continue;
        // Fog, ice, a zhuk block or a toggle space on the leaf's cell shields it from neighbouring
        // hits.
        if (cell->FogBlocks || cell->HasIce || cell->ZhukBlocks || cell->IsToggleSpace) continue;
        for (const auto& d : kHitNeighbours) {
            const int c = cell->Col + d[0], r = cell->Row + d[1];
            if (mask.At(c, r) && !IsWallBetween(cell->Col, cell->Row, c, r)) {
                cell->Item->Removing = 1;
                break;
            }
        }
    }
}
