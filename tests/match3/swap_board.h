// A board drawn as text for the swap, match and gravity tests: on top of the items' test board
// (the real CM3 on the deterministic harness), every character of a map row is one cell, and the
// cells outside the map are holes, so nothing but the map takes part.
//   '.' hole       ' ' empty cell       '0'..'7' a standard piece of that colour
//   'C' a box      'S' a plain stone    'D' a drop (plain item of that type)
// Pieces are at rest in their cells; the intro is over and nothing is appearing. One coin stands
// alone at (17, 12), so the level is not won before the test has played.
#pragma once

#include "match3/items/CM3BoxItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3StandartItem.h"
#include "match3/items/CM3StoneItem.h"
#include "tests/match3/items_board.h"

#include <string>
#include <vector>

namespace swap_test {

struct MapBoard : items_test::ItemsBoard {
    explicit MapBoard(const std::vector<std::string>& rows, int kinds = 5) {
        std::vector<double> chances(static_cast<size_t>(kinds), 1.0);
        Kinds(chances);
        for (int c = 0; c < M3_COLS; ++c)
            for (int r = 0; r < M3_ROWS; ++r) RemoveCell(c, r);
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) Set(c, r, rows[r][c]);
        // A coin out of everyone's way keeps the level from being won at once.
        if (!board.GetCell(kGoalCol, kGoalRow)) Put(kGoalCol, kGoalRow, new CM3CoinItem())->SetKind(1);
        board.IntroRunning = false;
        board.ItemsAppearing = false;
    }
    static const int kGoalCol = 17, kGoalRow = 12;

    // Puts what the map character stands for into (col, row).
    void Set(int col, int row, char what) {
        if (what == '.') {
            RemoveCell(col, row);
            return;
        }
        CM3Cell* cell = AddCell(col, row);
        delete cell->Item;
        cell->Item = nullptr;
        if (what >= '0' && what <= '7') Piece(col, row, what - '0');
        else if (what == 'C') Put(col, row, new CM3BoxItem(M3_BOX_PLAIN));
        else if (what == 'S') Put(col, row, new CM3StoneItem());
        else if (what == 'D') Put(col, row, new items_test::PlainItem(M3_ITEM_DROP));
    }
    CM3StandartItem* Piece(int col, int row, int colour) {
        return Put(col, row, CM3StandartItem::Create(colour, nullptr, false));
    }
    // The map of the board as it stands: as above, '*' any other item, '+' an incoming item in an
    // otherwise empty cell.
    std::string Row(int row) const {
        std::string s;
        for (int c = 0; c < M3_COLS; ++c) {
            const CM3Cell* cell = board.GetCell(c, row);
            if (!cell) {
                s += '.';
                continue;
            }
            const CM3Item* item = cell->Item;
            if (!item) s += cell->IncomingItem ? '+' : ' ';
            else if (item->Type == M3_ITEM_STANDART) s += static_cast<char>('0' + static_cast<const CM3StandartItem*>(item)->GetColour());
            else if (item->Type == M3_ITEM_BOX) s += 'C';
            else if (item->Type == M3_ITEM_STONE) s += 'S';
            else s += '*';
        }
        // Trailing holes are left out, so a map compares with the rows it was drawn from.
        while (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    int RunsNow() const {
        M3Snapshot snapshot;
        board.SnapshotItems(&snapshot);
        return board.FindMatches(snapshot, nullptr);
    }
    // Frames of the whole board.
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) board.Update(dt);
    }
    // Frames until no item is falling, swapping or being removed and no cell waits for one
    // (bounded); true when the board came to rest.
    bool UntilQuiet(int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            board.Update(1.0 / 60.0);
            if (Quiet()) return true;
        }
        return false;
    }
    bool Quiet() const {
        for (const CM3Cell* cell : board.Cells) {
            if (!cell) continue;
            if (cell->IncomingItem || cell->SpawnCooldown > 0.0) return false;
            const CM3Item* item = cell->Item;
            if (!item) return false;
            if (item->Falling || item->Swapping || item->Removing || item->Wobble) return false;
        }
        return board.DyingItems.empty();
    }
};

}  // namespace swap_test
