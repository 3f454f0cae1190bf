/*
 * Runs a drop that watches the cell below it and sinks into an unfilled coin mould or an active
 * bottle. SinkIntoGoalBelow takes the drop out of its cell and calls Kill, which starts the fall;
 * Update then moves it down one cell and notifies the goal on arrival. DropMode selects the sound
 * and the picture, so it must be set before Kill. The board's test for swaps that involve a drop
 * is here too.
 */
#include "match3/items/CM3DropItem.h"

#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CScene2D.h"
#include "match3/CM3.h"
#include "match3/items/CM3BottleItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/M3ItemFade.h"

namespace {

bool IsMould(const CM3Item* item) {
    return CM3Item::GetType(item) == M3_ITEM_COIN && static_cast<const CM3CoinItem*>(item)->Kind == M3_COIN_SHAPE;
}

// The item of the cell below; null at the bottom row or above a hole.
CM3Item* ItemBelow(int col, int row) {
    const CM3Cell* below = g_pM3 ? g_pM3->GetCell(col, row + 1) : nullptr;
    return below ? below->Item : nullptr;
}

}  // namespace

CM3KapljaItem::CM3KapljaItem()
    : DropMode(kNormal), IdleAnim(nullptr), ShineFx1(nullptr), ShineFx2(nullptr), Appearing(1), AppearTime(0.0),
      FallingIn(0), FallInProgress(0.0) {
    Type = M3_ITEM_DROP;
    IdleAnim = new CSceneAnim();
    if (g_pM3) {
        // Drops share this one scene from the board's resources, which is why DrawIdle has to put
        // its pictures back.
        IdleAnim->scene = g_pM3->Resources.DropIdle;
        ShineFx1 = CM3Cell::StartSystem(g_pM3->Resources.DropShining[0], X, Y);
        ShineFx2 = CM3Cell::StartSystem(g_pM3->Resources.DropShining[1], X, Y);
    }
    IdleAnim->SetLoop(true);
}

CM3KapljaItem::~CM3KapljaItem() {
    delete IdleAnim;
    delete ShineFx1;
    delete ShineFx2;
}

void CM3KapljaItem::Update(double dt) {
    // FallInProgress grows by 5 per second, so the drop arrives about 0.2 s after Kill. Finished
    // makes sure the goal is served once, even if Update is called again before the drop is
    // deleted.
    if (Dying && FallInProgress > 1.0) {
        if (!Finished) {
            Finished = 1;
            CM3Item* below = ItemBelow(Col, Row);
            if (GetType(below) == M3_ITEM_COIN) {
                CM3CoinItem* coin = static_cast<CM3CoinItem*>(below);
                // The mould's first effect started when the drop began to sink; this second one
                // marks its arrival.
                if (!coin->FillFx2 && g_pM3) {
                    coin->FillFx2 = CM3Cell::StartSystem(g_pM3->Resources.CoinFromShape[1], coin->X + g_pM3->CellW / 2,
                                                        coin->Y + g_pM3->CellH / 2);
                }
            } else if (GetType(below) == M3_ITEM_BOTTLE) {
                static_cast<CM3BottleItem*>(below)->AddDrop();
            }
        }
        return;
    }
    if (Appearing) {
        AppearTime += dt;
        if (AppearTime > 1.0) Appearing = 0;
    }
    // Stands before the FallingIn step so that a drop caught in this update starts moving at once.
    if (!Falling && !Dying && !Swapping) SinkIntoGoalBelow();
    if (FallingIn) {
        FallInProgress += 5.0 * dt;
        // Col and Row keep naming the cell the drop left, so the path is measured from there: at
        // progress 0.5 it is halfway to the next row. The clamp stops it at the target when a long
        // frame carries the progress past 1.
        double x0, y0, x1, y1;
        CellPosition(Col, Row, &x0, &y0);
        CellPosition(Col, Row + 1, &x1, &y1);
        const double t = std::min(FallInProgress, 1.0);
        X = x0 + (x1 - x0) * t;
        Y = y0 + (y1 - y0) * t;
    }
    if (IdleAnim) IdleAnim->Update(dt);
    UpdateOwnedEffect(ShineFx1, dt);
    UpdateOwnedEffect(ShineFx2, dt);
    CM3Item::Update(dt);
}

void CM3KapljaItem::SinkIntoGoalBelow() {
    CM3Item* below = ItemBelow(Col, Row);
    CM3Cell* cell = g_pM3 ? g_pM3->GetCell(Col, Row) : nullptr;
    // IsMould comes first because it proves the cast valid. A mould with FillRunning set already
    // has its drop, so a second one is not accepted.
    const bool mould = IsMould(below) && !static_cast<CM3CoinItem*>(below)->FillRunning;
    const bool bottle = GetType(below) == M3_ITEM_BOTTLE && static_cast<CM3BottleItem*>(below)->Active &&
                        !below->Removing;
    if (mould) {
        CM3CoinItem* coin = static_cast<CM3CoinItem*>(below);
        // Set while the drop is still above, which reserves the mould and starts the coin's one
        // second change.
        coin->FillRunning = 1;
        if (!coin->FillFx1)
            coin->FillFx1 = CM3Cell::StartSystem(g_pM3->Resources.CoinFromShape[0], coin->X + g_pM3->CellW / 2,
                                                 coin->Y + g_pM3->CellH / 2);
    }
    // A drop that reaches a bottle before the bottle called it is headed into it all the same.
    if (bottle) DropMode = kIntoBottle;
    if (mould || bottle) {
        // The cell is emptied before Kill so that it no longer holds a dying drop, and only if it
        // still refers to this one; another item there must stay.
        if (cell && cell->Item == this) cell->Item = nullptr;
        Kill();
    }
    if (g_pM3) g_pM3->TryHintDrop(this);
}

void CM3KapljaItem::Kill() {
    KillIntoDyingList();
    // The target is the goal's cell, one row down, while the fall itself is driven by FallingIn.
    TargetCol = Col;
    TargetRow = Row + 1;
    FallingIn = 1;
    Wobble = 0;
    if (ShineFx1) ShineFx1->Stop(false);
    if (ShineFx2) ShineFx2->Stop(false);
    if (g_pM3) g_pM3->PlaySound(DropMode == kIntoBottle ? M3_SND_BOTTLE_DROP : M3_SND_GOLD_TO_SHAPE);
}

// The idle scene with the texture of the drop's mode: the scene's meshes carry the water-drop
// picture; a drop headed into a bottle lends them the bottle's drop picture for its own draw
// (both pictures share one layout, so the baked coordinates fit either).
void CM3KapljaItem::DrawIdle(double alpha) {
    if (!IdleAnim || !IdleAnim->scene || !g_pM3) return;
    const double cx = X + g_pM3->CellW / 2, cy = Y + g_pM3->CellH / 2;
    CSprite* own = DropMode == kIntoBottle ? g_pM3->Resources.BottleDrop : g_pM3->Resources.WaterDrop;
    // Remembers each texture's picture in order, since the loop after the draw restores them by
    // index. Without that, every other drop on the shared scene would show this one's picture.
    std::vector<CSprite*> kept;
    for (CScene::Texture* t : IdleAnim->scene->textures) {
        kept.push_back(t->picture);
        if (own) t->picture = own;
    }
    IdleAnim->Render(alpha, cx, cy, 0.0, 1.0);
    for (size_t i = 0; i < kept.size(); ++i) IdleAnim->scene->textures[i]->picture = kept[i];
}

void CM3KapljaItem::Render(int layer) {
    if (!g_pM3) return;
    if (layer != (Dying ? M3_LAYER_DYING : 15)) return;
    if (SparkleFx) SparkleFx->Render(M3HudAlpha());
    double a = M3ItemFade(Appearing, AppearTime);
    // Fades with the fall: at progress 0.25 the drop is at 0.75, and it is gone on arrival. During
    // the exit the next line replaces this value.
    if (Dying) a = M3Clamp01(1.0 - FallInProgress) * M3HudAlpha();
    if (g_pM3->ExitRunning) a = M3Clamp01((1.0 - g_pM3->ExitTime - 0.3) / 0.7) * M3HudAlpha();
    DrawIdle(a);
    const float cx = static_cast<float>(X + g_pM3->CellW / 2), cy = static_cast<float>(Y + g_pM3->CellH / 2);
    if (ShineFx1) {
        // The effects are placed at draw time, as X and Y change while the drop sinks.
        ShineFx1->MoveTo(cx, cy + 20.0f, true);
        ShineFx1->Render(a);
    }
    if (ShineFx2) {
        ShineFx2->MoveTo(cx, cy + 10.0f, true);
        ShineFx2->Render(a);
    }
}

// Judges the board as it would be after the swap. Both cells must be filled, lie in one column and
// include a drop, and a mould or bottle must stand under the lower of the two: for rows 3 and 4
// that is row 5.
bool CM3::IsDropSwapValid(const M3Snapshot& swapped, int c1, int r1, int c2, int r2) const {
    const CM3Item* a = swapped.At(c1, r1);
    const CM3Item* b = swapped.At(c2, r2);
    if (!a || !b || c1 != c2) return false;
    if (CM3Item::GetType(a) != M3_ITEM_DROP && CM3Item::GetType(b) != M3_ITEM_DROP) return false;
    const CM3Item* below = swapped.At(c1, std::max(r1, r2) + 1);
    return IsMould(below) || CM3Item::GetType(below) == M3_ITEM_BOTTLE;
}
