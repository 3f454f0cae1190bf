/*
 * Sets up a cannon, times the flight of its ball, applies the explosion and draws both. Setup must
 * run first: it fixes the direction and the muzzle and fuse cells that the other methods rely on.
 * A shot whose target, duration and Firing flag are set is carried by Update through FlightTime to
 * Explode, while Render reads the same fields to place the ball and the recoil. Once the line is
 * empty and the board has been idle, Update marks the cannon and its muzzle placeholder for
 * removal together.
 */
#include "match3/items/CM3CannonItem.h"

#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3BoxItem.h"
#include "match3/items/CM3ButtonItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/M3ItemFade.h"

#include <algorithm>
#include <cmath>

namespace {

double Clamp01(double v) { return std::min(std::max(v, 0.0), 1.0); }

}  // namespace

CM3CannonItem::CM3CannonItem()
    : Mode(0), Direction(0), Appearing(1), AppearTime(0.0), FuseCol(0), FuseRow(0), MuzzleCol(0), MuzzleRow(0),
      ShotCol(0), ShotRow(0), FlightTime(0.0), FlightDuration(0.0), Firing(0), ShotFx(nullptr), Inert(false) {
    Type = M3_ITEM_CANNON;
}

CM3CannonItem::~CM3CannonItem() { delete ShotFx; }

void CM3CannonItem::Setup(int mode) {
    Mode = mode;
    // Both ends start on the cannon's own cell, so a placeholder has valid coordinates too.
    FuseCol = MuzzleCol = Col;
    FuseRow = MuzzleRow = Row;
    Direction = kLeft;
    Inert = false;
    if (mode != 2) return;
    // Without a muzzle, or with the fuse cell off the grid or on a hole, the cannon cannot work:
    // it stays where it is, inert.
    Inert = true;
    if (!g_pM3) return;
    // Below is tried first, then right, left and above, and the first muzzle found decides. A
    // cannon at column 3, row 4 whose only muzzle is at column 4 takes the step (1, 0): its fuse
    // is column 2, row 4 and it fires right.
    static const int kTry[4][2] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};
    for (const auto& d : kTry) {
        const int mc = Col + d[0], mr = Row + d[1];
        const CM3Cell* muzzle = g_pM3->GetCell(mc, mr);
        if (!muzzle || muzzle->Attr[CM3Cell::A_Cannon] != 1) continue;
        MuzzleCol = mc;
        MuzzleRow = mr;
        FuseCol = Col - d[0];
        FuseRow = Row - d[1];
        if (mc < Col) Direction = kLeft;
        else if (mc > Col) Direction = kRight;
        else Direction = mr < Row ? kUp : kDown;
        CM3Cell* fuse = g_pM3->GetCell(FuseCol, FuseRow);
        if (!fuse) break;
        Inert = false;
        fuse->CannonTileOn = true;
        const double cx = fuse->X + g_pM3->CellW / 2, cy = fuse->Y + g_pM3->CellH / 2;
        for (int i = 0; i < 2; ++i) {
            // The old effect is deleted before its pointer is overwritten, otherwise it would
            // leak.
            delete fuse->CannonTileFx[i];
            fuse->CannonTileFx[i] = CM3Cell::StartSystem(g_pM3->Resources.CannonFuse[i], cx, cy);
        }
        break;
    }
    // Also undoes a muzzle that was found while its fuse cell was unusable.
    if (Inert) {
        FuseCol = MuzzleCol = Col;
        FuseRow = MuzzleRow = Row;
    }
}

// A share from 0 to 1, which Render multiplies by 15 pixels. It climbs to 1 in 0.1 s, then falls
// as a cube until 0.4 s: at 0.25 s k is 0.5 and the result 0.125, or 1.875 pixels. Both branches
// give 1 at 0.1 s, so the cannon does not jump there.
double CM3CannonItem::Recoil(double t) {
    if (t <= 0.1) return std::max(t, 0.0) / 0.1;
    if (t < 0.4) {
        const double k = (0.4 - t) / 0.3;
        return k * k * k;
    }
    return 0.0;
}

// Needs g_pM3, which Update has checked before the call. Null cells are passed over, and the
// callback returns the flag itself, so the walk ends at the first thing found.
bool CM3CannonItem::LineIsEmpty() const {
    bool empty = true;
    ForEachLineCell([&](int c, int r, int) {
        const CM3Cell* cell = g_pM3->GetCell(c, r);
        if (!cell) return true;
        if (g_pM3->IsCannonBallStop(c, r) || cell->HasInertCoin() || cell->IncomingItem) empty = false;
        return empty;
    });
    return empty;
}

void CM3CannonItem::Explode(int col, int row, int dir) {
    CM3Cell* cell = g_pM3 ? g_pM3->GetCell(col, row) : nullptr;
    if (!cell) return;
    g_pM3->PlaySound(M3_SND_CANNON_EXPLOSION);
    cell->HitEffect = true;
    // A coin's unlock waits while this delay is not zero, so clearing it lets a coin opened by
    // this hit turn plain without waiting.
    cell->DestroyDelay = 0.0;
    const double cx = cell->X + g_pM3->CellW / 2, cy = cell->Y + g_pM3->CellH / 2;
    for (int i = 0; i < 2; ++i)
        if (!cell->HitSystems[i]) cell->HitSystems[i] = CM3Cell::StartSystem(g_pM3->Resources.BallExplosion[i], cx, cy);
        else cell->HitSystems[i]->FireAt((float)cx, (float)cy);
    // From here the first cover present uses up the hit, in the order HitZhuk, fog, ice, chain;
    // the item beneath it is left alone.
    if (cell->HitZhuk(false)) return;
    if (cell->FogBlocks) {
        cell->FogClearRequest = true;
        return;
    }
    if (cell->HasIce) {
        cell->IceHit = true;
        return;
    }
    CM3Item* item = cell->Item;
    const int type = CM3Item::GetType(item);
    if ((type == M3_ITEM_STANDART || type == M3_ITEM_BONUS) && item->Chained) {
        item->Chained = 0;
        g_pM3->PlaySound(M3_SND_CHAIN_CLEAR);
        g_pM3->DebrisList.push_back(new CItemDebris(cell->X, cell->Y, &g_pM3->Resources.Pieces[M3_PIECES_CHAIN]));
        return;
    }
    switch (type) {
        case M3_ITEM_COIN: {
            CM3CoinItem* coin = static_cast<CM3CoinItem*>(item);
            // A plain coin is taken, while a dusty or stoned one only opens and stays in its cell.
            // The other kinds ignore the ball.
            if (coin->Kind == M3_COIN_PLAIN) coin->Removing = 1;
            else if (coin->Kind == M3_COIN_DUSTY || coin->Kind == M3_COIN_STONED) coin->UnlockPending = 1;
            return;
        }
        case M3_ITEM_BUTTON:
            static_cast<CM3BombButtonItem*>(item)->Press();
            return;
        case M3_ITEM_BONUS: {
            CM3BonusItem* bonus = static_cast<CM3BonusItem*>(item);
            if (bonus->Kind == M3_BONUS_ROCKET || bonus->Kind == M3_BONUS_STATICBOMB) bonus->Activate(false, false);
            return;
        }
        case M3_ITEM_BOX: {
            CM3BoxItem* box = static_cast<CM3BoxItem*>(item);
            // A shield stops the ball only on the side it meets: one on the right stops a ball
            // flying left. The shake goes with the flight, so that ball gives -2 in X.
            const int side = box->ShieldSide;
            bool shielded = true;
            if (side == M3_BOX_SHIELD_RIGHT && dir == kLeft) box->ShieldShakeX = -2.0;
            else if (side == M3_BOX_SHIELD_LEFT && dir == kRight) box->ShieldShakeX = 2.0;
            else if (side == M3_BOX_SHIELD_TOP && dir == kDown) box->ShieldShakeY = 2.0;
            else if (side == M3_BOX_SHIELD_BOTTOM && dir == kUp) box->ShieldShakeY = -2.0;
            else shielded = false;
            if (shielded) g_pM3->PlaySound(M3_SND_SHIELD_HIT);
            else box->Removing = 1;
            return;
        }
        // These types ignore the ball. An item type that must survive it has to be listed here,
        // because the default marks it for removal.
        case -1:
        case M3_ITEM_CANNON:
        case M3_ITEM_KEY:
        case M3_ITEM_DROP:
        case M3_ITEM_FIRESOURCE:
        case M3_ITEM_BOMB:
        case M3_ITEM_STANDART:
            return;
        default:
            item->Removing = 1;  // stone, leaf, toggle button, trunk, bottle
            return;
    }
}

void CM3CannonItem::Update(double dt) {
    // Stands before the mode check so that a dying placeholder finishes as well. Nothing is left
    // to animate by then, since the fade follows RemoveProgress.
    if (Dying) Finished = 1;
    if (Mode != 2 || !g_pM3) return;
    if (Appearing) {
        AppearTime += dt;
        if (AppearTime > 1.0) Appearing = 0;
    }
    if (Firing) {
        g_pM3->IdleTime = 0.0;  // a flying ball keeps the board busy
        FlightTime += dt;
        if (FlightTime >= FlightDuration) {
            // The pointer must be nulled, as UpdateOwnedEffect still receives it at the end of
            // this update.
            delete ShotFx;
            ShotFx = nullptr;
            Firing = 0;
            Explode(ShotCol, ShotRow, Direction);
        }
    }
    // The flight above holds IdleTime at zero, so the cannon cannot leave while its ball is in the
    // air.
    if (!Firing && !Inert && !Dying && LineIsEmpty() && g_pM3->IdleTime >= 0.5) {
        Removing = 1;
        CM3Cell* muzzle = g_pM3->GetCell(MuzzleCol, MuzzleRow);
        // A placeholder returns early from its own Update, so the working cannon has to retire it.
        if (muzzle && CM3Item::GetType(muzzle->Item) == M3_ITEM_CANNON && muzzle->Item != this)
            muzzle->Item->Removing = 1;
        if (CM3Cell* fuse = g_pM3->GetCell(FuseCol, FuseRow)) {
            fuse->CannonTileFade = 0.01;
            for (CParticleSystem* ps : fuse->CannonTileFx)
                if (ps) ps->Stop(false);
        }
    }
    UpdateOwnedEffect(ShotFx, dt);
}

void CM3CannonItem::Render(int layer) {
    if (Mode != 2 || !g_pM3 || g_pM3->HudState != 0) return;
    if (layer != 14 && layer != M3_LAYER_DYING && layer != 31) return;
    double a = 1.0;
    // Invisible until 0.3 s and opaque from 1 s: at 0.65 s alpha is 0.5. The exit fade runs the
    // other way and reaches 0 at ExitTime 0.7. Each later line replaces the value, so removal wins
    // over both.
    if (Appearing) a = Clamp01((AppearTime - 0.3) / 0.7);
    if (g_pM3->ExitRunning) a = Clamp01((1.0 - g_pM3->ExitTime - 0.3) / 0.7);
    if (Removing) a = Clamp01(1.0 - RemoveProgress);
    const CM3Resources& res = g_pM3->Resources;
    if (layer == 31) {
        if (Firing && res.Ball && FlightDuration > 0.0) {
            double x0, y0, x1, y1;
            g_pM3->CellToScreen(MuzzleCol, MuzzleRow, &x0, &y0);
            g_pM3->CellToScreen(ShotCol, ShotRow, &x1, &y1);
            const double t = FlightTime, d = FlightDuration;
            res.Ball->Render(x0 + (x1 - x0) * t / d, y0 + (y1 - y0) * t / d, a, 1.0, 1.2 * t);
        }
        if (ShotFx) ShotFx->Render(M3HudAlpha());
        return;
    }
    if (!res.Cannon) return;
    const double k = Firing ? 15.0 * Recoil(FlightTime) : 0.0;
    double x, y, mx, my, fx, fy;
    g_pM3->CellToScreen(Col, Row, &x, &y);
    g_pM3->CellToScreen(MuzzleCol, MuzzleRow, &mx, &my);
    g_pM3->CellToScreen(FuseCol, FuseRow, &fx, &fy);
    (void)my;
    (void)fy;
    const double w = g_pM3->CellW;
    // Horizontal cannons are placed from the leftmost cell of their line, the muzzle when firing
    // left and the fuse when firing right; vertical ones start one cell left of their column. The
    // recoil k is signed against the shot in each case.
    switch (Direction) {
        case kLeft: res.Cannon->Render(mx + 7 + k, y + 2, a, 0.5, 0.0); break;
        case kRight: res.Cannon->Render(fx + 14 - k, y, a, 0.5, (double)3.14159265f); break;
        case kDown: res.Cannon->Render(x - w, y - k, a, 0.5, (double)-1.57079633f); break;
        default: res.Cannon->Render(x - w + 11, y - 2 + k, a, 0.5, (double)1.57079633f); break;
    }
}

void CM3CannonItem::Kill() { KillIntoDyingList(); }
