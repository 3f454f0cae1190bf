// The bonus and bomb tests' board: the items' empty grid with helpers that place pieces, bonuses,
// bombs and buttons and build hit masks.
#pragma once

#include "match3/items/CM3BombItem.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3ButtonItem.h"
#include "match3/items/CM3StandartItem.h"
#include "tests/match3/items_board.h"

#include <initializer_list>
#include <utility>

namespace bonus_test {

struct BonusBoard : items_test::ItemsBoard {
    BonusBoard() { Kinds({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}); }

    CM3StandartItem* Piece(int col, int row, int colour) {
        return Put(col, row, CM3StandartItem::Create(colour, nullptr, false));
    }
    // A bonus made during play (no start fade, not appearing).
    CM3BonusItem* Bonus(int col, int row, int kind) {
        CM3BonusItem* bonus = new CM3BonusItem();
        bonus->SetKind(kind, true);
        return Put(col, row, bonus);
    }
    CM3BombBombButtonItem* Bomb(int col, int row, int colour) {
        CM3BombBombButtonItem* bomb = new CM3BombBombButtonItem();
        bomb->SetColour(colour);
        return Put(col, row, bomb);
    }
    CM3BombButtonItem* Button(int col, int row, int colour) {
        CM3BombButtonItem* button = new CM3BombButtonItem();
        Put(col, row, button);
        button->SetColour(colour);
        return button;
    }
    // Clears every cell's item.
    void ClearItems() {
        for (CM3Cell* cell : board.Cells)
            if (cell) {
                delete cell->Item;
                cell->Item = nullptr;
            }
    }
    static M3HitMask Mask(std::initializer_list<std::pair<int, int>> cells) {
        M3HitMask mask;
        mask.Clear();
        for (const std::pair<int, int>& c : cells) mask.Cells[M3CellIndex(c.first, c.second)] = 1;
        return mask;
    }
    // Steps the board's flights only (not the whole board).
    void StepFlights(int frames, double dt = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i)
            for (size_t f = 0; f < board.Flights.size();) {
                CM3Flight* flight = board.Flights[f];
                flight->Update(dt);
                if (flight->Done) {
                    board.Flights.erase(board.Flights.begin() + (long)f);
                    delete flight;
                } else {
                    ++f;
                }
            }
    }
};

}  // namespace bonus_test
