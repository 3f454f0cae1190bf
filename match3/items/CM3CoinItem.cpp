/*
 * Runs a coin from its appearance through shining, shaking and opening to its flight off the
 * board. Kind selects the rules: most special kinds become plain through UnlockPending and
 * UpdateUnlock, a mould through its fill timer. Kill draws random flight values, UpdateDying
 * integrates them until Finished is set, and the destructor then counts the coin on the board.
 * Update owns the timers and Render mostly reads them, except for BlockFade, which Render sets and
 * Update lowers.
 */
#include "match3/items/CM3CoinItem.h"

#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/M3ItemFade.h"

#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

// The item layer on which resting coins draw (collected ones draw with the dying items).
const int kCoinLayer = 11;

// Without g_pPyx the lower bound is returned, so callers still get a value in their range.
double RandomFloat(double lo, double hi) {
    return g_pPyx ? g_pPyx->Random_Float(static_cast<float>(lo), static_cast<float>(hi)) : lo;
}

int RandomInt(int lo, int hi) { return g_pPyx ? g_pPyx->Random_Int(lo, hi) : lo; }

double Clamp01(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }

void RenderFx(CParticleSystem* fx, double alpha) {
    if (fx) fx->Render(alpha);
}

// Takes the pointer by reference to null it; FireAgain would otherwise fire a deleted system
// instead of making a new one.
void DeleteFx(CParticleSystem*& fx) {
    delete fx;
    fx = nullptr;
}

// Fires an existing system again at (x, y), or makes one on the description.
void FireAgain(CParticleSystem*& fx, CPsParam* param, double x, double y) {
    if (fx)
        fx->FireAt(static_cast<float>(x), static_cast<float>(y));
    else
        fx = CM3Cell::StartSystem(param, x, y);
}

}  // namespace

// BugAlpha at 1 with no release delay is the resting state of UpdateBug. The first wait for a
// shine is random, from 3 to 30 s, so coins made together do not shine in step.
CM3CoinItem::CM3CoinItem()
    : Appearing(1), AppearTime(0.0), ShineRunning(0), Shaking(0), ShakeTime(0.0), ShakeStepTime(0.0),
      ShakeX(0.0), ShakeY(0.0), Frame(0), FrameTime(0.0), IdleTime(0.0), NextShineTime(RandomFloat(3.0, 30.0)),
      FlyGravity(0.0), FlyMaxFallSpeed(0.0), FadeDuration(0.0), FadeStart(0.0), FlyVX(0.0), FlyVY(0.0),
      DyingTime(0.0), TrailFx(nullptr), Trail2Fx(nullptr), FillRunning(0), FillTime(0.0), FillFx1(nullptr),
      FillFx2(nullptr), Sliding(0), SlideTime(0.0), SlideDir(0), BugReleaseDelay(0.0), BugAlpha(1.0),
      BugFx(nullptr), FrostFx(nullptr), Kind(0), UnlockPending(0), TrunkBlocked(0), BlockFade(0.0),
      GlowFx(nullptr), ShineFx(nullptr), DustFade(0.0), DustFx(nullptr) {
    Type = M3_ITEM_COIN;
    // The glow is made now and fired by nobody: it stays quiet until a rule fires it.
    if (g_pM3 && g_pM3->Resources.CoinGlow) {
        GlowFx = new CParticleSystem();
        // A system whose Init fails is dropped, so GlowFx is either usable or null.
        if (!GlowFx->Init(g_pM3->Resources.CoinGlow)) DeleteFx(GlowFx);
    }
}

CM3CoinItem::~CM3CoinItem() {
    // Only a coin that was collected (and flew off) counts; a coin cleared with the board, or a
    // half replaced by the joined coin, does not.
    if (g_pM3 && Dying && !IsHalf()) ++g_pM3->CoinsCollected;
    DeleteFx(TrailFx);
    DeleteFx(Trail2Fx);
    DeleteFx(FillFx1);
    DeleteFx(FillFx2);
    DeleteFx(BugFx);
    DeleteFx(FrostFx);
    DeleteFx(GlowFx);
    DeleteFx(ShineFx);
    DeleteFx(DustFx);
}

void CM3CoinItem::CellCentre(double* x, double* y) const {
    // X and Y are the top left corner of the cell. Without a board the size counts as 0 and the
    // corner itself is returned.
    const double w = g_pM3 ? g_pM3->CellW : 0.0, h = g_pM3 ? g_pM3->CellH : 0.0;
    *x = X + w / 2.0;
    *y = Y + h / 2.0;
}

void CM3CoinItem::SetKind(int kind) {
    Kind = kind;
    if (!g_pM3) return;
    double cx, cy;
    CellCentre(&cx, &cy);
    if (Kind == M3_COIN_FROZEN && !FrostFx) FrostFx = CM3Cell::StartSystem(g_pM3->Resources.FrozenCoinIdle, cx, cy);
    // The shine system is made for every kind, though only a plain coin updates and draws it; it
    // is then ready when the coin opens.
    FireAgain(ShineFx, g_pM3->Resources.CoinShine, cx, cy);
}

// Called when a coin changes kind, so that the plain coin starts unshaken on frame 0 and a shake
// cut short leaves no offset behind. NextShineTime is kept, but the wait for it begins anew.
void CM3CoinItem::EndShine() {
    ShineRunning = 0;
    Shaking = 0;
    ShakeTime = 0.0;
    ShakeStepTime = 0.0;
    ShakeX = ShakeY = 0.0;
    Frame = 0;
    FrameTime = 0.0;
    IdleTime = 0.0;
}

// ---- update ---------------------------------------------------------------------------------

void CM3CoinItem::Update(double dt) {
    // 1. Fades of the trunk block and the dust.
    if (BlockFade > 0.0) BlockFade -= 2.0 * dt;
    UpdateOwnedEffect(DustFx, dt);
    // UpdateUnlock sets this to 1, so the dust picture takes one second to vanish from a cleaned
    // coin.
    if (DustFade > 0.0) DustFade = std::max(DustFade - dt, 0.0);
    // 2. A pending unlock, once the cell's hit delay is over.
    if (UnlockPending) UpdateUnlock();
    // 3. The fly-off.
    if (Dying) UpdateDying(dt);
    // 4. The appear phase.
    if (Appearing) {
        AppearTime += dt;
        if (AppearTime > 1.0) Appearing = 0;
    }
    // 5. Shine and shake.
    UpdateShine(dt);
    // 6. A filled mould turns plain after a second.
    if (FillRunning) {
        FillTime += dt;
        // A drop sinking into the mould sets FillRunning. The kind may change only after the full
        // second, because Render cross-fades mould and coin while it is still M3_COIN_SHAPE.
        if (FillTime >= 1.0) {
            Serial += 10000;
            FillRunning = 0;
            Kind = M3_COIN_PLAIN;
        }
    }
    // 7. Effects.
    UpdateOwnedEffect(FillFx1, dt);
    UpdateOwnedEffect(FillFx2, dt);
    if (ShineFx && Kind == M3_COIN_PLAIN) ShineFx->Update(static_cast<float>(dt));
    if (GlowFx) GlowFx->Update(static_cast<float>(dt));
    if (FrostFx) FrostFx->Update(static_cast<float>(dt));
    // 8. Frost keeps fire off the board.
    if (Kind == M3_COIN_FROZEN && g_pM3) g_pM3->FireState = 0;
    // 9. Halves slide or rest like other pieces.
    if (IsHalf()) {
        // A half at rest needs the base update, but a sparkling one gets it in step 12; without
        // the Sparkle test it would run twice in a frame.
        if (Sliding)
            UpdateSlide(dt);
        else if (!Sparkle)
            CM3Item::Update(dt);
    }
    // 10-11. The bug of a bug coin flies off once released.
    if (Kind == M3_COIN_WITHBUG) UpdateBug(dt);
    UpdateOwnedEffect(BugFx, dt);
    // 12. The sparkle runs the base update for every kind.
    if (Sparkle) CM3Item::Update(dt);
    // 13. A closed trunk with content holds the plain coins back.
    if (Kind == M3_COIN_PLAIN && g_pM3) TrunkBlocked = g_pM3->ClosedTrunkLeft ? 1 : 0;
}

void CM3CoinItem::UpdateUnlock() {
    const CM3Cell* cell = g_pM3 ? g_pM3->GetCell(Col, Row) : nullptr;
    // The request is kept, not dropped, while the cell's delay runs, and is tried again in the
    // next update. Without a cell there is nothing to wait for.
    if (cell && cell->DestroyDelay != 0.0) return;
    double cx, cy;
    CellCentre(&cx, &cy);
    switch (Kind) {
        case M3_COIN_DUSTY:
            Kind = M3_COIN_PLAIN;
            EndShine();
            DustFade = 1.0;
            DeleteFx(DustFx);
            if (g_pM3) DustFx = CM3Cell::StartSystem(g_pM3->Resources.CoinFromDusty, cx, cy);
            break;
        case M3_COIN_STONED:
            if (g_pM3) {
                g_pM3->DebrisList.push_back(new CItemDebris(X, Y, &g_pM3->Resources.Pieces[M3_PIECES_STONED_COIN]));
                g_pM3->PlaySound(M3_SND_DIRTY_CLEAR);
            }
            Kind = M3_COIN_PLAIN;
            EndShine();
            break;
        case M3_COIN_FROZEN:
            // The frost system is stopped but not deleted here: Update and Render go on handling
            // it and the destructor frees it. The remaining steps are shared with the bug coin.
            if (FrostFx) FrostFx->Stop(false);
            [[fallthrough]];
        case M3_COIN_WITHBUG:
            Serial += 10000;
            EndShine();
            Kind = M3_COIN_PLAIN;
            break;
        default:
            return;  // the other kinds open by their own rules; the request waits
    }
    UnlockPending = 0;
}

void CM3CoinItem::UpdateDying(double dt) {
    DyingTime += dt;
    X += FlyVX * dt;
    Y += FlyVY * dt;
    // Y grows downwards, so a negative FlyVY rises. Starting at -200 with a gravity of 1000 the
    // coin climbs for 0.2 s, then falls, never faster than FlyMaxFallSpeed.
    FlyVY = std::min(FlyVY + FlyGravity * dt, FlyMaxFallSpeed);
    // With the ranges drawn in Kill a flight lasts between 0.8 and 1.3 s.
    if (DyingTime >= FadeStart + FadeDuration) Finished = 1;
    double cx, cy;
    CellCentre(&cx, &cy);
    for (CParticleSystem* trail : {TrailFx, Trail2Fx}) {
        if (!trail) continue;
        trail->MoveTo(static_cast<float>(cx), static_cast<float>(cy), false);
        trail->Update(static_cast<float>(dt));
    }
}

void CM3CoinItem::UpdateShine(double dt) {
    // These kinds shake where a plain coin runs its frames. Halves, moulds and bug coins are in
    // neither group, so their idle time does not count and they only turn once dying.
    const bool shaker = Kind == M3_COIN_DUSTY || Kind == M3_COIN_LOCKED || Kind == M3_COIN_STONED ||
                        Kind == M3_COIN_FROZEN;
    const int coins = g_pM3 ? g_pM3->CoinsOnBoard : 0;
    if (!ShineRunning && !Dying && (Kind == M3_COIN_PLAIN || shaker)) {
        IdleTime += dt;
        if (IdleTime >= NextShineTime) {
            // The fewer coins are left, the more often each one shines. For a plain coin, 3 on the
            // board mean a wait of 2 to 6 s, 5 mean 8 to 15 s and 11 or more mean 15 to 25 s.
            if (Kind == M3_COIN_PLAIN)
                NextShineTime = coins < 4 ? RandomFloat(2.0, 6.0) : coins < 11 ? RandomFloat(8.0, 15.0) : RandomFloat(15.0, 25.0);
            else if (Kind == M3_COIN_LOCKED)
                NextShineTime = RandomFloat(2.0, 5.0);
            else
                NextShineTime = coins < 4 ? RandomFloat(2.0, 6.0) : RandomFloat(10.0, 50.0);
            IdleTime = 0.0;
            double cx, cy;
            CellCentre(&cx, &cy);
            if (g_pM3) FireAgain(ShineFx, g_pM3->Resources.CoinShine, cx, cy);
            if (Kind == M3_COIN_PLAIN) {
                // A coin held back by a trunk is drawn with the blocking picture instead of its
                // frames, so no frame run is started; the wait begins again all the same.
                if (!TrunkBlocked) {
                    ShineRunning = 1;
                    Shaking = 0;
                    Frame = 0;
                    FrameTime = 0.0;
                }
            } else {
                ShineRunning = 1;
                Shaking = 1;
                ShakeTime = 1.0;
                ShakeStepTime = 0.0;
            }
        }
    } else if (!ShineRunning && Dying) {
        // A coin taken while at rest starts turning here. One that was already shining skips this
        // and goes on from its current frame.
        ShineRunning = 1;
        Shaking = 0;
    }
    if (!ShineRunning) return;
    if (Shaking)
        UpdateShake(dt);
    else
        UpdateFrames(dt);
}

void CM3CoinItem::UpdateFrames(double dt) {
    // A resting coin needs 12 steps of 0.05 s, 0.6 s for a run. A flying one turns faster and
    // faster: 1.5 times that speed at the start and 6 times after one second.
    const double rate = Dying ? (3.0 * DyingTime + 1.0) * 1.5 : 1.0;
    FrameTime += rate * dt;
    // A long frame may cover several steps: 0.12 s at rate 1 advances two and keeps 0.02 s for the
    // next update, so the speed does not depend on the frame rate.
    while (FrameTime >= kFrameStep) {
        FrameTime -= kFrameStep;
        if (++Frame < kFrames) continue;
        Frame = 0;
        // A resting coin stops after one run, back on frame 0; a dying one wraps round and keeps
        // turning.
        if (!Dying) {
            ShineRunning = 0;
            FrameTime = 0.0;
            return;
        }
    }
}

void CM3CoinItem::UpdateShake(double dt) {
    ShakeTime -= dt;
    if (ShakeTime < 0.0) {
        Shaking = 0;
        ShineRunning = 0;
        ShakeX = ShakeY = 0.0;
        ShakeTime = 0.0;
        return;
    }
    ShakeStepTime += dt;
    if (ShakeStepTime >= kShakeStep) {
        ShakeStepTime = 0.0;
        // ShakeTime counts down from 1, so the remaining time is also the strength: offsets reach
        // 2.5 pixels at the start and 1.25 with half a second left.
        const double t = ShakeTime;
        ShakeX = RandomFloat(-2.5 * t, 2.5 * t);
        ShakeY = RandomFloat(-2.5 * t, 2.5 * t);
    }
}

void CM3CoinItem::UpdateSlide(double dt) {
    if (!g_pM3) return;
    if (!g_pM3->IsRowBusyWithHit(Row)) {
        // SlideTime is still 0 only in the first counted frame of a slide, which keeps the sound
        // from repeating.
        if (SlideTime == 0.0) g_pM3->PlaySound(M3_SND_KEY_MOVING);
        SlideTime += dt;
    }
    double tx, ty;
    g_pM3->CellToScreen(TargetCol, Row, &tx, &ty);
    const double d = std::fabs(X - tx);
    // From a full cell away the half moves at 3 * 50 = 150 pixels per second. Closer in it slows
    // down: 10 pixels away f is 0.9, or 45 pixels per second. The 0.5 keeps it from stalling just
    // before the target.
    const double f = d >= g_pM3->CellW ? 3.0 : 0.5 + 0.04 * d;
    // The step never carries the half past its target cell: it arrives and rests there.
    const double step = std::min(f * dt * 50.0, d);
    X += X < tx ? step : -step;
    Y = ty;
}

// Works in two phases: the delay runs out first, then the bug fades at 2 per second, about half a
// second. The end of the fade only requests the unlock, and since Update calls UpdateUnlock
// earlier, the coin turns plain in a later update.
void CM3CoinItem::UpdateBug(double dt) {
    if (g_pM3 && g_pM3->Hint) return;  // the release waits while a hint is open
    if (BugReleaseDelay > 0.0) {
        BugReleaseDelay -= dt;
        if (BugReleaseDelay <= 0.0) {
            BugReleaseDelay = 0.0;
            // Any value strictly between 0 and 1 means the fade is running; at exactly 1 the
            // branch below would never start.
            BugAlpha = 0.99;
            double cx, cy;
            CellCentre(&cx, &cy);
            DeleteFx(BugFx);
            if (g_pM3) {
                BugFx = CM3Cell::StartSystem(g_pM3->Resources.FromZhuk, cx, cy);
                g_pM3->PlaySound(M3_SND_COIN_HALVES_JOINS);
            }
        }
    } else if (BugAlpha < 1.0 && BugAlpha > 0.0) {
        BugAlpha -= 2.0 * dt;
        if (BugAlpha < 0.0) {
            BugAlpha = 0.0;
            UnlockPending = 1;
        }
    }
}

// ---- drawing --------------------------------------------------------------------------------

CSprite* CM3CoinItem::FramePicture() const {
    return g_pM3 ? g_pM3->Resources.Coins[std::min(std::max(Frame, 0), kFrames - 1)] : nullptr;
}

void CM3CoinItem::DrawCentred(CSprite* picture, double scale, double dx, double dy, double alpha) const {
    if (!picture || !g_pM3 || alpha <= 0.0) return;
    double w, h;
    picture->GetSize(&w, &h);
    w *= scale;
    h *= scale;
    // Half the excess over the cell is taken off on each side. A picture 128 pixels wide at scale
    // 0.5 is 64 wide, so in a 50 pixel cell it starts 7 pixels left of X.
    picture->Render(X - (w - g_pM3->CellW) / 2.0 + dx, Y - (h - g_pM3->CellH) / 2.0 + dy, Clamp01(alpha), scale);
}

void CM3CoinItem::Render(int layer) {
    // Resting coins draw with the cell's items, collected ones with the dying items above them.
    if (!g_pM3 || Finished) return;
    if (!(layer == kCoinLayer && !Dying) && !(layer == M3_LAYER_DYING && Dying)) return;
    const CM3Resources& R = g_pM3->Resources;
    // 1. The sparkle.
    if (SparkleFx) SparkleFx->Render(M3HudAlpha());
    // 2. Opacity.
    double a = Appearing ? Clamp01((AppearTime - 0.5) * 2.0) : 1.0;
    if (g_pM3->HudState != 0) a *= g_pM3->HudFade;
    // Replaces the value so far, including the appear fade, so it must come before the flight
    // fade, which multiplies and so still applies during the exit.
    if (g_pM3->ExitRunning) a = Clamp01((1.0 - g_pM3->ExitTime - 0.5) * 2.0) * M3HudAlpha();
    // With FadeStart 0.8 and FadeDuration 0.25, a coin 0.925 s into its flight is at half opacity.
    // The duration test guards the division.
    if (Dying && DyingTime > FadeStart && FadeDuration > 0.0) a *= 1.0 - (DyingTime - FadeStart) / FadeDuration;
    a = Clamp01(a);
    // 3. The second trail under the coin.
    RenderFx(Trail2Fx, a * a * 0.5);
    // 4. The coin by kind.
    const double sx = Shaking ? ShakeX : 0.0, sy = Shaking ? ShakeY : 0.0;
    switch (Kind) {
        case M3_COIN_LEFT:
            DrawCentred(R.CoinLeft, 0.5, 0.0, 0.0, a);
            break;
        case M3_COIN_RIGHT:
            DrawCentred(R.CoinRight, 0.5, 0.0, 0.0, a);
            break;
        case M3_COIN_SHAPE:
            // The coin is fully opaque at 0.5 s, just when the mould begins to fade, so the cell
            // behind never shows through. At 0.25 s the mould is at 1 and the coin at 0.5; at 0.75
            // s it is the reverse.
            DrawCentred(R.CoinShape, 0.5, 0.0, 0.0, FillRunning ? Clamp01((1.0 - FillTime) * 2.0) : a);
            if (FillRunning) DrawCentred(FramePicture(), 0.5, 0.0, 0.0, Clamp01(2.0 * FillTime));
            break;
        case M3_COIN_STONED:
            DrawCentred(R.CoinStoned, 1.0, sx, sy, a);
            break;
        case M3_COIN_FROZEN:
            DrawCentred(R.CoinFrozen, 0.5, sx, sy, a);
            break;
        default: {
            // Plain, dusty, locked and with a bug: the coin frame and its overlays.
            const bool blockable = Kind == M3_COIN_PLAIN || Kind == M3_COIN_WITHBUG;
            if (blockable && TrunkBlocked) {
                DrawCentred(R.TrunkBlockingCoin, 0.5, sx, sy, a);
                // Set again in every blocked frame, so once the block is lifted the other branch
                // fades the blocking picture out over half a second.
                BlockFade = 1.0;
            } else {
                DrawCentred(FramePicture(), 0.5, sx, sy, a);
                if (BlockFade > 0.0) DrawCentred(R.TrunkBlockingCoin, 0.5, sx, sy, BlockFade * a);
            }
            RenderFx(TrailFx, a);
            RenderFx(GlowFx, a);
            if (Kind == M3_COIN_PLAIN) RenderFx(ShineFx, a);
            if (Kind == M3_COIN_DUSTY)
                DrawCentred(R.CoinDusty, 0.5, sx, sy, a);
            else if (DustFade > 0.0)
                DrawCentred(R.CoinDusty, 0.5, sx, sy, DustFade * a);
            if (Kind == M3_COIN_LOCKED) DrawCentred(R.CoinLock, 0.5, sx, sy, a);
            if (Kind == M3_COIN_WITHBUG) DrawCentred(R.CoinWithBug, 0.5, sx, sy, BugAlpha * a);
            break;
        }
    }
    // 5. Effects over the coin.
    RenderFx(FillFx1, 1.0);
    RenderFx(FillFx2, 1.0);
    RenderFx(FrostFx, 1.0);
    RenderFx(BugFx, a);
    RenderFx(DustFx, a);
}

// ---- collection -----------------------------------------------------------------------------

void CM3CoinItem::Kill() {
    if (IsHalf()) {
        // A half is never collected; should a rule still take it off the board, it leaves at
        // once (the board deletes it with the finished dying items) and counts for nothing.
        Finished = 1;
        if (g_pM3) g_pM3->DyingItems.push_back(this);
        return;
    }
    // The profile total grows at the moment of taking, while the board's CoinsCollected waits for
    // the destructor, after the flight.
    if (g_pProfiles) g_pProfiles->AddTotalCoins(1);
    KillIntoDyingList();
    if (g_pM3) g_pM3->PlaySound(M3_SND_COIN_TAKEN);
    FlyGravity = RandomFloat(1000.0, 1250.0);
    FlyMaxFallSpeed = RandomFloat(800.0, 900.0);
    FadeDuration = RandomFloat(0.2, 0.3);
    FadeStart = RandomFloat(0.6, 1.0);
    // The launch points 40 to 75 degrees above the horizontal, to either side with equal chance. A
    // speed of 300 at 60 degrees gives 150 across and about 260 upwards.
    const double angle = RandomFloat(40.0, 75.0) * kPi / 180.0;
    const double speed = RandomFloat(250.0, 350.0);
    FlyVX = speed * std::cos(angle);
    FlyVY = -speed * std::sin(angle);
    if (RandomInt(0, 1) == 1) FlyVX = -FlyVX;
    // Ends a shake in progress; otherwise UpdateShine would keep shaking the flying coin instead
    // of turning it.
    Shaking = 0;
    if (!g_pM3) return;
    double cx, cy;
    CellCentre(&cx, &cy);
    DeleteFx(TrailFx);
    DeleteFx(Trail2Fx);
    TrailFx = CM3Cell::StartSystem(g_pM3->Resources.AmuletTrail[0], cx, cy);
    Trail2Fx = CM3Cell::StartSystem(g_pM3->Resources.AmuletTrail[1], cx, cy);
}
