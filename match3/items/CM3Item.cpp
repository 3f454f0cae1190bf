/*
 * Moves every board item through its shared states and writes accepted swaps back to the board.
 * Each Update runs the countdown and the sparkle, then one of three motions: a fall comes first,
 * then a swap, then rest. All three derive X and Y from cell coordinates, so Col, Row and the
 * target cell are the real state and the screen position follows from them. A fall stops at
 * progress 1.0 without changing the item's cell, while an accepted swap changes both items and
 * both cells in one step. The live board is reached through g_pM3, which may be null.
 */
#include "match3/items/CM3Item.h"

#include "engine/GameRand.h"
#include "framework/effects/CBeamSystem.h"
#include "match3/CM3.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3StandartItem.h"

#include <algorithm>
#include <cmath>

int g_M3ItemSerial = 0;

namespace {

// The layers each class draws on, by type code (index 0 unused).
const unsigned char kLayers[M3_ITEM_TYPE_COUNT + 1][5] = {
    {},
    {12, 25},           // standard piece (RenderUnder at 12 too)
    {8, 25},            // bomb
    {2, 8, 25, 31},     // bomb button item
    {15, 25},           // drop
    {11, 25},           // coin
    {20, 25},           // box
    {18, 19, 25},       // stone
    {12},               // leaf
    {16, 25},           // bonus
    {15},               // key
    {10, 25},           // fire source
    {14, 25, 31},       // cannon
    {22, 25},           // toggle button
    {2, 12, 25, 35},    // trunk
    {12, 25},           // bottle
};

// Volume factors of the landing sound, chosen by the game's rand.
const double kDropVolumes[5] = {1.0, 0.7, 0.5, 0.4, 0.3};

}  // namespace

bool M3TypeDrawsOnLayer(int type, int layer) {
    // Rows with fewer than five layers are filled up with zeros, so layer 0 has to be refused here
    // or it would match that filling.
    if (type < 1 || type > M3_ITEM_TYPE_COUNT || layer <= 0 || layer >= M3_LAYER_COUNT) return false;
    for (unsigned char l : kLayers[type])
        if (l == layer) return true;
    return false;
}

CM3Item::CM3Item()
    : Type(0), Chained(0), ChainAppear(0.0), Serial(g_M3ItemSerial++), X(0.0), Y(0.0), Col(0), Row(0),
      TargetCol(0), TargetRow(0), SwapProgress(0.0), SwapBack(0), Swapping(0), SwapValid(0), Removing(0),
      SwapMatched(0), RemoveProgress(0.0), Finished(0), Dying(0), Sparkle(0), SparkleTime(0.0),
      SparkleFx(nullptr), Falling(0), FallProgress(0.0), Landed(0), FallSpeed(kStartFallSpeed),
      SlideStarted(1), Wobble(0), WobblePhase(0.0), Countdown(0.0) {}

CM3Item::~CM3Item() {
    // The sparkle's beams belong to the item; every derived class would otherwise repeat this.
    delete SparkleFx;
}

void CM3Item::RenderUnder(int) {}

int CM3Item::GetType(const CM3Item* item) { return item ? item->Type : -1; }

void CM3Item::CellPosition(int col, int row, double* x, double* y) {
    if (g_pM3) {
        g_pM3->CellToScreen(col, row, x, y);
    } else {
        *x = 0.0;
        *y = 0.0;
    }
}

void CM3Item::PlaceAtCell() { CellPosition(Col, Row, &X, &Y); }

// The item's cell is not touched, so a caller that wants it emptied does that itself, as the key
// does on arrival. Call this once per item: the entry is added without looking for an earlier one.
void CM3Item::KillIntoDyingList() {
    if (g_pM3) g_pM3->DyingItems.push_back(this);
    Dying = 1;
}

void CM3Item::MoveBetweenCells(int col0, int row0, int col1, int row1, double t) {
    double x0, y0, x1, y1;
    CellPosition(col0, row0, &x0, &y0);
    CellPosition(col1, row1, &x1, &y1);
    X = x0 + (x1 - x0) * t;
    Y = y0 + (y1 - y0) * t;
}

void CM3Item::Update(double dt) {
    if (Countdown != 0.0) {
        Countdown -= dt;
        // Stopping at exactly zero is what lets the comparison above end the countdown.
        if (Countdown < 0.0) Countdown = 0.0;
    }
    UpdateSparkle(dt);
    if (Falling)
        UpdateFall(dt);
    else if (Swapping)
        UpdateSwap(dt);
    else
        UpdateRest(dt);
    if (g_pM3 && !g_pM3->IntroRunning && Chained) ChainAppear = std::min(ChainAppear + dt, 2.0);
}

void CM3Item::UpdateSparkle(double dt) {
    if (Sparkle) {
        SparkleTime += dt;
        if (!SparkleFx && g_pM3 && g_pM3->Resources.StarAppears) {
            CBeamSystem* fx = new CBeamSystem();
            if (fx->Init(g_pM3->Resources.StarAppears)) {
                fx->FireAt(static_cast<float>(X + g_pM3->CellW / 2), static_cast<float>(Y + g_pM3->CellH / 2));
                SparkleFx = fx;
            } else {
                delete fx;
            }
        }
        // Only the flag ends after a second; the beams run on until they finish by themselves.
        // SparkleTime is not reset, so a later sparkle needs it set back to 0 to last as long.
        if (SparkleTime > 1.0) Sparkle = 0;
    }
    UpdateOwnedEffect(SparkleFx, dt);
}

void CM3Item::UpdateFall(double dt) {
    if (g_pM3) {
        g_pM3->IdleTime = 0.0;
        g_pM3->HelpPage = 0;
    }
    Wobble = 0;
    WobblePhase = 0.0;
    if (Col == TargetCol) {
        SlideStarted = 0;
        // Progress uses the speed from before this step's acceleration. From rest with dt 0.02 it
        // gains 6 * 0.02 = 0.12 and the speed then rises to 7.
        FallProgress += FallSpeed * dt;
        FallSpeed = std::min(FallSpeed + kFallAccel * dt, kMaxFallSpeed);
    } else {
        // The cut applies once, when a straight fall turns into a slide: a speed of 50 becomes 35.
        // The flag stops it from being repeated on each frame of the slide.
        if (!SlideStarted) {
            FallSpeed = std::min(FallSpeed * kSlideFactor, kMaxSlideSpeed);
            SlideStarted = 1;
        }
        // The factor also scales the progress, so a slide at speed 20 covers 14 cells per second,
        // and it gains speed at a tenth of the straight rate.
        FallProgress += FallSpeed * dt * kSlideFactor;
        FallSpeed = std::min(FallSpeed + kFallAccel * 0.1 * dt, kMaxSlideSpeed);
    }
    if (FallProgress >= 1.0) {
        // The item may wait at its target for a frame or more until gravity settles it: the
        // landing is heard once, when it arrives.
        if (!Landed) PlayLandingSound();
        // Nothing in the fall clears this flag, so the next fall is heard only if it has been
        // cleared before.
        Landed = 1;
        FallProgress = 1.0;
    }
    MoveBetweenCells(Col, Row, TargetCol, TargetRow, FallProgress);
}

void CM3Item::PlayLandingSound() {
    if (!g_pM3) return;
    const double volume = kDropVolumes[GameRand() % 5];
    g_pM3->PlaySound(M3_SND_ITEM_DROP, volume);
}

void CM3Item::UpdateSwap(double dt) {
    if (SwapBack) {
        SwapProgress -= kSwapSpeed * dt;
        if (SwapProgress <= 0.0) {
            PlaceAtCell();
            Swapping = 0;
        } else {
            MoveBetweenCells(Col, Row, TargetCol, TargetRow, SwapProgress);
        }
        return;
    }
    // At 6 per second a crossing takes a sixth of a second, and a refused swap about a third,
    // there and back.
    SwapProgress += kSwapSpeed * dt;
    if (SwapProgress < 1.0) {
        MoveBetweenCells(Col, Row, TargetCol, TargetRow, SwapProgress);
    } else if (!SwapValid) {
        // Fully in the partner's place for this frame; it runs back from the next one.
        SwapProgress = 1.0;
        SwapBack = 1;
        MoveBetweenCells(Col, Row, TargetCol, TargetRow, 1.0);
    } else {
        CommitSwap();
    }
}

// Whichever of the two items first reaches the end settles both. The partner's Swapping is cleared
// here, so its own Update goes on to the rest step and does not commit again.
void CM3Item::CommitSwap() {
    CM3Cell* from = g_pM3 ? g_pM3->GetCell(Col, Row) : nullptr;
    CM3Cell* to = g_pM3 ? g_pM3->GetCell(TargetCol, TargetRow) : nullptr;
    CM3Item* partner = to ? to->Item : nullptr;
    // Both cells must hold the two items of one swap, each heading for the other's cell; anything
    // else (a cell gone, the partner replaced or already settled) cancels the swap in place.
    const bool paired = from && to && from != to && from->Item == this && partner && partner != this &&
                        partner->Swapping && partner->TargetCol == Col && partner->TargetRow == Row;
    if (!paired) {
        Swapping = 0;
        SwapProgress = 0.0;
        PlaceAtCell();
        return;
    }
    Swapping = 0;
    Col = TargetCol;
    Row = TargetRow;
    PlaceAtCell();
    partner->Swapping = 0;
    partner->Col = partner->TargetCol;
    partner->Row = partner->TargetRow;
    partner->PlaceAtCell();
    to->Item = this;
    from->Item = partner;
    // Runs last because the pair rules look items up through the board by their new cells.
    CommitSpecialPairs(this, partner);
}

void CM3Item::CommitSpecialPairs(CM3Item* a, CM3Item* b) {
    if (a->Type == M3_ITEM_BONUS) static_cast<CM3BonusItem*>(a)->SwappedWith(b);
    if (b->Type == M3_ITEM_BONUS) static_cast<CM3BonusItem*>(b)->SwappedWith(a);
    if (a->Type == M3_ITEM_KEY && b->Type == M3_ITEM_STANDART) {
        // When no unlock can start, the piece is marked KeyBlocked, and IsPassable in the key's
        // code then refuses to let a key slide through it. The board needs no null test here,
        // since CommitSwap gets this far only with both cells found.
        if (!g_pM3->StartKeyUnlock(a->Col, a->Row, b->Col, b->Row)) static_cast<CM3StandartItem*>(b)->KeyBlocked = 1;
    } else if (a->Type == M3_ITEM_STANDART && b->Type == M3_ITEM_KEY) {
        if (!g_pM3->StartKeyUnlock(a->Col, a->Row, b->Col, b->Row)) static_cast<CM3StandartItem*>(a)->KeyBlocked = 1;
    }
    if ((a->Type == M3_ITEM_COIN && b->Type == M3_ITEM_STANDART) ||
        (a->Type == M3_ITEM_STANDART && b->Type == M3_ITEM_COIN))
        g_pM3->JoinCoinHalves(a->Col, a->Row, b->Col, b->Row);
}

void CM3Item::UpdateRest(double dt) {
    if (Wobble) {
        WobblePhase += kWobbleSpeed * dt;
        if (WobblePhase >= kWobbleEnd) {
            Wobble = 0;
            WobblePhase = 0.0;
            FallSpeed = kStartFallSpeed;
            SlideStarted = 1;
        }
        PlaceAtCell();
        // The swing starts at 2 px and shrinks to nothing over two full sine waves, about 0.42 s.
        // At a phase of pi / 2 the offset is 2 - 0.25 = 1.75. On the last step the phase is
        // already back at 0, so the item ends exactly on its cell.
        Y += std::sin(WobblePhase) * (2.0 - 2.0 * WobblePhase / kWobbleEnd);
        return;
    }
    if (Dying || IsOnFlightPath()) return;
    PlaceAtCell();
}
