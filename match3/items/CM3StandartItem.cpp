/*
 * Draws colours for new pieces and runs a coloured piece from its flight in, through shaking,
 * removal and reshuffle fades, to its spinning fall when killed. RandomColourForColumn picks a
 * colour; Create makes a piece and may hand it the flight and fade source of its predecessor. Each
 * frame Update moves the timers and the position, then Render calls ComputeDrawState, which turns
 * them into a matrix, an alpha and a glow, and Draw paints from those. Kill sets up the random
 * values of the fall and Update plays it out.
 */
#include "match3/items/CM3StandartItem.h"

#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CFlightPath.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/items/M3ItemFade.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const double kTwoPi = 6.2831854820251465;
const double kPi = 3.14159265358979323846;

// How often a column's draw is repeated when it would give the same colour a third time. Reached
// only when nearly all the chance sits on one kind; then the colour is taken as drawn.
const int kMaxColourRedraws = 16;

double RandomFloat(double lo, double hi) {
    return g_pPyx ? g_pPyx->Random_Float(static_cast<float>(lo), static_cast<float>(hi)) : lo;
}

int RandomInt(int lo, int hi) { return g_pPyx ? g_pPyx->Random_Int(lo, hi) : lo; }

bool UsableChance(double chance) { return std::isfinite(chance) && chance > 0.0; }

// How many kinds the record holds, whatever its count says.
int KindsIn(const CM3LevelInfo& info) {
    const int most = CM3LevelInfo::kMaxKinds;
    return info.KindCount < 0 ? 0 : info.KindCount > most ? most : info.KindCount;
}

// One draw by the kinds' chances: the first kind whose running sum reaches the drawn value; kinds
// without a usable chance are never drawn. A value that the float draw rounded past the sum gives
// the last drawable kind; 0 when no kind can be drawn.
int DrawColour(const CM3LevelInfo& info) {
    const int count = KindsIn(info);
    double sum = 0.0;
    for (int k = 0; k < count; ++k)
        if (UsableChance(info.Kinds[k].chance)) sum += info.Kinds[k].chance;
    // With chances 10, 30 and 60 the sum is 100; a draw of 35 passes over kind 0 (running sum 10)
    // and stops at kind 1 (running sum 40).
    const double r = RandomFloat(0.0, sum);
    double running = 0.0;
    int last = 0;
    for (int k = 0; k < count; ++k) {
        if (!UsableChance(info.Kinds[k].chance)) continue;
        running += info.Kinds[k].chance;
        last = k;
        if (running >= r) return k;
    }
    return last;
}

int DrawableKinds(const CM3LevelInfo& info) {
    const int count = KindsIn(info);
    int n = 0;
    for (int k = 0; k < count; ++k)
        if (UsableChance(info.Kinds[k].chance)) ++n;
    return n;
}

}  // namespace

int CM3::RandomColourForColumn(int column) {
    // A column outside the grid has no memory; it just draws.
    if (column < 0 || column >= M3_COLS) return DrawColour(LevelInfo);
    M3ColumnColour& memory = ColumnColourHistory[column];
    // With fewer than two drawable kinds no redraw can give another colour.
    int redraws = DrawableKinds(LevelInfo) < 2 ? 0 : kMaxColourRedraws;
    // Count is the length of the column's current run of Colour. After 3, 3 another 3 is thrown
    // back, and a following 5 is taken and starts a new run with Count 1. After 16 redraws the
    // seventeenth draw is accepted even when it repeats, so the loop ends.
    for (;;) {
        const int colour = DrawColour(LevelInfo);
        if (colour != memory.Colour) {
            memory.Colour = colour;
            memory.Count = 1;
            return colour;
        }
        if (memory.Count < 2 || redraws-- <= 0) {
            ++memory.Count;
            return colour;
        }
    }
}

CM3StandartItem::CM3StandartItem()
    : Colour(-1), DyingSpin(0.0), SpinSpeed(0.0), FlyGravity(0.0), FlyMaxFallSpeed(0.0), FadeDuration(0.0),
      FadeStart(0.0), FlyVX(0.0), FlyVY(0.0), DyingTime(0.0), EntryFlight(0), EntryProgress(0.0),
      EntryPath(nullptr), EntrySpin(0.0), ExitFlight(0), ExitProgress(0.0), ExitPath(nullptr), ExitSpin(0.0),
      Shake(0), ShakeTime(0.0), ShakeSpeedX(0.0), ShakeSpeedY(0.0), KeyBlocked(0), DrawX(0.0), DrawY(0.0),
      DrawAngle(0.0), DrawAlpha(0.0), DrawScale(0.0), GlowAlpha(0.0), DrawMatrix(),
      HalfSize(0), JitterX(0.0), JitterY(0.0), JitterTime(0.0), MorphActive(0), MorphFrom(nullptr),
      IsMorphSource(0), StarTarget(0), StarGlowPhase(0.0) {
    Type = M3_ITEM_STANDART;
}

CM3StandartItem::~CM3StandartItem() {
    // The piece owns its paths and its fade source, so a pointer handed to another piece must be
    // nulled in this one first.
    delete EntryPath;
    delete ExitPath;
    delete MorphFrom;
}

// Takes ownership of from: it is either deleted here or kept as the new piece's MorphFrom, so the
// caller must not delete it or go on using it as its own.
CM3StandartItem* CM3StandartItem::Create(int colour, CM3Item* from, bool keepFrom) {
    CM3StandartItem* piece = new CM3StandartItem();
    piece->Colour = colour;
    if (!from) return piece;
    piece->X = from->X;
    piece->Y = from->Y;
    piece->Col = from->Col;
    piece->Row = from->Row;
    piece->Chained = from->Chained;
    CM3StandartItem* old = from->Type == M3_ITEM_STANDART ? static_cast<CM3StandartItem*>(from) : nullptr;
    if (old) {
        // The flight is moved, not shared: old must end with a null EntryPath, or its destructor
        // would delete the path the new piece is following.
        piece->EntryFlight = old->EntryFlight;
        piece->EntryProgress = old->EntryProgress;
        piece->EntryPath = old->EntryPath;
        piece->EntrySpin = old->EntrySpin;
        old->EntryFlight = 0;
        old->EntryProgress = 0.0;
        old->EntryPath = nullptr;
        old->EntrySpin = 0.0;
    }
    // Only a standard piece can be faded over; anything else is simply replaced.
    if (keepFrom && old) {
        piece->MorphActive = 1;
        if (!old->MorphFrom) {
            piece->MorphFrom = old;
            old->IsMorphSource = 1;
        } else {
            // When old is itself fading over a source, the new piece takes that source over and
            // old is dropped, so sources never chain. MorphFrom is cleared before the deletion so
            // that the source survives it.
            piece->MorphFrom = old->MorphFrom;
            old->MorphFrom = nullptr;
            old->MorphActive = 0;
            CM3::DeleteItem(old);
        }
    } else {
        CM3::DeleteItem(from);
    }
    return piece;
}

bool CM3StandartItem::IsArrow() const {
    if (!g_pM3 || Colour < 0 || Colour >= g_pM3->LevelInfo.KindCount || Colour >= CM3LevelInfo::kMaxKinds)
        return false;
    return g_pM3->LevelInfo.Kinds[Colour].Arrow;
}

bool CM3StandartItem::IsArrowName(const char* name) { return name && std::strcmp(name, "fig_arrow") == 0; }

CSprite* CM3StandartItem::Picture() const {
    if (!g_pM3 || Colour < 0 || Colour >= CM3Resources::kMaxKinds) return nullptr;
    return g_pM3->Resources.KindPictures[Colour];
}

void CM3StandartItem::StartWobble() {
    Shake = 1;
    ShakeTime = 1.0;
    // ShakeTime is both the time left and, in ComputeDrawState, the size of the swing, so the
    // shake dies away as it runs out; each axis gets its own random speed.
    ShakeSpeedX = RandomFloat(50.0, 70.0);
    ShakeSpeedY = RandomFloat(50.0, 70.0);
}

bool CM3StandartItem::IsOnFlightPath() const { return EntryFlight || ExitFlight; }

bool CM3StandartItem::FollowPath(CFlightPath*& path, double dt, double* x, double* y, double* progress) {
    // No path counts as arrived: progress becomes 1 while x and y stay as they were.
    if (!path) {
        *progress = 1.0;
        return true;
    }
    path->UpdateBraking(dt);
    if (path->arrived) {
        *x = path->currentX;
        *y = path->currentY;
        *progress = 1.0;
        delete path;
        path = nullptr;
        return true;
    }
    *x = path->currentX;
    *y = path->currentY;
    *progress = path->length > 0.0 ? path->distance / path->length : 1.0;
    return false;
}

void CM3StandartItem::Update(double dt) {
    if (StarTarget) StarGlowPhase += 16.0 * dt;
    CM3Cell* cell = g_pM3 ? g_pM3->GetCell(Col, Row) : nullptr;
    if (cell) {
        // While the cell has a bonus glow the piece jitters and its fall stands still; DyingTime
        // advances only once the glow is gone.
        if (cell->BonusGlow > 0.0) {
            JitterTime += dt;
            if (JitterTime > 0.02) {
                JitterTime -= 0.02;
                const double i = cell->BonusGlow;
                JitterX = RandomFloat(-2.0 * i, 2.0 * i);
                JitterY = RandomFloat(-2.0 * i, 2.0 * i);
            }
        } else if (Dying) {
            DyingTime += dt;
            DyingSpin += SpinSpeed * dt;
            if (DyingSpin >= kTwoPi)
                DyingSpin -= kTwoPi;
            else if (DyingSpin <= -kTwoPi)
                DyingSpin += kTwoPi;
            X += FlyVX * dt;
            Y += FlyVY * dt;
            FlyVY = std::min(FlyVY + FlyGravity * dt, FlyMaxFallSpeed);
            if (DyingTime >= FadeStart + FadeDuration) Finished = 1;
        }
    }
    if (EntryFlight) {
        if (g_pM3) g_pM3->ItemsAppearing = true;
        if (FollowPath(EntryPath, dt, &X, &Y, &EntryProgress)) {
            EntryFlight = 0;
            PlaceAtCell();
            Wobble = 1;
        }
    }
    // The arrival result is ignored and ExitFlight stays set, so ExitProgress remains 1 and the
    // exit fade keeps the alpha at 0 after the path is deleted.
    if (ExitFlight && ExitPath) FollowPath(ExitPath, dt, &X, &Y, &ExitProgress);
    CM3Item::Update(dt);
    if (Shake) {
        ShakeTime -= dt;
        if (ShakeTime <= 0.0) Shake = 0;
    }
    // The fade source is needed only while the reshuffle runs; the first update after it frees the
    // source and ends the morph.
    if (MorphFrom && !(g_pM3 && g_pM3->ShuffleRunning)) {
        delete MorphFrom;
        MorphFrom = nullptr;
        MorphActive = 0;
    }
}

// The order matters: the exit fade and the sparkle replace the alpha worked out before them, while
// the toggle space, fog, dying and shuffle fades change the value that is there.
void CM3StandartItem::ComputeDrawState() {
    double alpha = 1.0, angle = 0.0, scale = 1.0, glow = 0.0, jx = 0.0, jy = 0.0;
    const CM3Cell* cell = g_pM3 ? g_pM3->GetCell(Col, Row) : nullptr;
    const double cellW = g_pM3 ? g_pM3->CellW : 0.0;
    const double cellH = g_pM3 ? g_pM3->CellH : 0.0;
    if (EntryFlight) {
        alpha = EntryProgress;
        // Squaring the turn makes the piece spin more slowly as it lands: with EntrySpin 2 the
        // angle is 4 at progress 0, 1 at 0.5 and 0 on arrival.
        const double a = (1.0 - EntryProgress) * EntrySpin;
        angle = a * a;
    }
    if (g_pM3 && g_pM3->HudState != 0) alpha *= g_pM3->HudFade;
    if (ExitFlight) {
        alpha = (1.0 - ExitProgress) * M3HudAlpha();
        const double a = ExitSpin * ExitProgress;
        angle = a * a;
    }
    if (!Removing && !Falling && cell) {
        if (cell->IsToggleSpace) alpha *= 0.7;
        if (cell->Attr[CM3Cell::A_BlackFog] && cell->BlackFogStrength == 0) alpha -= 0.5 * cell->BlackFogAlpha;
    }
    double w = 0.0, h = 0.0;
    if (const CSprite* picture = Picture()) picture->GetSize(&w, &h);
    HalfSize = w > 1.5 * cellW;
    // X and Y are the cell's corner, so half the excess size is taken off to centre the picture:
    // one 108 wide on a 54 wide cell moves 27 to the left.
    double ox = (w - cellW) / 2.0, oy = (h - cellH) / 2.0;
    if (Sparkle) {
        alpha = std::min(SparkleTime, 1.0) * M3HudAlpha();
        // The swell starts at 1.3 and is back to normal size at 0.9 s; the alpha is full at 1 s.
        scale = std::max(1.3 - SparkleTime / 3.0, 1.0);
    }
    if (Shake && !Falling && !Dying && !Removing) {
        ox += 2.0 * ShakeTime * std::sin(ShakeSpeedX * ShakeTime);
        oy += 2.0 * ShakeTime * std::sin(ShakeSpeedY * ShakeTime);
    }
    if (Dying) {
        if (DyingTime < 0.1) {
            // The flash starts at 0.5 and falls to 0 at 0.1 s; at 0.05 s u is 0.75 and glow is
            // 0.375.
            const double u = 5.0 * DyingTime + 0.5;
            glow = 2.0 * u * (1.0 - u);
        }
        scale = 1.1;
        if (DyingTime > FadeStart && FadeDuration > 0.0) alpha *= 1.0 - (DyingTime - FadeStart) / FadeDuration;
        angle = DyingSpin;
    } else if (Removing) {
        scale += 0.1 * RemoveProgress;
        // At RemoveProgress 1 this gives glow 0.5 and scale 1.1, the very values a dying piece
        // starts from, so the switch does not jump.
        const double v = RemoveProgress / 2.0;
        glow = 2.0 * v * (1.0 - v);
        if (cell && cell->BonusGlow > 0.0) {
            glow = cell->BonusGlow;
            scale += 0.1 * cell->BonusGlow;
            jx = JitterX;
            jy = JitterY;
        }
    }
    if (g_pM3 && g_pM3->ShuffleRunning) {
        const double p = std::min(std::max(g_pM3->ShuffleTime, 0.0), 1.0);
        if (IsMorphSource)
            alpha *= 1.0 - p;
        else if (MorphActive)
            alpha *= p;
    }
    DrawAlpha = alpha;
    GlowAlpha = glow;
    DrawAngle = angle;
    DrawScale = scale;
    DrawX = X - ox + jx;
    DrawY = Y - oy + jy;
    // Scale and turn about the picture's centre, then put its top-left corner at (DrawX, DrawY).
    matrix3f toCentre, scaling, rotation, back;
    matrix3f::Translation(&toCentre, static_cast<float>(-w / 2.0), static_cast<float>(-h / 2.0));
    matrix3f::Scale(&scaling, static_cast<float>(scale), static_cast<float>(scale));
    matrix3f::Rotation(&rotation, static_cast<float>(angle));
    matrix3f::Translation(&back, static_cast<float>(DrawX + w / 2.0), static_cast<float>(DrawY + h / 2.0));
    DrawMatrix = back * rotation * scaling * toCentre;
    // DrawMatrix is not halved here; Draw adds the half size itself, so using DrawScale there as
    // well would shrink the picture twice.
    if (HalfSize) DrawScale /= 2.0;
}

void CM3StandartItem::Render(int layer) {
    if (layer != M3_LAYER_ITEM_UNDER && layer != M3_LAYER_DYING) return;
    if (Finished) return;
    ComputeDrawState();
    Draw();
}

void CM3StandartItem::Draw() {
    CSprite* picture = Picture();
    matrix3f m = DrawMatrix;
    if (HalfSize && picture) {
        double w, h;
        picture->GetSize(&w, &h);
        matrix3f toCentre, half, back;
        matrix3f::Translation(&toCentre, static_cast<float>(-w / 2.0), static_cast<float>(-h / 2.0));
        matrix3f::Scale(&half, 0.5f, 0.5f);
        matrix3f::Translation(&back, static_cast<float>(w / 2.0), static_cast<float>(h / 2.0));
        m = DrawMatrix * (back * half * toCentre);
    }
    if (SparkleFx) SparkleFx->Render(M3HudAlpha());
    if (!picture) return;
    const double alpha = std::min(std::max(DrawAlpha, 0.0), 1.0);
    picture->RenderTransformed(m, alpha);
    double g = GlowAlpha;
    if (StarTarget) {
        const double pulse = g_pM3 && g_pM3->LevelWon ? 0.0 : 0.5 + 0.5 * std::sin(StarGlowPhase);
        g = std::max(g, pulse);
    }
    if (g > 0.0) picture->RenderTransformed(m, std::min(alpha * g, 1.0), true);
}

void CM3StandartItem::RenderUnder(int layer) {
    if (!g_pM3 || !g_pM3->ShuffleRunning) return;
    if (layer != M3_LAYER_ITEM_UNDER && layer != M3_LAYER_ITEM_UNDER + 1 && layer != M3_LAYER_DYING) return;
    if (Finished || !MorphActive || !MorphFrom) return;
    MorphFrom->Render(layer);
}

void CM3StandartItem::Kill() {
    KillIntoDyingList();
    DyingSpin = 0.0;
    SpinSpeed = RandomFloat(1.0, 5.0);
    FlyGravity = RandomFloat(600.0, 1800.0);
    FlyMaxFallSpeed = RandomFloat(400.0, 1200.0);
    FadeDuration = RandomFloat(0.3, 0.4);
    FadeStart = RandomFloat(0.1, 0.2);
    // An angle of 62 to 75 degrees throws the piece steeply up; at speed 200 and 70 degrees FlyVX
    // is about 68 and FlyVY about -188, negative because Y grows downwards.
    const double a = RandomFloat(62.0, 75.0) * kPi / 180.0;
    const double s = RandomFloat(150.0, 350.0);
    FlyVX = s * std::cos(a);
    FlyVY = -s * std::sin(a);
    if (RandomInt(0, 1) == 1) FlyVX = -FlyVX;
}
