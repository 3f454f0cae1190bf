// The board of the fire and zhuk tests: the hit tests' map board with a few more characters,
//   'T' a torch   'F' a frozen coin   'N' a bonus (dynamite)   ('c' a plain coin, as there)
// and flames that burn until they are stopped (so a lit cell keeps its systems).
#pragma once

#include "framework/effects/CPsParam.h"
#include "framework/resources/CResourceManager.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3FireSourceItem.h"
#include "tests/match3/hit_board.h"

#include <string>
#include <vector>

namespace fire_test {

// Particles of 0.1..0.2 s, emitted until the system is stopped.
const char* const kFlame =
    "<ps Lifetime=\"-1\" ParticleLifeMin=\"0.1\" ParticleLifeMax=\"0.2\" Direction=\"0\" Spread=\"6\""
    " SpeedMin=\"10\" SpeedMax=\"20\" GravityMin=\"0\" GravityMax=\"0\" RadialAccelMin=\"0\""
    " RadialAccelMax=\"0\" TangentialAccelMin=\"0\" TangentialAccelMax=\"0\" SizeStart=\"1\" SizeEnd=\"0.5\""
    " SizeVar=\"0\" SpinStart=\"0\" SpinEnd=\"1\" SpinVar=\"0\" ColorVar=\"0\" AlphaVar=\"0\""
    " ColorStartR=\"1\" ColorStartG=\"1\" ColorStartB=\"1\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"1\""
    " ColorEndB=\"1\" ColorEndA=\"0\" nEmission=\"40\" BlendMode=\"3\" ParticleWidth=\"8\" ParticleHeight=\"8\""
    " ParticleHotX=\"4\" ParticleHotY=\"4\" Tex=\"particles\\spark.png\"/>";

struct FireBoard : hit_test::HitBoard {
    explicit FireBoard(const std::vector<std::string>& rows) : HitBoard(rows) {
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
                const char ch = rows[r][c];
                if (ch == 'T') Put(c, r, new CM3FireSourceItem());
                else if (ch == 'F') Coin(c, r, M3_COIN_FROZEN);
                else if (ch == 'N') Put(c, r, new CM3BonusItem())->SetKind(1);
            }
        mask.Clear();
    }
    // Both flame descriptions become kFlame.
    void UseFlames() {
        for (const char* name : {"particles\\cells_on_fire_1.psi", "particles\\cells_on_fire_2.psi"})
            pyx.files[name] = kFlame;
        pyx.textureSizes["particles\\spark.png"] = {16, 16};
        CPsParam::ForgetFailures();
        board.Resources.CellsOnFire[0] = g_pResourceManager->GetPsParam("particles\\cells_on_fire_1.psi");
        board.Resources.CellsOnFire[1] = g_pResourceManager->GetPsParam("particles\\cells_on_fire_2.psi");
    }
    void Mark(std::initializer_list<std::pair<int, int>> cells) {
        for (const auto& at : cells) mask.Cells[M3CellIndex(at.first, at.second)] = 1;
    }
    // Fixed steps of every cell's own frame (the board's frame would also run the level flow).
    void CellFrames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i)
            for (CM3Cell* cell : board.Cells)
                if (cell) cell->Update(dt);
    }
    // A burning cell as a spreading leaves it.
    void Burning(int col, int row, int moves, int distance) {
        CM3Cell* cell = At(col, row);
        cell->FireStatus = 1;
        cell->FireStartMoves = cell->FireMovesLeft = moves;
        cell->FireDistance = distance;
    }
    M3HitMask mask;
};

}  // namespace fire_test
