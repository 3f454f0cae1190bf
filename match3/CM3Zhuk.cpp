// The zhuks of the board: spawning, the walk from cell to cell, waking next to hits, taking hits,
// the board's zhuk clock, the zhuks flying away, and the drawing of a zhuk in its cell.
#include "match3/CM3.h"

#include "engine/GameRand.h"
#include "engine/pyx.h"
#include "framework/Globals.h"
#include "framework/effects/CFlightPath.h"
#include "framework/scene/CFont.h"
#include "framework/scene/CScene2D.h"
#include "framework/scene/CSprite.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3Item.h"
#include "match3/items/CM3Zhuk.h"
#include "match3/items/M3ItemFade.h"

#include <cmath>
#include <vector>

namespace {

// Headings are kept in degrees, while ZhukDrawAngle and the angles given to Render are in radians.
const double kPi = 3.1415926;

// The four neighbours in the order the walk falls back on and activation looks at them.
const int kNeighbours[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

// Indexes into Resources.ZhukScenes, which is why the values jump from 1 to 3: slot 2 holds the
// second idle scene.
enum { SCENE_GO = 0, SCENE_IDLE = 1, SCENE_FLY = 3 };

CScene2D* ZhukScene(int which) { return g_pM3 ? g_pM3->Resources.ZhukScenes[which] : nullptr; }

// Rewinds the animation along with the scene change. UpdateZhuk reads frame 0 as the start or end
// of a loop, so an old frame number must not survive the switch. Looping and speed are left as
// they were.
void UseScene(CSceneAnim* anim, int which) {
    if (!anim) return;
    anim->scene = ZhukScene(which);
    anim->frame = 0;
    anim->time = 0.0;
}

// A wall of the zhuk's cell closes the neighbour at (dc, dr).
bool WallTowards(const CM3Cell* cell, int dc, int dr) {
    // Expects a single step along one axis. The last return handles dr < 0, so a call with (0, 0)
    // would ask about the top wall.
    if (dc > 0) return CM3Cell::HasRightWall(cell);
    if (dc < 0) return CM3Cell::HasLeftWall(cell);
    if (dr > 0) return CM3Cell::HasBottomWall(cell);
    return CM3Cell::HasTopWall(cell);
}

// A zhuk may step onto the cell: it exists, no zhuk is in it or walking into it, nothing keeps it
// busy, and its item is one a zhuk may sit on.
bool IsFreeForZhuk(const CM3Cell* cell) {
    if (!cell) return false;
    // Both tests are needed: the target of a walking zhuk still has ZhukState 0 and is marked by
    // ZhukBlocks alone.
    if (cell->ZhukState != 0 || cell->ZhukBlocks) return false;
    if (CM3Cell::IsBusy(cell) || cell->IsToggleSpace || !cell->Item) return false;
    // The zhuk walks over the items and leaves them in place. Types not listed here are accepted,
    // so a new item type that must stop a zhuk has to be added.
    switch (CM3Cell::GetItemType(cell)) {
        case M3_ITEM_BOMB: case M3_ITEM_DROP: case M3_ITEM_BOX: case M3_ITEM_STONE: case M3_ITEM_KEY:
        case M3_ITEM_FIRESOURCE: case M3_ITEM_CANNON: case M3_ITEM_TRUNK: case M3_ITEM_BOTTLE:
            return false;
        case M3_ITEM_COIN: {
            const int kind = static_cast<const CM3CoinItem*>(cell->Item)->Kind;
            return kind != M3_COIN_LOCKED && kind != M3_COIN_SHAPE && kind != M3_COIN_FROZEN &&
                   kind != M3_COIN_WITHBUG;
        }
        default:
            return true;
    }
}

// The neighbour of the zhuk's cell at (dc, dr) is inside the grid, open and free.
bool CanStepTo(const CM3& board, const CM3Cell* cell, int dc, int dr) {
    const int c = cell->Col + dc, r = cell->Row + dr;
    if (!M3InGrid(c, r) || WallTowards(cell, dc, dr)) return false;
    return IsFreeForZhuk(board.GetCell(c, r));
}

}  // namespace

// ---- the zhuk block of a cell -------------------------------------------------------------------

void CM3Cell::ClearZhuk() {
    // The cell owns its animation. Code that hands the animation on must null ZhukAnim before
    // calling this, as MoveZhukTo and AddFlyingZhuk do.
    delete ZhukAnim;
    ZhukAnim = nullptr;
    ZhukId = ZhukState = ZhukKind = ZhukHits = 0;
    ZhukHeld = false;
    ZhukTargetCol = ZhukTargetRow = ZhukAnimKind = 0;
    ZhukHeading = ZhukTargetHeading = ZhukProgress = ZhukIdleTime = ZhukFps = 0.0;
    ZhukWaitMoves = ZhukRunCol = ZhukRunRow = ZhukRunLength = 0;
    ZhukBlocks = false;
    ZhukDrawX = ZhukDrawY = ZhukDrawAngle = 0.0;
}

// Hands the whole zhuk over, with ownership of its animation, and leaves this cell empty. A new
// zhuk field must be added both here and in ClearZhuk, or it is lost on the first step. A null
// target leaves the zhuk where it is; the test for the same cell keeps the animation from being
// deleted and then used.
void CM3Cell::MoveZhukTo(CM3Cell* target) {
    if (!target || target == this) return;
    delete target->ZhukAnim;
    target->ZhukId = ZhukId;
    target->ZhukState = ZhukState;
    target->ZhukHeld = ZhukHeld;
    target->ZhukKind = ZhukKind;
    target->ZhukHits = ZhukHits;
    target->ZhukAnim = ZhukAnim;
    target->ZhukTargetCol = ZhukTargetCol;
    target->ZhukTargetRow = ZhukTargetRow;
    target->ZhukAnimKind = ZhukAnimKind;
    target->ZhukHeading = ZhukHeading;
    target->ZhukTargetHeading = ZhukTargetHeading;
    target->ZhukProgress = ZhukProgress;
    target->ZhukIdleTime = ZhukIdleTime;
    target->ZhukFps = ZhukFps;
    target->ZhukWaitMoves = ZhukWaitMoves;
    target->ZhukRunCol = ZhukRunCol;
    target->ZhukRunRow = ZhukRunRow;
    target->ZhukRunLength = ZhukRunLength;
    target->ZhukBlocks = ZhukBlocks;
    target->ZhukDrawX = ZhukDrawX;
    target->ZhukDrawY = ZhukDrawY;
    target->ZhukDrawAngle = ZhukDrawAngle;
    ZhukAnim = nullptr;
    ClearZhuk();
}

// ---- spawning -----------------------------------------------------------------------------------

void CM3::SpawnZhuk(int col, int row, int kind) {
    // The zhuk starts in state 1 (appearing). UpdateZhuk takes it to 2 (waiting), ActivateZhuks to
    // 3 (active), and from then on it alternates between 3 and 4 (walking). State 0 means no zhuk.
    CM3Cell* cell = GetCell(col, row);
    if (!cell) return;
    if (!IsValidZhukKind(kind)) {
        if (g_pPyx) g_pPyx->System_Log("zhuk at %d,%d: kind %d outside 1..5 makes no zhuk", col, row, kind);
        return;
    }
    cell->ZhukId = NextZhukId++;
    cell->ZhukState = 1;
    cell->ZhukKind = kind;
    cell->ZhukHits = ZhukHitsAtSpawn(kind);
    // One of 0, 90, 180 or 270 degrees, which are up, left, down and right.
    cell->ZhukHeading = 90.0 * (GameRand() % 4);
    cell->ZhukAnimKind = 0;
    cell->ZhukFps = g_pPyx ? g_pPyx->Random_Float(25.0f, 35.0f) : 30.0;
    cell->ZhukRunLength = 0;
    cell->ZhukIdleTime = 0.0;
    cell->ZhukProgress = 0.0;
    // Frees the animation of a zhuk that may already be in the cell.
    delete cell->ZhukAnim;
    cell->ZhukAnim = new CSceneAnim();
    cell->ZhukAnim->SetLoop(true);
    cell->ZhukAnim->SetFPS(cell->ZhukFps);
    UseScene(cell->ZhukAnim, SCENE_IDLE);
    // The cell is blocked from the start, also while the zhuk is still fading in.
    cell->ZhukBlocks = true;
    cell->ZhukHeld = false;
}

// ---- the frame of a zhuk ------------------------------------------------------------------------

void CM3Cell::UpdateZhuk(double dt) {
    if (ZhukState == 0 || !g_pM3) return;
    CM3& board = *g_pM3;
    switch (ZhukState) {
        case 1:
            // While appearing, the progress doubles as the opacity in RenderZhuk. It is set back
            // to 0 because the walk measures itself with the same field.
            ZhukProgress += dt;
            if (ZhukProgress > 1.0) {
                ZhukProgress = 0.0;
                ZhukState = 2;
            }
            return;
        // Nothing happens by time alone here; the zhuk waits for ActivateZhuks.
        case 2:
            return;
        case 4: {
            ZhukProgress += dt;
            if (ZhukProgress >= 1.0) {
                // The state and heading are settled before the move because MoveZhukTo copies them
                // to the target. Afterwards this cell is cleared, so no more zhuk work may follow
                // in this call.
                ZhukState = 3;
                ZhukHeading = ZhukTargetHeading;
                // A turn may end at 360; folding it to 0 keeps the exact comparisons made at the
                // next step valid.
                if (ZhukHeading == 360.0) ZhukHeading = 0.0;
                MoveZhukTo(board.GetCell(ZhukTargetCol, ZhukTargetRow));
            } else if (ZhukAnim) {
                ZhukAnim->Update(dt);
            }
            return;
        }
        default:
            break;
    }

    // Active.
    if (ZhukAnim) {
        ZhukAnim->Update(dt);
        // The walking scene plays on after arrival until its loop comes round to frame 0, and then
        // gives way to the idle scene.
        if (ZhukAnim->frame == 0 && ZhukAnimKind == 2) {
            UseScene(ZhukAnim, SCENE_IDLE);
            ZhukAnimKind = 0;
        }
    }
    ZhukIdleTime += dt;

    bool anyFree = false;
    for (const auto& d : kNeighbours) anyFree = anyFree || CanStepTo(board, this, d[0], d[1]);
    // A zhuk with no open neighbour stops here, so no step is begun that could not find a target.
    if (!anyFree || IsToggleSpace || !board.Flights.empty()) return;
    const int frame = ZhukAnim ? ZhukAnim->frame : 0;
    // A step needs a swap made since the last one, more than 0.5 of idle time and frame 0 of the
    // animation, so the change of scene falls on a loop start. A zhuk without an animation counts
    // as being at frame 0.
    if (ZhukWaitMoves != 0 || !(ZhukIdleTime > 0.5) || frame != 0 || ZhukHeld || board.Hint) return;

    board.PlaySound(M3_SND_ZHUK_MOVING);
    ZhukProgress = 0.0;
    ZhukState = 4;
    ZhukAnimKind = 2;
    UseScene(ZhukAnim, SCENE_GO);

    // The direction: the run goes on while it may, else a fresh draw; a bounded number of draws,
    // then the first free neighbour in fixed order (one exists: the test above found it).
    int dx = 0, dy = 0;
    bool drawn = false, found = false;
    // While a run is left, each blocked try uses up one unit of it and one of the bounded tries;
    // random draws begin when the run is spent.
    for (int tries = 0; tries < CM3::kZhukDirectionDraws && !found; ++tries) {
        if (ZhukRunLength > 0) {
            --ZhukRunLength;
            dx = ZhukRunCol;
            dy = ZhukRunRow;
            drawn = false;
        } else {
            const bool vertical = (GameRand() % 2) == 1;
            const int sign = (GameRand() % 2) == 1 ? -1 : 1;
            dx = vertical ? 0 : sign;
            dy = vertical ? sign : 0;
            drawn = true;
        }
        found = CanStepTo(board, this, dx, dy);
    }
    if (!found) {
        // A direction from the fallback is not a draw, so it is not remembered as a new run.
        drawn = false;
        for (const auto& d : kNeighbours)
            if (!found && CanStepTo(board, this, d[0], d[1])) {
                dx = d[0];
                dy = d[1];
                found = true;
            }
    }
    if (drawn) {
        ZhukRunLength = g_pPyx ? g_pPyx->Random_Int(1, 3) : 1;
        ZhukRunCol = dx;
        ZhukRunRow = dy;
    } else {
        ZhukRunLength = 0;
    }
    ZhukTargetCol = Col + dx;
    ZhukTargetRow = Row + dy;
    // Blocks the next step until TickZhukCounters counts this down. The value travels with the
    // zhuk to its new cell.
    ZhukWaitMoves = 1;
    ZhukIdleTime = 0.0;
    // Reserves the target: ZhukBlocks set with ZhukState 0 means a zhuk is on its way.
    // IsFreeForZhuk, HitZhuk and IsZhukBlocking all rely on this pairing.
    if (CM3Cell* target = board.GetCell(ZhukTargetCol, ZhukTargetRow)) target->ZhukBlocks = true;

    if (dx != 0) {
        // Headings are moved by a full circle where needed so that the turn takes the short way.
        // From up to right it goes 360 to 270, a change of -90 instead of +270; from right to up
        // it goes 270 to 360. No turn exceeds 180 degrees.
        if (ZhukHeading == 0.0 && dx > 0) ZhukHeading = 360.0;
        ZhukTargetHeading = dx < 0 ? 90.0 : 270.0;
    } else if (dy < 0) {
        ZhukTargetHeading = ZhukHeading == 270.0 ? 360.0 : 0.0;
    } else {
        ZhukTargetHeading = 180.0;
    }
}

// Swap calls this for valid swaps only. Zhuks that are walking at that moment are skipped, so such
// a swap does not count towards their next step. Clearing the idle time makes a standing zhuk
// pause again after the swap.
void CM3::TickZhukCounters() {
    for (CM3Cell* cell : Cells) {
        if (!cell || cell->ZhukState != 3) continue;
        if (cell->ZhukWaitMoves > 0) --cell->ZhukWaitMoves;
        cell->ZhukIdleTime = 0.0;
    }
}

// Wakes zhuks in state 2; one that is still appearing is passed over and needs a later call.
void CM3::ActivateZhuks(const M3HitMask& mask) {
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            CM3Cell* cell = GetCell(c, r);
            if (!cell || cell->ZhukState != 2) continue;
            // A sleeper needs no hit nearby: the first call that finds it in state 2 makes it a
            // plain zhuk and wakes it.
            if (cell->ZhukKind == M3_ZHUK_SLEEPER) {
                cell->ZhukKind = M3_ZHUK_PLAIN;
                cell->ZhukState = 3;
                continue;
            }
            for (const auto& d : kNeighbours) {
                if (!mask.At(c + d[0], r + d[1]) || WallTowards(cell, d[0], d[1])) continue;
                cell->ZhukState = 3;
                break;
            }
        }
}

bool CM3::IsAnyZhukMoving() const {
    for (const CM3Cell* cell : Cells)
        if (cell && cell->ZhukState == 4) return true;
    return false;
}

// Either output pointer may be null, and both are left untouched when the result is false.
bool CM3::MovingZhukDestination(int col, int row, int* destCol, int* destRow) const {
    const CM3Cell* cell = GetCell(col, row);
    if (!cell || cell->ZhukState != 4) return false;
    if (destCol) *destCol = cell->ZhukTargetCol;
    if (destRow) *destRow = cell->ZhukTargetRow;
    return true;
}

// ---- hits -----------------------------------------------------------------------------------------

bool CM3Cell::HitZhuk(bool force) {
    if (!ZhukBlocks) return false;
    CM3* board = g_pM3;
    if (ZhukState == 0) {
        if (!board) return false;
        for (int c = 0; c < M3_COLS; ++c)
            for (int r = 0; r < M3_ROWS; ++r) {
                CM3Cell* cell = board->GetCell(c, r);
                if (!cell || cell->ZhukState != 4 || cell->ZhukTargetCol != Col || cell->ZhukTargetRow != Row) continue;
                if (!(cell->ZhukProgress > 0.5)) return false;
                cell->HitZhuk(true);
                return true;
            }
        return false;
    }
    if (ZhukState == 4 && ZhukProgress > 0.5 && !force) return false;
    // A zhuk with 2 hits left goes to 1 and stays; the next hit brings it to 0 and runs the
    // removal below.
    if (--ZhukHits > 0) return true;

    // Must come before ClearZhuk: it takes over the animation and reads the drawn position, both
    // of which ClearZhuk would wipe.
    if (board) board->AddFlyingZhuk(this);
    // Lifts the reservation while the target coordinates are still known. Without this the target
    // would stay marked for a zhuk that never arrives.
    if (ZhukState == 4 && board)
        if (CM3Cell* target = board->GetCell(ZhukTargetCol, ZhukTargetRow)) target->ZhukBlocks = false;
    // The coin replaces a standard piece only; another item stays as it is. For a walking zhuk the
    // coin lands in the cell it set out from, even past the halfway point.
    if (ZhukLeavesCoin(ZhukKind) && CM3Item::GetType(Item) == M3_ITEM_STANDART) {
        CM3Item* piece = Item;
        Item = nullptr;
        piece->Kill();
        CM3CoinItem* coin = new CM3CoinItem();
        coin->Col = coin->TargetCol = Col;
        coin->Row = coin->TargetRow = Row;
        if (board) board->CellToScreen(Col, Row, &coin->X, &coin->Y);
        coin->SetKind(M3_COIN_PLAIN);
        Item = coin;
    }
    ClearZhuk();
    if (board) board->ScheduleBugCoinRelease();
    return true;
}

// Uses the same halfway split as HitZhuk, so of the two cells of a walk exactly one blocks at a
// time: the old one up to 0.5, the target above it. A reserved cell has to search the board for
// the zhuk heading to it.
bool CM3Cell::IsZhukBlocking() const {
    if (!ZhukBlocks) return false;
    if (ZhukState >= 1 && ZhukState <= 3) return true;
    if (ZhukState == 4) return ZhukProgress <= 0.5;
    if (!g_pM3) return false;
    for (const CM3Cell* cell : g_pM3->Cells)
        if (cell && cell->ZhukState == 4 && cell->ZhukTargetCol == Col && cell->ZhukTargetRow == Row)
            return cell->ZhukProgress > 0.5;
    return false;
}

void CM3::UpdateZhukTimer(double dt) {
    ZhukTimer -= dt;
    // If all the zhuks are walking, neither branch below resets the timer. It stays negative, and
    // the next call tries again.
    if (ZhukTimer >= 0.0) return;
    std::vector<CM3Cell*> standing;
    bool anyZhuk = false;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            CM3Cell* cell = GetCell(c, r);
            if (!cell || cell->ZhukState == 0) continue;
            anyZhuk = true;
            if (cell->ZhukState <= 3) standing.push_back(cell);
        }
    // Shuffles the list so that its first entry, the one that gets hit, is a random standing zhuk.
    for (size_t i = standing.size(); i > 1; --i) std::swap(standing[i - 1], standing[GameRand() % i]);
    if (!standing.empty()) {
        standing[0]->HitZhuk(false);
        ZhukTimer = 10.0;
    } else if (!anyZhuk) {
        ZhukTimer = 60000.0;
    }
}

// ---- flying away ----------------------------------------------------------------------------------

void CM3::AddFlyingZhuk(CM3Cell* cell) {
    // Moves the animation from the cell into a free entry, one whose Anim is null. The entry owns
    // it from then on.
    if (!cell) return;
    FlyingZhuksActive = true;
    for (CM3FlyingZhuk& entry : FlyingZhuks) {
        if (entry.Anim) continue;
        entry.Anim = cell->ZhukAnim;
        cell->ZhukAnim = nullptr;
        double angle = cell->ZhukDrawAngle * 180.0 / kPi;
        // The drawn angle can leave the range 0 to 360 while a turn swings past its end, so it is
        // brought back by one circle.
        if (angle > 360.0) angle -= 360.0;
        if (angle < 0.0) angle += 360.0;
        entry.Angle = angle;
        entry.X = cell->ZhukDrawX;
        entry.Y = cell->ZhukDrawY;
        // A null path marks a flight not yet begun; UpdateFlyingZhuks builds the path on its next
        // call.
        entry.Path = nullptr;
        return;
    }
    delete cell->ZhukAnim;  // no entry left: the zhuk just vanishes
    cell->ZhukAnim = nullptr;
}

void CM3::UpdateFlyingZhuks(double dt) {
    if (!FlyingZhuksActive) return;
    // The flag is lowered here and raised again by each entry still flying, so it goes out by
    // itself when the last one has arrived.
    FlyingZhuksActive = false;
    for (CM3FlyingZhuk& entry : FlyingZhuks) {
        if (!entry.Anim) continue;
        if (!entry.Path) {
            PlaySound(M3_SND_ZHUK_FLY);
            UseScene(entry.Anim, SCENE_FLY);
            entry.Anim->SetLoop(false);
            // The flight goes roughly the way the zhuk faced: an angle of 90 (left) aims at x =
            // -100, and 180 (down) at y = 850.
            double tx = 1100.0, ty = 380.0;  // right
            if (entry.Angle < 45.0) tx = 512.0, ty = -100.0;
            else if (entry.Angle < 135.0) tx = -100.0, ty = 380.0;
            else if (entry.Angle < 225.0) tx = 512.0, ty = 850.0;
            entry.Path = new CFlightPath();
            entry.Path->MakeRandomCurve(entry.X, entry.Y, tx, ty);
        } else {
            entry.Path->UpdateEaseInOut(dt);
            entry.X = entry.Path->currentX;
            entry.Y = entry.Path->currentY;
            if (entry.Path->arrived) {
                delete entry.Path;
                delete entry.Anim;
                // Resets the pointers just deleted and so frees the entry for another zhuk. The
                // continue then keeps it from raising the flag.
                entry = CM3FlyingZhuk();
                continue;
            }
            entry.Anim->Update(dt);
        }
        FlyingZhuksActive = true;
    }
}

void CM3::RenderFlyingZhuks() {
    if (!FlyingZhuksActive) return;
    for (CM3FlyingZhuk& entry : FlyingZhuks) {
        if (!entry.Anim) continue;
        const double angle = entry.Path ? kPi / 2 - entry.Path->GetAngle() : entry.Angle * kPi / 180.0;
        entry.Anim->Render(M3HudAlpha(), entry.X, entry.Y, angle, 0.5);
    }
}

// Drops all flights at once. The early return passes over empty entries only, since the flag is up
// whenever an entry holds an animation.
void CM3::ClearFlyingZhuks() {
    if (!FlyingZhuksActive) return;
    for (CM3FlyingZhuk& entry : FlyingZhuks) {
        delete entry.Path;
        delete entry.Anim;
        entry = CM3FlyingZhuk();
    }
    FlyingZhuksActive = false;
}

// ---- drawing --------------------------------------------------------------------------------------

void CM3Cell::RenderZhuk(double alpha) {
    if (ZhukState == 0 || !g_pM3) return;
    CM3& board = *g_pM3;
    // While appearing, the zhuk fades by its own progress and the alpha passed in is not used.
    const double a = ZhukState == 1 ? ZhukProgress : alpha;
    double h = ZhukHeading, x = X, y = Y;
    if (ZhukState == 4) {
        const double d = ZhukTargetHeading - ZhukHeading;
        // A quarter turn takes the first half of the step; a turn back by 180 degrees gets 0.8 of
        // it.
        const double turn = std::fabs(d) > 100.0 ? 0.8 : 0.5;
        const double p = ZhukProgress;
        h = p <= turn ? ZhukHeading + EaseOutBack(p, turn) * d : ZhukTargetHeading;
        double x0, y0, x1, y1;
        board.CellToScreen(Col, Row, &x0, &y0);
        board.CellToScreen(ZhukTargetCol, ZhukTargetRow, &x1, &y1);
        // Speeds up in the first half and slows down in the second: p = 0.25 gives 0.125, 0.5
        // gives 0.5 and 0.75 gives 0.875. The two halves meet at 0.5, so there is no jump.
        const double e = p < 0.5 ? 2.0 * p * p : 1.0 - 2.0 * (1.0 - p) * (1.0 - p);
        x = x0 + (x1 - x0) * e;
        y = y0 + (y1 - y0) * e;
    }
    if (CSprite* bg = board.Resources.ZhukDarkBg) bg->Render(x - 33.0, y - 33.0, 0.8 * a, 1.0);
    if (ZhukAnim) ZhukAnim->Render(a, x + 27.5, y + 27.5, -h * kPi / 180.0, 0.5);
    // Kept for AddFlyingZhuk, so that a removed zhuk takes off from where it was last drawn, even
    // in the middle of a step.
    ZhukDrawX = x + 27.0;
    ZhukDrawY = y + 27.0;
    ZhukDrawAngle = h * kPi / 180.0;
    char label[16];
    ZhukLabel(ZhukKind, ZhukHits, label, sizeof label);
    if (label[0] && board.Resources.UserNameFont) board.Resources.UserNameFont->Render(x + 7.0, y + 7.0, label, 0xFFFFFFFF, 1.0);
}
