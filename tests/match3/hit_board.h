// The board of the hit, key, leaf, drop and bottle tests: the swap tests' map board with more
// map characters for the items these rules act on.
//   'k' key        'l' leaf         'd' drop           'b' bottle (upper cell)  'B' its lower cell
//   'M' coin mould 'X' locked coin  'c' plain coin     '>' '^' '<' 'v' a box shielded on that side
// Walls, fog and the rest are set on the cells by the tests.
#pragma once

#include "framework/effects/CPsParam.h"
#include "match3/items/CItemDebris.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3BottleItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3DropItem.h"
#include "match3/items/CM3KeyItem.h"
#include "match3/items/CM3LeafItem.h"
#include "tests/match3/swap_board.h"

#include <string>
#include <vector>

namespace hit_test {

// A cloud that lives until stopped; its particles last two seconds.
const char* const kCloud =
    "<ps Lifetime=\"-1\" ParticleLifeMin=\"2\" ParticleLifeMax=\"2\" Direction=\"0\" Spread=\"6\""
    " SpeedMin=\"0\" SpeedMax=\"0\" GravityMin=\"0\" GravityMax=\"0\" RadialAccelMin=\"0\""
    " RadialAccelMax=\"0\" TangentialAccelMin=\"0\" TangentialAccelMax=\"0\" SizeStart=\"1\" SizeEnd=\"1\""
    " SizeVar=\"0\" SpinStart=\"0\" SpinEnd=\"0\" SpinVar=\"0\" ColorVar=\"0\" AlphaVar=\"0\""
    " ColorStartR=\"1\" ColorStartG=\"1\" ColorStartB=\"1\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"1\""
    " ColorEndB=\"1\" ColorEndA=\"0\" nEmission=\"30\" BlendMode=\"3\" ParticleWidth=\"8\" ParticleHeight=\"8\""
    " ParticleHotX=\"4\" ParticleHotY=\"4\" Tex=\"particles\\cloud.png\"/>";

inline int BoxVariant(char what) {
    switch (what) {
        case '>': return M3_BOX_SHIELD_RIGHT;
        case '^': return M3_BOX_SHIELD_TOP;
        case '<': return M3_BOX_SHIELD_LEFT;
        case 'v': return M3_BOX_SHIELD_BOTTOM;
        default: return -1;
    }
}

inline std::vector<std::string> Plain(const std::vector<std::string>& rows) {
    std::vector<std::string> plain = rows;
    for (std::string& row : plain)
        for (char& ch : row)
            if (!(ch == '.' || ch == ' ' || (ch >= '0' && ch <= '7') || ch == 'C' || ch == 'S')) ch = ' ';
    return plain;
}

struct HitBoard : swap_test::MapBoard {
    explicit HitBoard(const std::vector<std::string>& rows, int kinds = 5) : MapBoard(Plain(rows), kinds) {
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) SetSpecial(c, r, rows[r][c]);
    }

    void SetSpecial(int col, int row, char what) {
        const int shield = BoxVariant(what);
        if (shield >= 0) Put(col, row, new CM3BoxItem(shield));
        else if (what == 'k') Put(col, row, new CM3KeyItem());
        else if (what == 'l') Put(col, row, new CM3LeafItem());
        else if (what == 'd') Put(col, row, new CM3KapljaItem());
        else if (what == 'b' || what == 'B') Put(col, row, new CM3BottleItem())->Active = what == 'b';
        else if (what == 'M') Coin(col, row, M3_COIN_SHAPE);
        else if (what == 'X') Coin(col, row, M3_COIN_LOCKED);
        else if (what == 'c') Coin(col, row, M3_COIN_PLAIN);
    }
    CM3CoinItem* Coin(int col, int row, int kind) {
        CM3CoinItem* coin = Put(col, row, new CM3CoinItem());
        coin->SetKind(kind);
        return coin;
    }
    CM3Cell* At(int col, int row) const { return board.GetCell(col, row); }
    // The three item fogs and the black fog become kCloud.
    void UseClouds() {
        pyx.textureSizes["particles\\cloud.png"] = {16, 16};
        const char* names[4] = {"particles\\item_fog1.psi", "particles\\item_fog2.psi", "particles\\item_fog3.psi",
                                "particles\\black_fog.psi"};
        for (const char* name : names) pyx.files[name] = kCloud;
        CPsParam::ForgetFailures();
        for (int i = 0; i < 3; ++i) board.Resources.ItemFog[i] = g_pResourceManager->GetPsParam(names[i]);
        board.Resources.BlackFog = g_pResourceManager->GetPsParam(names[3]);
    }
    // Fixed steps of every cell's own frame and of the dying items (the board's frame would also
    // run the level flow).
    void CellFrames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            for (CM3Cell* cell : board.Cells)
                if (cell) cell->Update(dt);
            for (size_t k = 0; k < board.DyingItems.size(); ++k) board.DyingItems[k]->Update(dt);
        }
    }
    static M3HitMask MaskOf(std::initializer_list<std::pair<int, int>> cells) {
        M3HitMask mask;
        mask.Clear();
        for (const auto& at : cells) mask.Cells[M3CellIndex(at.first, at.second)] = 1;
        return mask;
    }
    bool Marked(int col, int row) const {
        const CM3Item* item = ItemAt(col, row);
        return item && item->Removing;
    }
    // The 5x5 area of a blast around (col, row) as rows of '#' (in) and '.' (out), top row first.
    std::vector<std::string> Area(int col, int row, const unsigned char* mask, bool bonusRule) const {
        unsigned char area[25];
        board.BlastArea(col, row, mask, bonusRule, area);
        std::vector<std::string> rows(5, std::string(5, '.'));
        for (int dc = -2; dc <= 2; ++dc)
            for (int dr = -2; dr <= 2; ++dr)
                if (area[(dc + 2) * 5 + dr + 2]) rows[dr + 2][dc + 2] = '#';
        return rows;
    }
};

}  // namespace hit_test
