#include "match3/items/CM3BombItem.h"

#include "framework/Globals.h"
#include "framework/effects/CFlyer.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/CM3ButtonItem.h"
#include "match3/items/M3ItemFade.h"

namespace {

const double kHalfPi = 1.5707963267948966;

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Trail colours of the flights, by bomb colour.
const uint32_t kFlightTrail[2] = {0xFFE341, 0x00FF00};

}  // namespace

double M3BombOpacity(uint8_t appearing, double appearTime) {
    double a = appearing ? Clamp01((appearTime - 0.3) / 0.7) : 1.0;
    if (!g_pM3) return a;
    if (g_pM3->HudState != 0) a *= g_pM3->HudFade;
    if (g_pM3->ExitRunning) a = Clamp01((1.0 - g_pM3->ExitTime - 0.3) / 0.7) * M3HudAlpha();
    return a;
}

void M3BombStepFades(CM3Item* item, double* opacity, uint8_t* appearing, double* appearTime, double dt) {
    if (item->Dying) {
        *opacity -= 2.0 * dt;
        if (*opacity <= 0.0) {
            *opacity = 0.0;
            item->Finished = 1;
        }
    }
    if (*appearing) {
        *appearTime += dt;
        if (*appearTime > 1.0) *appearing = 0;
    }
}

CM3BombBombButtonItem::CM3BombBombButtonItem()
    : Colour(1), Appearing(1), AppearTime(0.0), BlinkTime(0.0), BlinkState(BLINK_IDLE), Glow(0.0),
      Rotation((g_pPyx ? g_pPyx->Random_Int(0, 3) : 0) * kHalfPi), Opacity(1.0), Particles(nullptr) {
    Type = M3_ITEM_BOMB;
}

CM3BombBombButtonItem::~CM3BombBombButtonItem() { delete Particles; }

bool CM3BombBombButtonItem::SetColour(int colour) {
    if (colour != 1 && colour != 2) return false;
    Colour = colour;
    return true;
}

void CM3BombBombButtonItem::StartFlight(int fromCol, int fromRow) {
    CM3* board = g_pM3;
    if (!board) return;
    board->PlaySound(M3_SND_BUTTON_BOMB_START);
    if ((Col == fromCol && Row == fromRow) || board->IsTargetedByFlight(Col, Row)) return;
    CM3Flight* flight = new CM3Flight();
    flight->Col = Col;
    flight->Row = Row;
    flight->Kind = 10 + Colour;
    CFlyer* flyer = new CFlyer();
    CPsParam* head = board->Resources.BombFlight[Colour - 1];
    if (head) {
        flyer->headEffect = new CParticleSystem();
        if (!flyer->headEffect->Init(head)) {
            delete flyer->headEffect;
            flyer->headEffect = nullptr;
        }
    }
    double x0, y0, x1, y1;
    board->CellToScreen(fromCol, fromRow, &x0, &y0);
    board->CellToScreen(Col, Row, &x1, &y1);
    const double hw = board->CellW / 2, hh = board->CellH / 2;
    flyer->StartRandomCurve(x0 + hw, y0 + hh, x1 + hw, y1 + hh, kFlightTrail[Colour - 1]);
    flight->Flyers[0] = flyer;
    board->Flights.push_back(flight);
}

void CM3BombBombButtonItem::UpdateBlink(double dt) {
    switch (BlinkState) {
        case BLINK_IDLE:
            BlinkTime = 0.0;
            Glow = 0.0;
            break;
        case BLINK_WAITING:
            BlinkTime -= dt;
            if (BlinkTime <= 0.0) {
                BlinkTime = 0.0;
                BlinkState = BLINK_RISING;
            }
            break;
        case BLINK_RISING:
            BlinkTime += 2.0 * dt;
            if (BlinkTime >= 1.0) {
                BlinkTime = 1.0;
                BlinkState = BLINK_FALLING;
            }
            Glow = BlinkTime;
            break;
        case BLINK_FALLING:
            BlinkTime -= dt;
            if (BlinkTime <= 0.0) {
                BlinkTime = 0.0;
                BlinkState = BLINK_IDLE;
            }
            Glow = BlinkTime;
            break;
        default:
            BlinkState = BLINK_IDLE;
            break;
    }
}

void CM3BombBombButtonItem::Update(double dt) {
    M3BombStepFades(this, &Opacity, &Appearing, &AppearTime, dt);
    if (!Particles && !Dying && g_pM3) {
        double x, y;
        g_pM3->CellToScreen(Col, Row, &x, &y);
        Particles = CM3Cell::StartSystem(Colour == 1 ? g_pM3->Resources.Bomb1Ps : g_pM3->Resources.Bomb2Ps,
                                         x + g_pM3->CellW / 2, y + g_pM3->CellH / 2);
    } else if (Particles) {
        Particles->Update((float)dt);
    }
    UpdateBlink(dt);
}

void CM3BombBombButtonItem::Render(int layer) {
    CM3* board = g_pM3;
    if (!board || (layer != 8 && layer != M3_LAYER_DYING)) return;
    const double a = M3BombOpacity(Appearing, AppearTime);
    const CM3Cell* cell = board->GetCell(Col, Row);
    const int variant = cell ? cell->RandomByte % 4 : 0;
    const CSprite* picture = (Colour == 1 ? board->Resources.Bomb1 : board->Resources.Bomb2)[variant];
    const CSprite* shadow = board->Resources.BombShadow;
    if (shadow) {
        double w, h;
        shadow->GetSize(&w, &h);
        shadow->Render(X - (w / 2.0 - board->CellW) / 2.0 + 5, Y - (h / 2.0 - board->CellH) / 2.0 + 5, Opacity * a, 0.5);
    }
    if (picture) {
        double w, h;
        picture->GetSize(&w, &h);
        const double x = X - (w / 2.0 - board->CellW) / 2.0, y = Y - (h / 2.0 - board->CellH) / 2.0;
        picture->Render(x, y, Opacity * a, 0.5, Rotation);
        if (Colour == board->ActiveBombColour) picture->Render(x, y, Glow * a * 0.5 * Opacity, 0.5, Rotation, true);
    }
    if (Particles) Particles->Render(Opacity * a);
}

void CM3BombBombButtonItem::Kill() {
    KillIntoDyingList();
    if (Particles) Particles->Stop(false);
    if (g_pM3) {
        const M3PieceTable* pieces = &g_pM3->Resources.Pieces[Colour == 1 ? M3_PIECES_ORANGE_BOMB : M3_PIECES_BLUE_BOMB];
        g_pM3->DebrisList.push_back(new CItemDebris(X, Y, pieces));
    }
}
