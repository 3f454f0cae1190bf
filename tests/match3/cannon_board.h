// The cannon and toggle tests' board: the item board (every cell there, empty) with helpers to set
// up a cannon with its muzzle attribute, lay pieces, and run the cells' frames.
#pragma once

#include "match3/items/CM3CannonItem.h"
#include "match3/items/CM3StandartItem.h"
#include "tests/match3/items_board.h"

#include <initializer_list>
#include <utility>

namespace cannon_test {

struct CannonBoard : items_test::ItemsBoard {
    CannonBoard() {
        Kinds({1.0, 1.0, 1.0});
        board.IdleTime = 10.0;
    }

    // A working cannon at (col, row) whose muzzle is the neighbour (col + dc, row + dr).
    CM3CannonItem* Cannon(int col, int row, int dc, int dr) {
        if (CM3Cell* m = board.GetCell(col + dc, row + dr)) {
            m->Attr[CM3Cell::A_Cannon] = 1;
            CM3CannonItem* placeholder = Put(col + dc, row + dr, new CM3CannonItem());
            placeholder->Setup(1);
        }
        AddCell(col, row)->Attr[CM3Cell::A_Cannon] = 2;
        CM3CannonItem* cannon = Put(col, row, new CM3CannonItem());
        cannon->Setup(2);
        cannon->Appearing = 0;
        return cannon;
    }
    CM3StandartItem* Piece(int col, int row, int colour = 0) {
        return Put(col, row, CM3StandartItem::Create(colour, nullptr, false));
    }
    static M3HitMask Mask(std::initializer_list<std::pair<int, int>> cells) {
        M3HitMask mask;
        mask.Clear();
        for (const auto& c : cells) mask.Cells[M3CellIndex(c.first, c.second)] = 1;
        return mask;
    }
    // One frame of every cell in board order.
    void Frame(double dt = 1.0 / 60.0) {
        for (int r = 0; r < M3_ROWS; ++r)
            for (int c = 0; c < M3_COLS; ++c)
                if (CM3Cell* cell = board.GetCell(c, r)) cell->Update(dt);
    }
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
};

}  // namespace cannon_test
