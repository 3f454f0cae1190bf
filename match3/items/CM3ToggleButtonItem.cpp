/*
 * Runs a toggle button that strikes its target cells with lightning and then removes itself.
 * Activate shuffles Targets and sets the pace, Update calls Strike for one target per interval,
 * and Strike replaces the bolt in the first slot and the particle system of the struck cell.
 * Targets and TargetCount must be set before Activate, and TargetCount must not exceed the size of
 * Targets, because Update indexes by it. The button also keeps marking the neighbours that no wall
 * cuts off with its group.
 */
#include "match3/items/CM3ToggleButtonItem.h"

#include "engine/GameRand.h"
#include "engine/pyx.h"
#include "framework/Globals.h"
#include "framework/effects/CLightningFX.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/items/M3ItemFade.h"

#include <algorithm>
#include <cmath>

namespace {

double Clamp01(double v) { return std::min(std::max(v, 0.0), 1.0); }
const double kPi = 3.14159265358979323846;

}  // namespace

CM3ToggleButtonItem::CM3ToggleButtonItem()
    : Appearing(1), AppearTime(0.0), Group(0), Phase(0.0), Started(0), Interval(0.0), Lightnings{},
      StrikeTimer(0.0), TargetCount(0), NextTarget(0), GlowTimer(0.0), Glow(0.0), Fade(1.0) {
    Type = M3_ITEM_TOGGLEBUTTON;
}

CM3ToggleButtonItem::~CM3ToggleButtonItem() {
    for (CLightningFX* l : Lightnings) delete l;
}

double CM3ToggleButtonItem::IntervalFor(int n) {
    if (n <= 0) return 0.1;
    // The whole run is held to between 1.5 and 5 s: 1 target gives 1.5 s, 10 give 3.3 / 10 = 0.33
    // s and 20 give 5 / 20 = 0.25 s.
    return std::min(std::max(1.3 + 0.2 * n, 1.5), 5.0) / n;
}

void CM3ToggleButtonItem::Activate() {
    Started = 1;
    // Each entry swaps with a random one at or before it, which shuffles the list in place.
    for (size_t i = 1; i < Targets.size(); ++i) std::swap(Targets[i], Targets[GameRand() % (i + 1)]);
    Interval = IntervalFor(TargetCount);
}

void CM3ToggleButtonItem::Strike(const M3CellPos& target) {
    CM3Cell* cell = g_pM3->GetCell(target.Col, target.Row);
    double x, y;
    g_pM3->CellToScreen(target.Col, target.Row, &x, &y);
    x += g_pM3->CellW / 2;
    y += g_pM3->CellH / 2;
    const M3ToggleGroupRes* res = HasKnownGroup() ? &g_pM3->Resources.Toggle[Group - 1] : nullptr;
    delete Lightnings[0];
    Lightnings[0] = new CLightningFX();
    if (res && res->Lightning) Lightnings[0]->params = *res->Lightning;
    Lightnings[0]->Start(X + g_pM3->CellW / 2, Y + g_pM3->CellH / 2, x, y, 0.0);
    g_pM3->PlaySound(M3_SND_LOCKED_AREA_CLEAR);
    if (cell) {
        cell->ToggleSpaceAlpha -= 0.01;
        delete cell->StrikeSystem;
        cell->StrikeSystem = CM3Cell::StartSystem(res ? res->Particles : nullptr, x, y);
    }
}

void CM3ToggleButtonItem::Update(double dt) {
    if (!g_pM3) return;
    if (Started) {
        if (StrikeTimer == 0.0 && NextTarget < TargetCount) {
            Strike(Targets[NextTarget]);
            // StrikeTimer at exactly 0 means a strike is due; adding dt moves it off 0, and only
            // the reset after a full interval allows the next strike. With no targets the else
            // branch runs from the start and marks the button for removal after 0.1 s.
            StrikeTimer += dt;
            ++NextTarget;
        } else {
            StrikeTimer += dt;
            if (StrikeTimer > Interval) {
                StrikeTimer = 0.0;
                if (NextTarget == TargetCount) Removing = 1;
            }
        }
        for (CLightningFX* l : Lightnings)
            if (l) l->Update(dt);
        GlowTimer += dt;
        if (GlowTimer > 0.04) {
            GlowTimer -= 0.04;
            Glow = g_pPyx ? g_pPyx->Random_Float(0.0f, 1.0f) : 0.0;
        }
    }
    if (Dying) {
        Fade -= 3.0 * dt;
        if (Fade <= 0.0) {
            Fade = 0.0;
            Finished = 1;
        }
    }
    if (Appearing) {
        AppearTime += dt;
        if (AppearTime > 1.0) Appearing = 0;
    }
    static const int kMarks[4][2] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};
    const CM3Cell* own = g_pM3->GetCell(Col, Row);
    for (const auto& d : kMarks) {
        CM3Cell* n = HasKnownGroup() ? g_pM3->GetCell(Col + d[0], Row + d[1]) : nullptr;
        if (!n || CM3::WallBetween(own, d[0], d[1])) continue;
        // The mark is set back to full on each update, whether or not the button has been started.
        n->StrikeValue = 1.0;
        n->StrikeGroup = Group - 1;
    }
    Phase += dt;
}

void CM3ToggleButtonItem::Render(int layer) {
    if ((layer != 22 && layer != M3_LAYER_DYING) || !HasKnownGroup() || !g_pM3) return;
    double a = Appearing ? Clamp01((AppearTime - 0.5) * 2.0) : 1.0;
    if (g_pM3->HudState != 0) a *= g_pM3->HudFade;
    if (g_pM3->ExitRunning) a = Clamp01((1.0 - g_pM3->ExitTime - 0.5) * 2.0) * M3HudAlpha();
    const CM3Resources& res = g_pM3->Resources;
    CSprite* p = res.Toggle[Group - 1].Button;
    double ox = 0.0, oy = 0.0;
    if (p) {
        double w, h;
        p->GetSize(&w, &h);
        ox = (w - g_pM3->CellW) * 0.5;
        oy = (h - g_pM3->CellH) * 0.5;
        p->Render(X - ox + 1, Y - oy + 2, Fade * a, 1.0, 0.0);
        if (Started) p->Render(X - ox + 1, Y - oy + 2, Fade * a * Glow, 1.0, 0.0, true);
    }
    if (res.BlendGem) {
        // At equal Phase the two groups pulse half a turn apart, so one button is bright while the
        // other is dim.
        const double s = std::sin((Group - 1) * kPi + 6.0 * Phase);
        res.BlendGem->Render(X - ox, Y - oy, (0.3 * s + 0.35) * 0.35 * Fade * M3HudAlpha(), 1.0, 0.0, true);
    }
}

void CM3ToggleButtonItem::RenderLightnings() {
    if (!Started) return;
    for (CLightningFX* l : Lightnings)
        if (l) l->Render(M3HudAlpha());
}

void CM3ToggleButtonItem::Kill() { KillIntoDyingList(); }
