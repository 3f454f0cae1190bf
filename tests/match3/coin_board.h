// The coin tests' board: the item board (every cell there, empty) with coin pictures of known
// sizes, helpers to lay coins and standard pieces, to mark cells of a hit mask, and a frame that
// runs what the coin rules live on: every cell's update in board order, then the every-frame coin
// step on the frame's mask.
#pragma once

#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3StandartItem.h"
#include "tests/match3/items_board.h"

#include <initializer_list>

namespace coin_test {

struct CoinBoard : items_test::ItemsBoard {
    CSprite* frames[12];
    CSprite* left;
    CSprite* right;
    CSprite* blocking;
    CSprite* dust;
    CSprite* stoned;

    CoinBoard() {
        Kinds({1.0, 1.0, 1.0});
        for (int i = 0; i < 12; ++i) frames[i] = board.Resources.Coins[i] = Picture(120, 120);
        left = board.Resources.CoinLeft = Picture(128, 128);
        right = board.Resources.CoinRight = Picture(128, 128);
        blocking = board.Resources.TrunkBlockingCoin = Picture(120, 120);
        dust = board.Resources.CoinDusty = Picture(120, 120);
        stoned = board.Resources.CoinStoned = Picture(60, 60);
        board.Resources.CoinLock = Picture(120, 120);
        board.Resources.CoinWithBug = Picture(120, 120);
    }

    CM3CoinItem* Coin(int col, int row, int kind) {
        CM3CoinItem* coin = Put(col, row, new CM3CoinItem());
        coin->SetKind(kind);
        coin->Appearing = 0;
        return coin;
    }
    CM3StandartItem* Piece(int col, int row, int colour = 0) {
        return Put(col, row, CM3StandartItem::Create(colour, nullptr, false));
    }
    CM3CoinItem* CoinAt(int col, int row) const {
        CM3Item* item = ItemAt(col, row);
        return CM3Item::GetType(item) == M3_ITEM_COIN ? static_cast<CM3CoinItem*>(item) : nullptr;
    }
    // A hit mask with the given cells set.
    static M3HitMask Mask(std::initializer_list<std::pair<int, int>> cells) {
        M3HitMask mask;
        mask.Clear();
        for (const auto& c : cells) mask.Cells[M3CellIndex(c.first, c.second)] = 1;
        return mask;
    }
    // The cells of a row from c0 to c1 (inclusive) cleared by a match: the pieces there are
    // marked for removal and the mask has them.
    M3HitMask ClearRun(int row, int c0, int c1) {
        M3HitMask mask;
        mask.Clear();
        for (int c = c0; c <= c1; ++c) {
            mask.Cells[M3CellIndex(c, row)] = 1;
            if (CM3Item* item = ItemAt(c, row)) item->Removing = 'M';
        }
        return mask;
    }
    // One frame: the cells in board order, then the coin step on the mask (empty by default).
    void Frame(const M3HitMask* mask = nullptr, double dt = 1.0 / 60.0) {
        for (int r = 0; r < M3_ROWS; ++r)
            for (int c = 0; c < M3_COLS; ++c)
                if (CM3Cell* cell = board.GetCell(c, r)) cell->Update(dt);
        M3HitMask none;
        none.Clear();
        board.HitCoins(mask ? *mask : none, false);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // How many items of the row are coins of the kind.
    int CountInRow(int row, int kind) const {
        int n = 0;
        for (int c = 0; c < M3_COLS; ++c) {
            const CM3CoinItem* coin = CoinAt(c, row);
            if (coin && coin->Kind == kind) ++n;
        }
        return n;
    }
    bool AnyJoinFlag(int row) const {
        for (int c = 0; c < M3_COLS; ++c)
            if (const CM3Cell* cell = board.GetCell(c, row); cell && cell->Busy[0]) return true;
        return false;
    }
};

}  // namespace coin_test
