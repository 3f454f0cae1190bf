/*
 * Collects drops coming down a board column and, once three are in, swells for half a second and
 * hits the cells around it. Update drives this: CallDrops redirects or makes drops while the
 * bottle is short, AddDrop raises the count that ends that phase, and BurstTime then runs to 1
 * before Burst does the damage. Render reads the same Drops and BurstTime for the liquid level and
 * the swelling. A dying bottle stays until its particle effect is gone.
 */
#include "match3/items/CM3BottleItem.h"

#include "framework/effects/CParticleSystem.h"
#include "framework/effects/Math2D.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/CM3DropItem.h"
#include "match3/items/M3ItemFade.h"

CM3BottleItem::CM3BottleItem()
    : Appearing(1), AppearTime(0.0), Active(1), Drops(0), BottleFx(nullptr), Bursting(0), BurstTime(0.0) {
    Type = M3_ITEM_BOTTLE;
}

CM3BottleItem::~CM3BottleItem() { delete BottleFx; }

void CM3BottleItem::AddDrop() {
    // The null test keeps a running effect from being overwritten, which would lose the pointer
    // the destructor deletes.
    if (Drops == 0 && !BottleFx && g_pM3)
        BottleFx = CM3Cell::StartSystem(g_pM3->Resources.BottlePs, X + 27, Y + 81);
    // A drop still in flight when the third arrived finds the bottle full.
    if (Drops < kFull) ++Drops;
}

void CM3BottleItem::Update(double dt) {
    if (Dying) {
        // The test comes before the effect is stepped, so a dying bottle without an effect ends at
        // once, and one with an effect ends on the update after the pointer has become null.
        if (!BottleFx) Finished = 1;
        UpdateOwnedEffect(BottleFx, dt);
        return;
    }
    // The lower placeholder leaves here, so it neither calls drops nor bursts.
    if (!Active || !g_pM3) return;
    if (Appearing) {
        AppearTime += dt;
        if (AppearTime > 1.0) Appearing = 0;
    }
    if (Drops < kFull) {
        CallDrops();
    } else if (!Removing) {
        Bursting = 1;
        // Doubling dt makes the swell last 0.5 s: with dt = 0.125 BurstTime goes 0.25, 0.5, 0.75,
        // 1.0 and the fourth update bursts.
        BurstTime += 2.0 * dt;
        if (BurstTime >= 1.0) {
            BurstTime = 1.0;
            Burst();
        }
    }
    UpdateOwnedEffect(BottleFx, dt);
    CM3Item::Update(dt);
}

// Drops of the column above are headed into the bottle; without one, a drop-source cell above
// turns its resting piece into a drop once the board has been idle for half a second.
void CM3BottleItem::CallDrops() {
    bool found = false;
    // The walk goes up from the bottle and ends at the first gap in the board. Both slots of a
    // cell are checked, so a drop held as IncomingItem counts too.
    for (int r = Row - 1; r >= 0; --r) {
        CM3Cell* cell = g_pM3->GetCell(Col, r);
        if (!cell) break;
        for (CM3Item* item : {cell->Item, cell->IncomingItem}) {
            if (GetType(item) != M3_ITEM_DROP) continue;
            found = true;
            CM3KapljaItem* drop = static_cast<CM3KapljaItem*>(item);
            if (drop->DropMode == CM3KapljaItem::kNormal) drop->DropMode = CM3KapljaItem::kIntoBottle;
        }
    }
    // One drop in the reachable column, whatever its mode, holds back a new one, so a source
    // supplies them one at a time.
    if (found || g_pM3->IdleTime <= 0.5) return;
    for (int r = Row - 1; r >= 0; --r) {
        CM3Cell* cell = g_pM3->GetCell(Col, r);
        if (!cell) break;
        // The nearest source decides: the break below ends the search even when its piece is
        // moving or of another type, and a later update tries again.
        if (cell->Attr[CM3Cell::A_Kaplja] == 0) continue;
        CM3Item* piece = cell->Item;
        if (GetType(piece) == M3_ITEM_STANDART && !piece->Falling && !piece->Removing && !piece->Swapping) {
            cell->Item = nullptr;
            piece->Kill();
            CM3KapljaItem* drop = new CM3KapljaItem();
            drop->DropMode = CM3KapljaItem::kIntoBottle;
            drop->Col = drop->TargetCol = Col;
            drop->Row = drop->TargetRow = r;
            drop->PlaceAtCell();
            cell->Item = drop;
        }
        break;
    }
}

namespace {

// Whether a wall or a box shield stands between the bottle cell (col, row) and its neighbour
// (col + dc, row + dr).
bool ShieldedFromBottle(const CM3& board, int col, int row, int dc, int dr) {
    // A neighbour's shield counts on the side facing the bottle, so the direction is mirrored: the
    // cell to the left (dc = -1) is asked for its right shield. A missing cell counts as shielded,
    // which makes Burst skip it.
    const CM3Cell* n = board.GetCell(col + dc, row + dr);
    if (!n || board.IsWallBetween(col, row, col + dc, row + dr)) return true;
    if (dc < 0) return n->HasBoxShieldRight();
    if (dc > 0) return n->HasBoxShieldLeft();
    if (dr < 0) return n->HasBoxShieldBottom();
    return n->HasBoxShieldTop();
}

}  // namespace

void CM3BottleItem::Burst() {
    CM3& board = *g_pM3;
    board.DebrisList.push_back(new CItemDebris(X, Y, &board.Resources.Pieces[M3_PIECES_BOTTLE]));
    // The lower bottle cell, when the level gave the bottle one.
    CM3Cell* upper = board.GetCell(Col, Row);
    CM3Cell* lower = board.GetCell(Col, Row + 1);
    // An inactive bottle below is this bottle's lower half. An active one is a separate bottle, so
    // the burst then covers one cell.
    if (lower && !(GetType(lower->Item) == M3_ITEM_BOTTLE && !static_cast<CM3BottleItem*>(lower->Item)->Active))
        lower = nullptr;
    const int bottom = lower ? Row + 1 : Row;
    const double cx = X + board.CellW / 2, cy = Y + board.CellH / 2;
    for (CM3Cell* cell : {upper, lower}) {
        if (!cell) continue;
        if (!cell->HitSystems[0]) cell->HitSystems[0] = CM3Cell::StartSystem(board.Resources.BottleExplosion, cx, cy);
        cell->HitEffect = true;
        cell->DestroyDelay = 0.0;
    }
    M3HitMask mask;
    mask.Clear();
    struct Around { int row, dc, dr; };
    // With the bottle at column 4, rows 2 and 3, the targets are (4,1), (4,4), (3,2), (3,3), (5,2)
    // and (5,3). With one cell, bottom equals Row and the two Row + 1 entries drop out, leaving
    // four.
    const Around around[6] = {{Row, 0, -1}, {bottom, 0, 1}, {Row, -1, 0}, {Row + 1, -1, 0}, {Row, 1, 0}, {Row + 1, 1, 0}};
    for (const Around& a : around) {
        if (a.row > bottom) continue;  // a one-cell bottle has no second pair of sides
        const int c = Col + a.dc, r = a.row + a.dr;
        CM3Cell* cell = board.GetCell(c, r);
        if (!cell || cell->HitEffect || ShieldedFromBottle(board, Col, a.row, a.dc, a.dr)) continue;
        cell->Hit(Col, Row, 0.0);
        // The mask reports a neighbour whose cell is empty or whose item is now being removed; an
        // item that withstood the hit is left out.
        if (!cell->Item || cell->Item->Removing) mask.Cells[M3CellIndex(c, r)] = 1;
    }
    for (CM3Cell* cell : {upper, lower}) {
        if (!cell) continue;
        mask.Cells[M3CellIndex(cell->Col, cell->Row)] = 1;
        // Removing on the bottle itself also closes the burst branch of Update, which would
        // otherwise call Burst again on the next update.
        if (cell->Item) cell->Item->Removing = 1;
    }
    if (BottleFx) BottleFx->Stop(false);
    board.PlaySound(M3_SND_ROCKET_START);
    board.PlaySound(M3_SND_BREAK_ICE);
    board.RunBottleBurstHandlers(mask);
}

void CM3BottleItem::Render(int layer) {
    if (!Active || Finished || !g_pM3) return;
    if (layer != (Dying ? M3_LAYER_DYING : 12)) return;
    double a = M3ItemFade(Appearing, AppearTime);
    if (Removing || Dying) a = M3Clamp01(1.0 - RemoveProgress) * M3HudAlpha();
    const CM3Resources& res = g_pM3->Resources;
    // Picture point p -> ((p - (80, 125)) * (0.5 + 0.1 burst) + (40, 63)) + (X - 10, Y - 2).
    matrix3f toCentre, scale, back, place;
    matrix3f::Translation(&toCentre, -80.0f, -125.0f);
    const float s = static_cast<float>(0.5 + 0.1 * BurstTime);
    matrix3f::Scale(&scale, s, s);
    matrix3f::Translation(&back, 40.0f, 63.0f);
    matrix3f::Translation(&place, static_cast<float>(X - 10), static_cast<float>(Y - 2));
    // The rightmost matrix acts first. Picture point (80, 125) therefore stays at (X + 30, Y + 61)
    // while the scale grows from 0.5 to 0.6, so the bottle swells around that point.
    const matrix3f m = place * back * scale * toCentre;
    if (res.Bottle) {
        res.Bottle->RenderTransformed(m, a);
        if (BurstTime > 0.0) res.Bottle->RenderTransformed(m, a * BurstTime, true);
    }
    if (res.BottleLiquid && Drops > 0) {
        matrix3f liquidScale, liquidPlace;
        // Each drop adds a sixth of the picture's height and raises the top edge by 35: one drop
        // starts at Y + 72, three at Y + 2. The cap in AddDrop keeps the offset from going
        // negative.
        matrix3f::Scale(&liquidScale, 0.5f, static_cast<float>(0.5 * Drops / kFull));
        matrix3f::Translation(&liquidPlace, static_cast<float>(X - 10), static_cast<float>(Y + 2 + 35 * (kFull - Drops)));
        res.BottleLiquid->RenderTransformed(liquidPlace * liquidScale, a);
    }
    if (BottleFx) BottleFx->Render(a);
    if (res.BottleFront) {
        res.BottleFront->RenderTransformed(m, a);
        if (BurstTime > 0.0) res.BottleFront->RenderTransformed(m, a * BurstTime, true);
    }
}

void CM3BottleItem::Kill() { KillIntoDyingList(); }
