// Bomb buttons and bombs on the board: pressing the embedded buttons and the button items, the
// bombs of a colour, and the glow cycle of the active bomb colour.
#include "match3/CM3.h"

#include "framework/Globals.h"
#include "framework/effects/CParticleSystem.h"
#include "match3/items/CM3BombItem.h"
#include "match3/items/CM3ButtonItem.h"

namespace {

// Without the generator the low bound is returned, so the result still lies in the requested
// range.
float RandomFloat(float lo, float hi) { return g_pPyx ? g_pPyx->Random_Float(lo, hi) : lo; }

// Returns null both for no cell and for a cell without a bomb, so callers need one test before
// they use the bomb.
CM3BombBombButtonItem* BombIn(const CM3Cell* cell) {
    return cell && CM3Item::GetType(cell->Item) == M3_ITEM_BOMB ? static_cast<CM3BombBombButtonItem*>(cell->Item)
                                                               : nullptr;
}

void StopEmitting(CParticleSystem* ps) {
    if (ps) ps->Stop(false);
}

const int kNeighbours[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

}  // namespace

int CM3::CountBombs(int colour) const {
    int n = 0;
    for (const CM3Cell* cell : Cells)
        if (const CM3BombBombButtonItem* bomb = BombIn(cell))
            if (bomb->Colour == colour) ++n;
    return n;
}

// Works in two passes. The first marks each unpressed embedded button of the colour as pressed and
// starts its clearing effects; the second sends each bomb of that colour towards the cell (col,
// row), which is the button that was pressed.
void CM3::PressEmbeddedButtons(int colour, int col, int row) {
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            CM3Cell* cell = GetCell(c, r);
            // A button that is already down is left alone, so its timer and clearing effects do
            // not start over.
            if (!cell || !cell->HasButton || cell->ButtonColour != colour || cell->ButtonPressed) continue;
            cell->ButtonPressed = true;
            cell->ButtonTimer = 1.0;
            StopEmitting(cell->ButtonSystems[0]);
            StopEmitting(cell->ButtonSystems[1]);
            for (int i = 0; i < 2; ++i) {
                // The cell keeps only two clearing systems, so an older one is freed before its
                // slot is overwritten; deleting a null pointer is harmless.
                delete cell->ClearSystems[i];
                // Colours count from 1 and each has two entries in a row: colour 1 uses entries 0
                // and 1, colour 2 uses 2 and 3.
                cell->ClearSystems[i] = CM3Cell::StartSystem(Resources.ButtonClear[(colour - 1) * 2 + i],
                                                             cell->X + CellW / 2, cell->Y + CellH / 2);
            }
            StopEmitting(cell->ActivatorSystem);
        }
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r)
            if (CM3BombBombButtonItem* bomb = BombIn(GetCell(c, r)))
                if (bomb->Colour == colour) bomb->StartFlight(col, row);
}

// Colour 3 is handled here and freezes the surroundings, while colours 1 and 2 go through the
// board because they act on every button and bomb of their colour. Other colours do nothing.
void CM3Cell::PressButton() {
    CM3* board = g_pM3;
    if (!HasButton || !board) return;
    if (ButtonColour == 3) {
        ButtonTimer = 1.0;
        ButtonPressed = true;
        board->PlaySound(M3_SND_BUTTON_BOMB_FROZEN);
        // Index -1 stands for the button's own cell and 0 to 3 for its neighbours, so one loop
        // covers up to five cells.
        for (int i = -1; i < 4; ++i) {
            CM3Cell* cell = i < 0 ? this : board->GetCell(Col + kNeighbours[i][0], Row + kNeighbours[i][1]);
            // Cells that already have ice, and cells holding a bomb, are passed over.
            if (!cell || cell->HasIce || BombIn(cell)) continue;
            delete cell->IceSystem;
            // Cleared together with the delete, so that the cell keeps no pointer to the freed
            // system while the ice is pending.
            cell->IceSystem = nullptr;
            cell->IcePending = true;
            cell->IceTimer = 1.0;
        }
    } else if (ButtonColour == 1 || ButtonColour == 2) {
        board->PressEmbeddedButtons(ButtonColour, Col, Row);
    }
}

// A button item is not hit itself: it reacts to a hit in one of its four neighbours, provided no
// wall stands between them and its own cell is not blocked.
void CM3::PressButtonsNearHits(const M3HitMask& mask) {
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r) {
            CM3Cell* cell = GetCell(c, r);
            if (CM3Item::GetType(cell ? cell->Item : nullptr) != M3_ITEM_BUTTON) continue;
            if (IsCellBlockedForBonus(cell) || cell->IsToggleSpace || cell->Item->Removing) continue;
            CM3BombButtonItem* button = static_cast<CM3BombButtonItem*>(cell->Item);
            for (const int* d : kNeighbours) {
                const int nc = c + d[0], nr = r + d[1];
                if (GetCell(nc, nr) && mask.At(nc, nr) && !WallBetween(cell, d[0], d[1])) button->Press();
            }
        }
}

// A three-state cycle in which BombTimer changes its meaning. In state 0 it is the time spent
// dark; in state 1 and the last state it is the glow level itself, copied to BombGlow. One round
// takes a little over 5 + 0.2 + 1 units of dt.
void CM3::UpdateBombGlow(double dt) {
    if (BombColours <= 0) {
        BombGlow = 0.0;
        return;
    }
    switch (BombState) {
        case 0:
            BombTimer += dt;
            BombGlow = 0.0;
            if (BombTimer > 5.0) {
                BombState = 1;
                BombTimer = 0.0;
                // The first round, and a level with a single bomb colour, take LastBombColour.
                // Otherwise 3 minus the colour alternates between 1 and 2.
                if (ActiveBombColour == 0 || BombColours == 1) ActiveBombColour = LastBombColour;
                else ActiveBombColour = 3 - ActiveBombColour;
                for (CM3Cell* cell : Cells)
                    if (CM3BombBombButtonItem* bomb = BombIn(cell))
                        if (bomb->Colour == ActiveBombColour) {
                            bomb->BlinkState = CM3BombBombButtonItem::BLINK_WAITING;
                            // Each bomb draws its own wait, so the bombs of the active colour do
                            // not all blink at the same moment.
                            bomb->BlinkTime = RandomFloat(0.2f, 0.7f);
                        }
            }
            break;
        case 1:
            // The rise runs at five times the speed of the fall, going from 0 to 1 in 0.2.
            BombTimer += 5.0 * dt;
            if (BombTimer >= 1.0) {
                BombTimer = 1.0;
                BombState = 2;
            }
            BombGlow = BombTimer;
            break;
        default:
            BombTimer -= dt;
            if (BombTimer <= 0.0) {
                // The overshoot is dropped because the same variable measures the next dark pause,
                // which has to begin at zero.
                BombTimer = 0.0;
                BombState = 0;
            }
            BombGlow = BombTimer;
            break;
    }
}
