// The torch item.
#include "match3/items/CM3FireSourceItem.h"

#include "engine/pyx.h"
#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CParticleSystem.h"
#include "match3/CM3.h"
#include "match3/items/M3ItemFade.h"

namespace {
const int kBoardLayer = 10;  // the torch stands on the board here; on the dying layer while it fades
}  // namespace

CM3FireSourceItem::CM3FireSourceItem() : steps_to_fire_off(2), Appearing(1), AppearTime(0.0), FlameFx(nullptr) {
    Type = M3_ITEM_FIRESOURCE;
    if (g_pM3) g_pM3->FireReach = 0;
}

CM3FireSourceItem::~CM3FireSourceItem() {
    if (FlameFx) FlameFx->Stop(true);
    delete FlameFx;
}

void CM3FireSourceItem::Update(double dt) {
    // Kill leaves the flame running, so a dying torch counts as finished only once the effect has
    // ended and UpdateOwnedEffect has cleared the pointer, which this test sees one update later.
    if (Dying && !FlameFx) Finished = 1;
    if (Appearing) {
        AppearTime += dt;
        if (AppearTime > 1.0) Appearing = 0;
    }
    if (FlameFx) {
        UpdateOwnedEffect(FlameFx, dt);
    } else if (!Dying && g_pM3) {
        // The flame starts here and not in the constructor, where X and Y are still 0. The Dying
        // test keeps an ended flame from starting again, which would hold back Finished.
        FlameFx = CM3Cell::StartSystem(g_pM3->Resources.CellsOnFire[0], X + g_pM3->CellW / 2, Y + g_pM3->CellH / 2);
    }
    CM3Item::Update(dt);

    // Once a far-reaching fire has gone out everywhere, every torch's fire lasts two moves longer.
    if (g_pM3 && g_pM3->FireReach >= kReachReset) {
        bool burning = false;
        for (const CM3Cell* cell : g_pM3->Cells) burning = burning || (cell && cell->FireStatus != 0);
        if (!burning) {
            // Cleared before the loop: the first torch to notice gives all torches their two
            // moves, and the others then see a reach below 16.
            g_pM3->FireReach = 0;
            for (int r = 0; r < M3_ROWS; ++r)
                for (int c = 0; c < M3_COLS; ++c) {
                    CM3Cell* cell = g_pM3->GetCell(c, r);
                    if (CM3Item::GetType(cell ? cell->Item : nullptr) != M3_ITEM_FIRESOURCE) continue;
                    CM3FireSourceItem* torch = static_cast<CM3FireSourceItem*>(cell->Item);
                    torch->steps_to_fire_off += 2;
                }
        }
    }

    if (Sparkle || SparkleFx) CM3Item::Update(dt);
}

void CM3FireSourceItem::Render(int layer) {
    if (layer != kBoardLayer && layer != M3_LAYER_DYING) return;
    if (SparkleFx) SparkleFx->Render(M3HudAlpha());
    double a = M3ItemFade(Appearing != 0, AppearTime);
    if (Removing) a = M3Clamp01(1.0 - RemoveProgress) * M3HudAlpha();
    if (g_pM3 && g_pM3->Resources.Torch) {
        CSprite* torch = g_pM3->Resources.Torch;
        double w, h;
        torch->GetSize(&w, &h);
        // Drawn at 0.7 of its size and centred on the cell: a width of 100 in a cell of 60 starts
        // (70 - 60) / 2 = 5 left of X.
        torch->Render(X - (0.7 * w - g_pM3->CellW) / 2.0, Y - (0.7 * h - g_pM3->CellH) / 2.0, a, 0.7);
    }
    if (FlameFx) FlameFx->Render(a);
}

void CM3FireSourceItem::Kill() {
    if (FlameFx) FlameFx->Stop(false);
    KillIntoDyingList();
}
