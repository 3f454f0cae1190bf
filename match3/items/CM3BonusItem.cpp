#include "match3/items/CM3BonusItem.h"

#include "app/CProfiles.h"
#include "engine/GameRand.h"
#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CLightningFX.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/effects/Math2D.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/items/CM3StandartItem.h"
#include "match3/items/M3ItemFade.h"

#include <algorithm>
#include <cmath>

namespace {

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

float RandomFloat(float lo, float hi) { return g_pPyx ? g_pPyx->Random_Float(lo, hi) : lo; }

// The screen centre of a cell.
void CellCentre(int col, int row, double* x, double* y) {
    CM3Item::CellPosition(col, row, x, y);
    if (g_pM3) {
        *x += g_pM3->CellW / 2;
        *y += g_pM3->CellH / 2;
    }
}

}  // namespace

CM3BonusItem::CM3BonusItem()
    : Kind(0), Activated(0), ClickedOnce(0), Pending(0), ShakeX(0.0), ShakeY(0.0), ShakeTime(0.0),
      StartFade(1), StartFadeTime(0.0), Appearing(0), AppearTime(0.0), AppearFx(nullptr),
      AppearBeams(nullptr), Sliding(0), SlideTime(0.0), SlideDuration(0.0), FuseArmed(0), FuseTime(0.0),
      IdlePhase(g_pPyx ? g_pPyx->Random_Float(0.0f, 100.0f) : 0.0), PartnerColour(-1), PartnerCol(0),
      PartnerRow(0), StrikesStarted(0), StrikeInterval(0.0), Lightnings{}, StrikeTimer(0.0), StrikeCount(0),
      NextStrike(0), FlickerTimer(0.0), FlickerValue(0.0), Fade(0.0) {
    Type = M3_ITEM_BONUS;
}

CM3BonusItem::~CM3BonusItem() {
    for (CLightningFX* l : Lightnings) delete l;
    delete AppearFx;
    delete AppearBeams;
    // A dynamite deleted on its way leaves no cell of its path held.
    if (Sliding) SetSlideBusy(false);
}

void CM3BonusItem::SetKind(int kind, bool madeInPlay) {
    Kind = kind >= M3_BONUS_DYNAMITE && kind <= M3_BONUS_STATICBOMB ? kind : 0;
    if (Kind == M3_BONUS_STAR) Fade = 1.0;
    if (madeInPlay) StartFade = 0;
}

bool CM3BonusItem::Activate(bool deferred, bool delayed) {
    if (Kind == M3_BONUS_STAR && PartnerColour == -1) return false;
    if (deferred) {
        Pending = 1;
        return false;
    }
    if (Activated) return false;
    Fire(delayed);
    return true;
}

void CM3BonusItem::Fire(bool delayed) {
    CM3* board = g_pM3;
    if (board) {
        ++board->BonusesUsed;
        switch (Kind) {
            case M3_BONUS_ROCKET: board->PlaySound(M3_SND_ROCKET_START); break;
            case M3_BONUS_STAR: board->PlaySound(M3_SND_BONUS_M6); break;
            case M3_BONUS_DYNABOX: board->PlaySound(M3_SND_BONUS_M7); break;
            case M3_BONUS_DICE: board->PlaySound(M3_SND_BONUS_SHUFFLE); break;
            default: break;  // the dynamite and the static bomb sound when they blast
        }
        board->ClearSelection();
        board->LastSwap[0].Set = false;
        board->LastSwap[1].Set = false;
    }
    if (g_pProfiles) g_pProfiles->IncTotalBonusUsed();
    Activated = 1;
    ClickedOnce = 0;
    switch (Kind) {
        case M3_BONUS_DYNAMITE:
            FuseArmed = 1;
            FuseTime = 0.2;
            break;
        case M3_BONUS_ROCKET:
            SelectTargets(M3_BONUS_ROCKET);
            Blast(2, delayed);
            break;
        case M3_BONUS_STAR:
            SelectTargets(M3_BONUS_STAR);
            break;
        case M3_BONUS_DYNABOX:
            SelectTargets(M3_BONUS_DYNABOX);
            Blast(2, delayed);
            break;
        case M3_BONUS_DICE:
            if (board) board->ShuffleRequested = true;
            break;
        case M3_BONUS_STATICBOMB:
            if (delayed) {
                FuseArmed = 1;
                FuseTime = 0.0;
            } else {
                Blast(2, false);
                if (board) board->PlaySound(M3_SND_BONUS_STAR);
            }
            break;
        default:
            break;  // a bonus of no kind does nothing
    }
}

void CM3BonusItem::SwappedWith(const CM3Item* partner) {
    if (partner && partner->Type == M3_ITEM_STANDART) {
        PartnerColour = static_cast<const CM3StandartItem*>(partner)->GetColour();
        PartnerCol = partner->Col;
        PartnerRow = partner->Row;
    }
    Activate(true, false);
}

// ---- the star's strikes ---------------------------------------------------------------------

double CM3BonusItem::StrikeIntervalFor(int n) {
    if (n <= 0) return 0.1;
    return std::min(5.0, std::max(1.5, 1.3 + 0.2 * n)) / n;
}

void CM3BonusItem::StartStrikes(bool shuffle) {
    StrikesStarted = 1;
    if (shuffle && Targets.size() > 1) {
        for (size_t i = 1; i < Targets.size(); ++i) {
            const size_t j = (size_t)(GameRand() % (int)(i + 1));
            std::swap(Targets[i], Targets[j]);
        }
    }
    StrikeInterval = StrikeIntervalFor((int)Targets.size());
}

void CM3BonusItem::StrikeNext(double dt) {
    CM3* board = g_pM3;
    const std::pair<int, int> target = Targets[(size_t)NextStrike];
    CM3Cell* cell = board ? board->GetCell(target.first, target.second) : nullptr;
    if (cell) {
        const M3ToggleGroupRes& group = board->Resources.Toggle[0];
        double x0, y0, x1, y1;
        CellCentre(Col, Row, &x0, &y0);
        CellCentre(target.first, target.second, &x1, &y1);
        delete Lightnings[0];
        Lightnings[0] = new CLightningFX();
        if (group.Lightning) Lightnings[0]->params = *group.Lightning;
        Lightnings[0]->Start(x0, y0, x1, y1, 0.0);
        board->PlaySound(M3_SND_LOCKED_AREA_CLEAR);
        cell->ToggleSpaceAlpha -= 0.01;
        delete cell->StrikeSystem;
        cell->StrikeSystem = CM3Cell::StartSystem(group.Particles, x1, y1);
        if (CM3Item::GetType(cell->Item) == M3_ITEM_STANDART) {
            if (cell->HasIce) cell->IceHit = true;
            cell->Item->Removing = 'S';
            cell->Busy[1] = true;
            g_M3HitMask.Clear();
            g_M3HitMask.Cells[M3CellIndex(target.first, target.second)] = 1;
            board->RunStarStrikeHandlers(g_M3HitMask);
            board->IdleTime = 0.0;
        }
    }
    ++NextStrike;
    StrikeTimer += dt;
}

void CM3BonusItem::UpdateStrikes(double dt) {
    CM3* board = g_pM3;
    // A star that has gone (the level ended under it) strikes no more.
    if (StrikeTimer == 0.0 && NextStrike < StrikeCount && NextStrike < (int)Targets.size() && !Removing && !Dying) {
        StrikeNext(dt);
    } else {
        StrikeTimer += dt;
        if (StrikeTimer > StrikeInterval) {
            StrikeTimer = 0.0;
            if (NextStrike >= StrikeCount || (board && board->EndReached)) {
                if (!Removing) Removing = 'S';
                for (const std::pair<int, int>& t : Targets)
                    if (CM3Cell* cell = board ? board->GetCell(t.first, t.second) : nullptr) cell->Busy[1] = false;
            }
        }
    }
    for (CLightningFX* l : Lightnings)
        if (l) l->Update(dt);
    FlickerTimer += dt;
    if (FlickerTimer >= 0.04) {
        FlickerTimer = 0.0;
        FlickerValue = RandomFloat(0.0f, 1.0f);
    }
}

// ---- the dynamite's slide -------------------------------------------------------------------

namespace {

// Calls fn for every cell from (c0, r0) to (c1, r1) along their row or column.
template <class Fn>
void ForPathCells(int c0, int r0, int c1, int r1, Fn fn) {
    const int dc = c1 > c0 ? 1 : (c1 < c0 ? -1 : 0), dr = r1 > r0 ? 1 : (r1 < r0 ? -1 : 0);
    for (int c = c0, r = r0;; c += dc, r += dr) {
        if (CM3Cell* cell = g_pM3 ? g_pM3->GetCell(c, r) : nullptr) fn(cell);
        if ((c == c1 && r == r1) || (dc == 0 && dr == 0)) break;
    }
}

}  // namespace

void CM3BonusItem::SetSlideBusy(bool on) const {
    ForPathCells(Col, Row, TargetCol, TargetRow, [on](CM3Cell* cell) {
        cell->Busy[3] = on;
        if (!on) cell->Busy[1] = false;
    });
}

bool CM3BonusItem::SlidePathBlocked() const {
    bool blocked = false;
    ForPathCells(Col, Row, TargetCol, TargetRow, [&blocked](CM3Cell* cell) {
        if (cell->Busy[1] && cell->HitEffect) blocked = true;
    });
    return blocked;
}

void CM3BonusItem::UpdateSlide(double dt) {
    CM3* board = g_pM3;
    const bool blocked = SlidePathBlocked();
    if (SlideTime == 0.0) {
        if (blocked) return;
        if (board) board->PlaySound(M3_SND_KEY_MOVING);
        SlideTime += dt;
    } else if (!blocked) {
        SlideTime += dt;
    }
    double x0, y0, x1, y1;
    CellPosition(Col, Row, &x0, &y0);
    CellPosition(TargetCol, TargetRow, &x1, &y1);
    if (SlideTime <= SlideDuration) {
        const double t = SlideDuration > 0.0 ? SlideTime / SlideDuration : 1.0;
        const double e = t < 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
        X = x0 + (x1 - x0) * e;
        Y = y0 + (y1 - y0) * e;
        return;
    }
    ForPathCells(Col, Row, TargetCol, TargetRow, [](CM3Cell* cell) { cell->Busy[3] = false; });
    Sliding = 0;
    CM3Cell* from = board ? board->GetCell(Col, Row) : nullptr;
    CM3Cell* to = board ? board->GetCell(TargetCol, TargetRow) : nullptr;
    if (!to || to == from) return;
    // A dynamite hit while it slid has left its cell for the dying list: it must not take the
    // target cell, which would keep pointing at it once the board frees it.
    if (Dying || !from || from->Item != this) return;
    if (to->Item && to->Item != this) CM3::DeleteItem(to->Item);
    to->Item = this;
    if (from && from->Item == this) from->Item = nullptr;
    Col = TargetCol;
    Row = TargetRow;
    X = x1;
    Y = y1;
}

// ---- update ---------------------------------------------------------------------------------

void CM3BonusItem::Update(double dt) {
    CM3* board = g_pM3;
    if (StrikesStarted) UpdateStrikes(dt);
    if (FuseArmed) {
        FuseTime += dt;
        if (FuseTime > 0.3) {
            FuseArmed = 0;
            FuseTime = 0.0;
            Blast(Kind == M3_BONUS_DYNAMITE ? 1 : 2, false);
            if (board) board->PlaySound(M3_SND_BONUS_STAR);
        }
    }
    if (board && board->IsCellSwappable(Col, Row)) IdlePhase += dt;
    if (Falling) ClickedOnce = 0;
    if (ClickedOnce) {
        ShakeTime += dt;
        if (ShakeTime > 0.1) {
            ShakeX = RandomFloat(-2.0f, 2.0f);
            ShakeY = RandomFloat(-2.0f, 2.0f);
        }
    } else {
        ShakeX = ShakeY = ShakeTime = 0.0;
    }
    if (Dying) {
        Fade -= 3.0 * dt;
        if (Fade <= 0.0) {
            Fade = 0.0;
            Finished = 1;
        }
    }
    if (StartFade) {
        StartFadeTime += dt;
        if (StartFadeTime > 1.0) StartFade = 0;
    }
    const CM3Cell* cell = board ? board->GetCell(Col, Row) : nullptr;
    if (Appearing && !(cell && cell->Busy[1])) {
        AppearTime += dt;
        UpdateOwnedEffect(AppearFx, dt);
        UpdateOwnedEffect(AppearBeams, dt);
        if (AppearTime > 0.5 && !AppearFx && !AppearBeams) {
            Appearing = 0;
            if (board) board->OnBonusAppeared(X, Y, Kind);
        }
    }
    if (Sliding) UpdateSlide(dt);
    else CM3Item::Update(dt);
}

// ---- drawing --------------------------------------------------------------------------------

double CM3BonusItem::Opacity() const {
    double a = 1.0;
    if (StartFade) a = Clamp01((StartFadeTime - 0.3) / 0.7);
    if (!g_pM3) return a;
    if (g_pM3->HudState != 0) a *= g_pM3->HudFade;
    if (g_pM3->ExitRunning) a = Clamp01((1.0 - g_pM3->ExitTime - 0.3) / 0.7) * M3HudAlpha();
    if (Appearing) a = Clamp01(2.0 * AppearTime) * M3HudAlpha();
    return a;
}

void CM3BonusItem::Render(int layer) {
    CM3* board = g_pM3;
    if (!board || (layer != 16 && layer != M3_LAYER_DYING)) return;
    if (SparkleFx) SparkleFx->Render(M3HudAlpha());
    const double a = Opacity();
    const double cw = board->CellW, ch = board->CellH;
    double cx, cy;
    CellCentre(Col, Row, &cx, &cy);
    if (Appearing && AppearBeams) {
        AppearBeams->x = (float)cx;
        AppearBeams->y = (float)cy;
        AppearBeams->Render(M3HudAlpha());
    }
    const CSprite* picture = Kind >= 1 && Kind <= 6 ? board->Resources.BonusPictures[Kind - 1] : nullptr;
    if (picture && Kind != M3_BONUS_DICE && (!Dying || Kind == M3_BONUS_STAR)) {
        double w, h;
        picture->GetSize(&w, &h);
        const double s = 1.0 - std::sin(5.0 * IdlePhase) * 0.015625;
        double tilt = std::sin((Kind == M3_BONUS_STAR ? 5.0 : 10.0) * IdlePhase) / 80.0;
        if (Kind == M3_BONUS_ROCKET) tilt -= 0.20943951606750488;
        const double scale = 0.5 * s;
        if (Kind != M3_BONUS_STAR) {
            const double o = (w * 0.5 - cw) * s * 0.5;
            picture->Render(X - o + ShakeX, Y - o + ShakeY, a, scale, tilt);
        } else {
            // The star turns about a point above its middle, where its arms meet.
            matrix3f size, turn, place;
            matrix3f::Scale(&size, (float)scale, (float)scale);
            matrix3f::RotationAround(&turn, (float)tilt, (float)(w * scale * 0.5), (float)(h * scale * 0.35));
            matrix3f::Translation(&place, (float)(X - ShakeX - 19), (float)(Y - ShakeY - 19));
            const matrix3f m = place * (turn * size);
            picture->RenderTransformed(m, Fade * a);
            if (!StrikesStarted) picture->RenderTransformed(m, (std::sin(3.0 * IdlePhase) * 0.1 + 0.1) * Fade * a, true);
        }
    } else if (picture && Kind == M3_BONUS_DICE && !Dying && !Removing) {
        double w, h;
        picture->GetSize(&w, &h);
        double alpha = a, angle = 0.0;
        if (board->ShuffleRunning) {
            angle = board->ShuffleAnim;
            alpha *= Clamp01((1.0 - board->ShuffleTime) * 3.0);
        }
        picture->Render(X - (w - cw) / 2.0 + ShakeX, Y - (h - ch) / 2.0 + ShakeY, alpha, 1.0, angle);
    }
    if (Appearing && AppearFx) {
        AppearFx->MoveTo((float)cx, (float)cy, true);
        AppearFx->Render(M3HudAlpha());
    }
}

void CM3BonusItem::RenderLightnings() {
    if (!StrikesStarted) return;
    for (CLightningFX* l : Lightnings)
        if (l) l->Render(M3HudAlpha());
}

void CM3BonusItem::Kill() { KillIntoDyingList(); }
