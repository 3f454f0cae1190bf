/*
 * Runs a coloured button that calls the bombs of its colour to its own cell and goes away when
 * none are left. SetColour must follow the assignment of Col and Row, because it places the idle
 * effects from them. Press swaps those effects for the pressed ones and starts the bombs' flights,
 * while Update watches the board's bomb count and marks the button for removal. Kill stops the
 * idle effects but lets the pressed ones play on.
 */
#include "match3/items/CM3ButtonItem.h"

#include "framework/effects/CParticleSystem.h"
#include "framework/scene/CSprite.h"
#include "match3/CM3.h"
#include "match3/items/CM3BombItem.h"
#include "match3/items/M3ItemFade.h"

#include <cmath>

CM3BombButtonItem::CM3BombButtonItem()
    : Appearing(1), AppearTime(0.0), Colour(1), IdleParticles{}, Pressed(0), Opacity(1.0), PressedParticles{},
      Activator(nullptr), PulseTime(0.0) {
    Type = M3_ITEM_BUTTON;
}

CM3BombButtonItem::~CM3BombButtonItem() {
    // The button owns these five effects; unset ones are null, which delete accepts.
    delete IdleParticles[0];
    delete IdleParticles[1];
    delete PressedParticles[0];
    delete PressedParticles[1];
    delete Activator;
}

namespace {

void StopEmitting(CParticleSystem* ps) {
    if (ps) ps->Stop(false);
}

void UpdateSystem(CParticleSystem* ps, double dt) {
    if (ps) ps->Update((float)dt);
}

void RenderSystem(CParticleSystem* ps, double alpha) {
    if (ps) ps->Render(alpha);
}

}  // namespace

bool CM3BombButtonItem::SetColour(int colour) {
    // Colour - 1 is used as an array index later on, so other values are refused before anything
    // changes.
    if (colour != 1 && colour != 2) return false;
    Colour = colour;
    CM3* board = g_pM3;
    if (!board) return true;
    double x, y;
    board->CellToScreen(Col, Row, &x, &y);
    x += board->CellW / 2;
    y += board->CellH / 2;
    const CM3Resources& R = board->Resources;
    // Deleting the old effects first lets the colour be set again without leaking them.
    delete Activator;
    Activator = CM3Cell::StartSystem(colour == 1 ? R.ActivatorRed : R.ActivatorBlue, x, y);
    for (int i = 0; i < 2; ++i) {
        delete IdleParticles[i];
        // Effects lie in pairs by colour: colour 1 uses entries 0 and 1, colour 2 uses 2 and 3.
        // ButtonClear in Press is laid out the same way.
        IdleParticles[i] = CM3Cell::StartSystem(R.ButtonPs[(colour - 1) * 2 + i], x, y);
    }
    return true;
}

void CM3BombButtonItem::Press() {
    CM3* board = g_pM3;
    Pressed = 1;
    Opacity = 1.0;
    for (int i = 0; i < 2; ++i) {
        StopEmitting(IdleParticles[i]);
        // The null test means a second press keeps the pressed effects already made instead of
        // replacing them.
        if (!PressedParticles[i] && board) {
            double x, y;
            board->CellToScreen(Col, Row, &x, &y);
            PressedParticles[i] = CM3Cell::StartSystem(board->Resources.ButtonClear[(Colour - 1) * 2 + i],
                                                       x + board->CellW / 2, y + board->CellH / 2);
        }
    }
    StopEmitting(Activator);
    if (!board) return;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            CM3Cell* cell = board->GetCell(c, r);
            // The type must be checked before the cast below; missing cells and empty ones fall
            // out here as well.
            if (CM3Item::GetType(cell ? cell->Item : nullptr) != M3_ITEM_BOMB) continue;
            CM3BombBombButtonItem* bomb = static_cast<CM3BombBombButtonItem*>(cell->Item);
            if (bomb->Colour == Colour) bomb->StartFlight(Col, Row);
        }
}

void CM3BombButtonItem::Update(double dt) {
    // This condition does not look at Pressed, so a button also goes when its bombs disappear in
    // some other way. The Removing test keeps a removal already under way from being marked again.
    M3BombStepFades(this, &Opacity, &Appearing, &AppearTime, dt);
    // A trunk may still let bombs out: the button waits for it.
    if (g_pM3 && !Dying && !Removing && g_pM3->CountBombs(Colour) == 0 && !g_pM3->IsAnyTrunkOpening()) Removing = 'B';
    UpdateSystem(IdleParticles[0], dt);
    UpdateSystem(IdleParticles[1], dt);
    UpdateSystem(PressedParticles[0], dt);
    UpdateSystem(PressedParticles[1], dt);
    UpdateSystem(Activator, dt);
    PulseTime += dt;
}

void CM3BombButtonItem::Render(int layer) {
    CM3* board = g_pM3;
    if (!board) return;
    const double a = M3BombOpacity(Appearing, AppearTime);
    if (layer == 2) {
        // The sine swings the strength between 0.1 and 0.7 of the button's own opacity, about once
        // every 1.6 s.
        const double pulse = a * (std::sin(4.0 * PulseTime) * 0.3 + 0.4);
        const CM3Cell* cell = board->GetCell(Col, Row);
        static const int kSides[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
        for (const int* d : kSides) {
            const CM3Cell* next = board->GetCell(Col + d[0], Row + d[1]);
            // The highlight goes on neighbours holding an idle standard piece with no wall in
            // between, and is drawn at the neighbour's position, not the button's.
            if (!next || !board->IsIdleStandardItem(next->Item) || CM3::WallBetween(cell, d[0], d[1])) continue;
            if (board->Resources.BombButtonTile) board->Resources.BombButtonTile->Render(next->X, next->Y, pulse, 1.0, 0.0, true);
        }
    } else if (layer == 31) {
        RenderSystem(Activator, a);
    } else if (layer == 8 || layer == M3_LAYER_DYING) {
        const CSprite* picture = board->Resources.BombButton[Colour - 1];
        if (picture) {
            double w, h;
            picture->GetSize(&w, &h);
            const double x = X - (w / 2.0 - board->CellW) / 2.0, y = Y - (h / 2.0 - board->CellH) / 2.0;
            picture->Render(x, y, a * Opacity, 0.5);
            // The active colour gets a second pass over the same picture, at most 0.3 of the
            // normal strength when BombGlow is 1.
            if (Colour == board->ActiveBombColour) picture->Render(x, y, board->BombGlow * a * 0.3 * Opacity, 0.5, 0.0, true);
        }
        RenderSystem(IdleParticles[0], a);
        RenderSystem(IdleParticles[1], a);
        // The pressed effects follow the HUD's alpha instead of the button's appear fade.
        RenderSystem(PressedParticles[0], M3HudAlpha());
        RenderSystem(PressedParticles[1], M3HudAlpha());
    }
}

void CM3BombButtonItem::Kill() {
    KillIntoDyingList();
    StopEmitting(IdleParticles[0]);
    StopEmitting(IdleParticles[1]);
    StopEmitting(Activator);
}
