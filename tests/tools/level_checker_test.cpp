// The level checker: a simple bot plays every match-3 level of the shipped table headless, from
// several seeds, in each game mode, and prints one line per level: the item kinds its file uses,
// its limits, the limits the rule below gives, and what the bot did.
//
// The bot plays at a player's pace: once the board has rested for kThinkSeconds it makes the
// matching swap nearest to a goal (a coin or trunk, or a key, toggle button, bomb button or cannon
// fuse that frees one; a power-up counts as a goal a little farther off), ties at random. In
// relaxed play (no limit) it gives each level's figures: the moves and the seconds it needed,
// median, upper quartile and worst over its seeds. Timed and limited-moves play run on other
// seeds, each within the level's own limit.
//
// A level fails the check when a run cannot be finished (no end dialog within a long bound), when
// a relaxed run is not won, when no more than half of the timed or of the limited-moves runs are
// won within the level's limits, or when a cell that exists never holds an item in a whole run (it
// shows empty forever). The table also names, per level, the cell that stayed empty longest in a
// relaxed run when that was longer than kEmptyLimitSeconds: one that a falling piece cannot reach
// while something above it stands. The content checks fail when two levels of the table share
// their outline, or a coin lacks what it takes to be collected.
//
// The limit rule. With n the level's position among the match-3 levels of the table (1 for the
// first, N for the last), its margin m = 1.6 - 0.35 (n - 1) / (N - 1) (1.6 at the start of the
// table, shrinking slowly to 1.25 at its end, so that the levels grow tighter as they go), and Q
// the upper quartile of the bot's relaxed runs (three runs in four need no more), and c the coins
// the level counts:
//     MovesLimit = the larger of m x Q(moves) and 2 c, rounded up to a multiple of 5;
//     TimeLimit  = the larger of m x Q(seconds) and 15 s x c, rounded up to a multiple of 10.
// The bot needs more moves than a player who looks for the goals (it only looks for the nearest
// one) and rests as long before each move as a steady player, so its upper quartile with the
// margin on top leaves a player room to enjoy the level; the quartile, not the worst run, keeps a
// rare unlucky run of the bot from making the limit meaningless. The floors leave a player time to
// find every coin where the bot's cascades are quick.
//
// Environment (for the CTest entries and runs by hand): BM_CHECKER_LEVELS "a-b" plays only the
// table's match-3 levels a to b ("a-" to the end); BM_CHECKER_SEEDS the seeds of every mode (by
// default 11 in relaxed play, 7 in the others); BM_CHECKER_MODES a list of "relaxed", "timed",
// "moves" (default all three); BM_CHECKER_TRACE (any value) traces each run: the coins as they go,
// the board when a cell stays empty too long.
#include "tests/match3/flow_board.h"

#include "match3/items/CM3BombItem.h"
#include "match3/items/CM3ButtonItem.h"
#include "match3/items/CM3CannonItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3Item.h"
#include "match3/items/CM3TrunkItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace flow_test;

namespace {

const double kThinkSeconds = 2.0;       // the bot's rest before each move
const double kFrameSeconds = 1.0 / 30.0;
const double kMaxSeconds = 3600.0;      // a run longer than this cannot be finished
const double kEmptyLimitSeconds = 15.0; // a cell empty this long is named in the table
const double kSecondsPerCoin = 15.0;   // the least time and moves a limit leaves for each coin
const double kMovesPerCoin = 2.0;
const int kPowerUpDistance = 3;       // a power-up counts as this much farther than a coin at its cell

std::string ReadContent(const std::string& name) {
    std::ifstream in(std::string(BM_TEST_SOURCE_DIR) + "/content/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string LevelFileName(int file) {
    char name[32];
    std::snprintf(name, sizeof(name), "level/%03d.xml", file);
    return name;
}

// "col,row" of a cell index.
std::string CellName(int index) { return std::to_string(index / M3_ROWS) + "," + std::to_string(index % M3_ROWS); }

// The level file numbers of the table's match-3 entries, in order.
std::vector<int> Match3Files(const std::string& table) {
    std::vector<int> files;
    const std::regex entry(R"re(<Level\s+number="(\d+)")re");
    for (std::sregex_iterator it(table.begin(), table.end(), entry), end; it != end; ++it)
        files.push_back(std::atoi((*it)[1].str().c_str()));
    return files;
}

std::vector<std::string> KindNames(const std::string& level) {
    std::vector<std::string> names;
    const std::regex kind(R"re(<Item\s+fname="([^"]+)")re");
    for (std::sregex_iterator it(level.begin(), level.end(), kind), end; it != end; ++it)
        names.push_back((*it)[1].str());
    return names;
}

// ---- what a level holds -------------------------------------------------------------------------

// A board set up from a shipped level, with the real loader, for looking at its cells.
struct LoadedLevel {
    board_test::BoardHarness h;
    CM3* board = nullptr;
    LoadedLevel(const std::string& table, int index) {
        h.pyx.fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
        h.UseBoardDef();
        h.AddFile("level\\levels.xml", table);
        h.AddKindPictures(KindNames(ReadContent(LevelFileName(Match3Files(table)[(size_t)index - 1]))));
        board = h.Start("", index);
    }
};

// The item kinds of a level: each name with how often the file (or a trunk's content) has it.
std::map<std::string, int> LevelKinds(const CM3* b) {
    std::map<std::string, int> k;
    static const char* const coinNames[] = {"", "coin", "dusty", "locked", "mould", "stoned", "frozen", "half", "", "bug"};
    static const char* const wallNames[] = {"", "wall", "stonewall", "boardwall"};
    for (const CM3Cell* cell : b->Cells) {
        if (!cell) continue;
        const int* a = cell->Attr;
        auto add = [&](const std::string& name) { ++k[name]; };
        const int item = CM3::ItemAttributeOf(*cell);
        if (item == CM3Cell::A_Coin && a[CM3Cell::A_Coin] >= 1 && a[CM3Cell::A_Coin] <= 9 && *coinNames[a[CM3Cell::A_Coin]])
            add(coinNames[a[CM3Cell::A_Coin]]);
        if (item == CM3Cell::A_Box) add("box" + std::to_string(a[CM3Cell::A_Box]));
        if (item == CM3Cell::A_Stone) add("stone" + std::to_string(a[CM3Cell::A_Stone]));
        if (item == CM3Cell::A_Bonus) add("bonus" + std::to_string(a[CM3Cell::A_Bonus]));
        if (item == CM3Cell::A_Key) add("key");
        if (item == CM3Cell::A_Bricks) add("leaf");
        if (item == CM3Cell::A_Kaplja) add("drop");
        if (a[CM3Cell::A_Bottle] && !(b->GetCell(cell->Col, cell->Row - 1) && b->GetCell(cell->Col, cell->Row - 1)->Attr[CM3Cell::A_Bottle]))
            add("bottle");
        if (item == CM3Cell::A_BombBombButton) add("bomb");
        if (item == CM3Cell::A_BombButtonItem) add("button");
        if (a[CM3Cell::A_BombButton] == 1 || a[CM3Cell::A_BombButton] == 2) add("floorbutton");
        if (a[CM3Cell::A_BombButton] == 3) add("icebomb");
        if (item == CM3Cell::A_Cannon && a[CM3Cell::A_Cannon] == 2) add("cannon");
        if (item == CM3Cell::A_ToggleButton) add("toggle");
        if (a[CM3Cell::A_ToggleButtonSpace]) add("togglespace");
        if (item == CM3Cell::A_FireSource) add("fire");
        if (a[CM3Cell::A_DisableFire]) add("nofire");
        if (a[CM3Cell::A_Zhuk]) add("zhuk" + std::to_string(a[CM3Cell::A_Zhuk]));
        if (a[CM3Cell::A_Chain]) add("chain");
        if (a[CM3Cell::A_Fog]) add("fog");
        if (a[CM3Cell::A_BlackFog]) add("blackfog");
        if (a[CM3Cell::A_Frozen]) add("ice");
        if (a[CM3Cell::A_DisableBonus]) add("nobonus");
        if (a[CM3Cell::A_HiddenCannonTarget]) add("balltarget");
        if (a[CM3Cell::A_NeedMoves]) k["region" + std::to_string(a[CM3Cell::A_NeedMoves])] = 1;
        for (int side = 0; side < 2; ++side) {
            const int kind = side ? cell->GetRightWallKind() : cell->GetBottomWallKind();
            if (kind) add(wallNames[kind]);
        }
        if (CM3Item::GetType(cell->Item) == M3_ITEM_TRUNK) {
            const auto* trunk = static_cast<const CM3TrunkItem*>(cell->Item);
            if (trunk->HasContent) add("trunk");
            for (const CM3TrunkItem::Content* c : trunk->ContentList) {
                if (c->CoinKind >= 1 && c->CoinKind <= 9 && *coinNames[c->CoinKind]) add(std::string("T:") + coinNames[c->CoinKind]);
                if (c->Key) add("T:key");
                if (c->Drop) add("T:drop");
                if (c->Fire) add("T:fire");
                if (c->Bonus) add("T:bonus2");
                if (c->StoneState) add("T:stone" + std::to_string(c->StoneState));
                if (c->ButtonColour) add("T:button");
                if (c->BombColour) add("T:bomb");
                if (c->BoxVariant) add("T:box" + std::to_string(c->BoxVariant == 5 ? 0 : c->BoxVariant));
                if (c->ZhukKind) add("T:zhuk" + std::to_string(c->ZhukKind));
            }
        }
    }
    bool chance = false;
    for (int i = 0; i < b->LevelInfo.KindCount; ++i) chance = chance || b->LevelInfo.Kinds[i].chance != 1.0;
    if (chance) k["chance"] = 1;
    return k;
}

// The kinds as one short text: "name" once, "nameN" for N of them; regions as "regions2".
std::string KindText(const std::map<std::string, int>& kinds) {
    std::string text;
    int regions = 0;
    for (const auto& [name, n] : kinds) {
        if (name.compare(0, 6, "region") == 0) {
            ++regions;
            continue;
        }
        if (!text.empty()) text += ' ';
        text += name;
        if (n > 1) text += "x" + std::to_string(n);
    }
    if (regions) text += " regions" + std::to_string(regions + 1);
    return text;
}

// The set of existing cells.
std::set<std::pair<int, int>> Outline(const CM3* b) {
    std::set<std::pair<int, int>> cells;
    for (const CM3Cell* cell : b->Cells)
        if (cell) cells.insert({cell->Col, cell->Row});
    return cells;
}

// ---- the bot --------------------------------------------------------------------------------------

// The cells the bot plays towards: every coin and trunk, and every power-up (a player sets them
// off, sooner or later); every key while a locked coin is left; every toggle button while a
// toggle space is left; every bomb button (item or floor) while a bomb of its colour is left; the
// fuse of every cannon whose ball would hit a coin or a bomb button.
struct Goal {
    int col, row;
    int extra;  // added to the distance: a power-up counts as farther than a coin at its cell
};

std::vector<Goal> GoalCells(CM3* b) {
    std::vector<Goal> goals;
    bool toggleSpaces = false, lockedCoins = false, bombs[3] = {};
    for (const CM3Cell* cell : b->Cells) {
        if (!cell) continue;
        toggleSpaces = toggleSpaces || cell->IsToggleSpace;
        lockedCoins = lockedCoins || (CM3Cell::GetItemType(cell) == M3_ITEM_COIN &&
                                      static_cast<const CM3CoinItem*>(cell->Item)->Kind == M3_COIN_LOCKED);
        if (CM3Item::GetType(cell->Item) == M3_ITEM_BOMB) {
            const int colour = static_cast<const CM3BombBombButtonItem*>(cell->Item)->Colour;
            if (colour == 1 || colour == 2) bombs[colour] = true;
        }
    }
    for (const CM3Cell* cell : b->Cells) {
        if (!cell) continue;
        const int type = CM3Cell::GetItemType(cell);
        if (type == M3_ITEM_COIN || type == M3_ITEM_TRUNK) goals.push_back({cell->Col, cell->Row, 0});
        if (type == M3_ITEM_BONUS) goals.push_back({cell->Col, cell->Row, kPowerUpDistance});
        if (type == M3_ITEM_TOGGLEBUTTON && toggleSpaces) goals.push_back({cell->Col, cell->Row, 0});
        if (type == M3_ITEM_KEY && lockedCoins) goals.push_back({cell->Col, cell->Row, 0});
        if (type == M3_ITEM_BUTTON) {
            const int colour = static_cast<const CM3BombButtonItem*>(cell->Item)->Colour;
            if (colour >= 1 && colour <= 2 && bombs[colour]) goals.push_back({cell->Col, cell->Row, 0});
        }
        if (cell->HasButton && !cell->ButtonPressed && cell->ButtonColour >= 1 && cell->ButtonColour <= 2 &&
            bombs[cell->ButtonColour])
            goals.push_back({cell->Col, cell->Row, 0});
        if (type == M3_ITEM_CANNON) {
            const auto* cannon = static_cast<const CM3CannonItem*>(cell->Item);
            if (cannon->Mode != 2) continue;
            const int dc[] = {-1, 1, 0, 0}, dr[] = {0, 0, 1, -1};
            for (int c = cannon->MuzzleCol + dc[cannon->Direction], r = cannon->MuzzleRow + dr[cannon->Direction];
                 M3InGrid(c, r); c += dc[cannon->Direction], r += dr[cannon->Direction]) {
                if (!b->GetCell(c, r) || !b->IsCannonBallStop(c, r)) continue;
                const int hit = CM3Cell::GetItemType(b->GetCell(c, r));
                if (hit == M3_ITEM_COIN || hit == M3_ITEM_BUTTON) goals.push_back({cannon->FuseCol, cannon->FuseRow, 0});
                break;
            }
        }
    }
    return goals;
}

// The matching swap nearest to one of the goal cells; among equals one at random. False without one.
bool PickSwap(CM3* b, std::mt19937* rng, int* c1, int* r1, int* c2, int* r2) {
    const std::vector<Goal> goals = GoalCells(b);
    auto distance = [&](int c, int r) {
        int best = 1000;
        for (const Goal& g : goals) best = std::min(best, std::abs(g.col - c) + std::abs(g.row - r) + g.extra);
        return best;
    };
    return PickBotSwapBy(b, rng, distance, c1, r1, c2, r2);
}

// ---- one run ----------------------------------------------------------------------------------

struct Outcome {
    bool finished = false;
    bool won = false;
    int moves = 0;
    double seconds = 0;
    std::string coinsLeft;     // "col,row kind" of every coin left at the end of a lost run
    std::string neverFilled;   // "col,row" of every cell that held no item in the whole run
    int longestCell = -1;      // the cell that stayed empty longest (index), and for how long
    double longestEmpty = 0;
};

// "col,row kind k" of every coin on the board.
std::string CoinsText(const CM3* b) {
    std::string text;
    for (const CM3Cell* cell : b->Cells)
        if (CM3Cell::GetItemType(cell) == M3_ITEM_COIN)
            text += (text.empty() ? "" : " ") + CellName(M3CellIndex(cell->Col, cell->Row)) + " kind " +
                    std::to_string(static_cast<const CM3CoinItem*>(cell->Item)->Kind);
    return text;
}

Outcome Play(const std::string& table, int index, Mode mode, unsigned seed) {
    FlowBoard f("checker_" + std::to_string(index) + "_" + std::to_string(mode) + "_" + std::to_string(seed), mode, 1,
                seed);
    f.h.pyx.files.erase("level\\levels.xml");  // the shipped table
    f.profiles.LoadLevelTableFromText(table.c_str());
    f.h.AddKindPictures(KindNames(ReadContent(LevelFileName(Match3Files(table)[(size_t)index - 1]))));
    CM3* b = f.h.Start("", index);
    Outcome run;
    if (!b || b->FailReason) return run;
    const bool trace = std::getenv("BM_CHECKER_TRACE") != nullptr;
    std::mt19937 rng(seed);
    double lastFilled[M3_CELLS] = {};  // board time at which the cell last held an item (or was a hole)
    bool filled[M3_CELLS] = {};
    double t = 0;
    for (; t < kMaxSeconds && !b->LevelOver; t += kFrameSeconds) {
        if (!b->IntroRunning && b->IsBoardInteractive() && b->IdleTime > kThinkSeconds && b->Flights.empty()) {
            int c1, r1, c2, r2;
            if (PickSwap(b, &rng, &c1, &r1, &c2, &r2)) b->Swap(c1, r1, c2, r2);
        }
        const int collected = b->CoinsCollected;
        f.Step(1, kFrameSeconds);
        if (trace && b->CoinsCollected != collected)
            std::printf("  coin %d of %d at move %d, %.0f s; left: %s\n", b->CoinsCollected, b->LevelInfo.CoinsNeeded,
                        b->MovesMade, t, CoinsText(b).c_str());
        for (int i = 0; i < M3_CELLS; ++i) {
            const CM3Cell* cell = b->Cells[i];
            if (!cell || cell->Item || cell->IncomingItem) {
                filled[i] = true;
                lastFilled[i] = t;
            } else if (t - lastFilled[i] > run.longestEmpty) {
                if (trace && run.longestEmpty <= kEmptyLimitSeconds && t - lastFilled[i] > kEmptyLimitSeconds)
                    std::printf("  cell %s empty since %.0f s:\n%s", CellName(i).c_str(), lastFilled[i], f.h.Picture().c_str());
                run.longestEmpty = t - lastFilled[i];
                run.longestCell = i;
            }
        }
    }
    for (int i = 0; i < M3_CELLS; ++i)
        if (!filled[i]) run.neverFilled += (run.neverFilled.empty() ? "" : " ") + CellName(i);
    run.finished = b->LevelOver;
    run.won = b->LevelWon;
    run.moves = b->MovesMade;
    run.seconds = b->ElapsedTime;
    if (!run.won) run.coinsLeft = CoinsText(b);
    if (trace && !run.finished)
        std::printf("  unfinished: end %d over %d idle %.2f elapsed %.1f moves %d flights %zu dying %zu intro %d "
                    "interactive %d shuffle %d/%d appearing %d dialogs %d%d%d\n%s",
                    b->EndReached, b->LevelOver, b->IdleTime, b->ElapsedTime, b->MovesMade, b->Flights.size(),
                    b->DyingItems.size(), b->IntroRunning, b->IsBoardInteractive(), b->ShuffleRunning,
                    b->ShuffleRequested, b->ItemsAppearing, b->SkipDialog != nullptr, b->Hint != nullptr,
                    b->Help != nullptr, f.h.Picture().c_str());
    return run;
}

// ---- the figures and the rule -------------------------------------------------------------------

// The k-th of the sorted values at the fraction q of the way (0.5 the median, 1 the worst).
template <class T>
T Quantile(std::vector<T> v, double q) {
    if (v.empty()) return T();
    std::sort(v.begin(), v.end());
    return v[(size_t)std::max(0.0, std::ceil(q * (double)v.size()) - 1)];
}

int RoundUp(double value, int step) { return (int)std::ceil(value / step - 1e-9) * step; }

// The rule's margin for the n-th of the count match-3 levels of the table.
double Margin(int n, int count) { return 1.6 - 0.35 * (count > 1 ? (double)(n - 1) / (count - 1) : 0.0); }

struct Config {
    int first = 1, last = 1 << 30;
    int seeds[3] = {11, 7, 7};  // per mode: relaxed play gives the figures, so it has more
    bool modes[3] = {true, true, true};
};

Config ReadConfig() {
    Config c;
    if (const char* range = std::getenv("BM_CHECKER_LEVELS")) {
        c.first = std::max(1, std::atoi(range));
        const char* dash = std::strchr(range, '-');
        c.last = !dash ? c.first : (dash[1] ? std::atoi(dash + 1) : 1 << 30);
    }
    if (const char* seeds = std::getenv("BM_CHECKER_SEEDS"))
        std::fill(std::begin(c.seeds), std::end(c.seeds), std::max(1, std::atoi(seeds)));
    if (const char* modes = std::getenv("BM_CHECKER_MODES")) {
        const std::string list = modes;
        c.modes[RELAXED] = list.find("relaxed") != std::string::npos;
        c.modes[TIMED] = list.find("timed") != std::string::npos;
        c.modes[MOVES] = list.find("moves") != std::string::npos;
    }
    return c;
}

// ---- coins that can be reached --------------------------------------------------------------------

bool SolidWallBetween(const CM3* b, int c1, int r1, int c2, int r2) {
    if (c1 > c2 || r1 > r2) return SolidWallBetween(b, c2, r2, c1, r1);
    const CM3Cell* cell = b->GetCell(c1, r1);
    return cell && (c1 < c2 ? cell->GetRightWallKind() : cell->GetBottomWallKind()) == 1;
}

// The cell can be cleared by a run: it lies in a line of three cells, across or down, with no
// wall between them that never breaks.
bool Clearable(const CM3* b, int col, int row) {
    for (int d = 0; d < 2; ++d)
        for (int start = -2; start <= 0; ++start) {
            bool line = true;
            for (int k = 0; k < 3 && line; ++k) {
                const int c = col + (d == 0 ? start + k : 0), r = row + (d == 1 ? start + k : 0);
                line = b->GetCell(c, r) && (k == 0 || !SolidWallBetween(b, c - (d == 0), r - (d == 1), c, r));
            }
            if (line) return true;
        }
    return false;
}

const int kSteps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

// A neighbour of the cell, with no wall that never breaks between, can be cleared.
bool NeighbourClearable(const CM3* b, int col, int row) {
    for (const auto& s : kSteps) {
        const int c = col + s[0], r = row + s[1];
        if (b->GetCell(c, r) && !SolidWallBetween(b, col, row, c, r) && Clearable(b, c, r)) return true;
    }
    return false;
}

// Every cell of the straight line from one cell to the other exists, with no wall that never
// breaks along it.
bool OpenLine(const CM3* b, int c1, int r1, int c2, int r2) {
    const int dc = (c2 > c1) - (c2 < c1), dr = (r2 > r1) - (r2 < r1);
    for (int c = c1, r = r1; c != c2 || r != r2; c += dc, r += dr)
        if (!b->GetCell(c + dc, r + dr) || SolidWallBetween(b, c, r, c + dc, r + dr)) return false;
    return true;
}

// What the level holds that frees a coin, from the level file and the trunks' content.
struct Helpers {
    std::vector<std::pair<int, int>> keys, drops, torches, leftHalves, rightHalves;
    bool zhuks = false;
    std::set<int> toggleGroups;
};

Helpers FindHelpers(const CM3* b) {
    Helpers h;
    for (const CM3Cell* cell : b->Cells) {
        if (!cell) continue;
        const std::pair<int, int> at{cell->Col, cell->Row};
        const int item = CM3::ItemAttributeOf(*cell);
        if (item == CM3Cell::A_Key) h.keys.push_back(at);
        if (item == CM3Cell::A_Kaplja) h.drops.push_back(at);
        if (item == CM3Cell::A_FireSource) h.torches.push_back(at);
        if (item == CM3Cell::A_Coin && cell->Attr[CM3Cell::A_Coin] == M3_COIN_LEFT) h.leftHalves.push_back(at);
        if (item == CM3Cell::A_Coin && cell->Attr[CM3Cell::A_Coin] == M3_COIN_RIGHT) h.rightHalves.push_back(at);
        if (item == CM3Cell::A_ToggleButton) h.toggleGroups.insert(cell->Attr[CM3Cell::A_ToggleButton]);
        h.zhuks = h.zhuks || cell->Attr[CM3Cell::A_Zhuk] != 0;
        if (CM3Item::GetType(cell->Item) != M3_ITEM_TRUNK) continue;
        for (const CM3TrunkItem::Content* c : static_cast<const CM3TrunkItem*>(cell->Item)->ContentList) {
            const std::pair<int, int> to{c->x, c->y};
            if (c->Key) h.keys.push_back(to);
            if (c->Drop) h.drops.push_back(to);
            if (c->Fire) h.torches.push_back(to);
            if (c->CoinKind == M3_COIN_LEFT) h.leftHalves.push_back(to);
            if (c->CoinKind == M3_COIN_RIGHT) h.rightHalves.push_back(to);
            h.zhuks = h.zhuks || c->ZhukKind != 0;
        }
    }
    return h;
}

// The cells that fire from the level's torches can reach: through every cell that lets fire in,
// across no wall that never breaks.
std::set<std::pair<int, int>> FireReach(const CM3* b, const Helpers& h) {
    std::set<std::pair<int, int>> reached(h.torches.begin(), h.torches.end());
    std::vector<std::pair<int, int>> open(h.torches.begin(), h.torches.end());
    while (!open.empty()) {
        const auto [col, row] = open.back();
        open.pop_back();
        for (const auto& s : kSteps) {
            const int c = col + s[0], r = row + s[1];
            const CM3Cell* cell = b->GetCell(c, r);
            if (!cell || cell->Attr[CM3Cell::A_DisableFire] || SolidWallBetween(b, col, row, c, r)) continue;
            if (reached.insert({c, r}).second) open.push_back({c, r});
        }
    }
    return reached;
}

// Why a coin of the kind at (col, row) could never be collected; empty when it can be.
std::string CoinObstacle(const CM3* b, const Helpers& h, const std::set<std::pair<int, int>>& fire, int kind, int col,
                         int row) {
    const CM3Cell* cell = b->GetCell(col, row);
    if (!cell) return "it lies on a hole";
    if (cell->Attr[CM3Cell::A_ToggleButtonSpace] && !h.toggleGroups.count(cell->Attr[CM3Cell::A_ToggleButtonSpace]))
        return "its toggle space has no button";
    auto any = [](const std::vector<std::pair<int, int>>& cells, auto ok) { return std::any_of(cells.begin(), cells.end(), ok); };
    switch (kind) {
        case M3_COIN_LOCKED:
            if (!any(h.keys, [&](const std::pair<int, int>& k) { return k.second == row && OpenLine(b, k.first, row, col, row); }))
                return "no key can slide to it along its row";
            break;
        case M3_COIN_SHAPE:
            if (!any(h.drops, [&](const std::pair<int, int>& d) { return d.first == col && d.second < row && OpenLine(b, col, d.second, col, row); }))
                return "no drop can fall into it";
            break;
        case M3_COIN_FROZEN: {
            bool near = false;
            for (const auto& s : kSteps)
                near = near || (fire.count({col + s[0], row + s[1]}) && !SolidWallBetween(b, col, row, col + s[0], row + s[1]));
            if (!near) return "no fire can reach it";
            break;
        }
        case M3_COIN_LEFT:
            if (!any(h.rightHalves, [&](const std::pair<int, int>& o) { return o.second == row && o.first > col && OpenLine(b, col, row, o.first, row); }))
                return "no right half can meet it along its row";
            return "";  // the joined coin appears between the halves
        case M3_COIN_RIGHT:
            if (!any(h.leftHalves, [&](const std::pair<int, int>& o) { return o.second == row && o.first < col && OpenLine(b, o.first, row, col, row); }))
                return "no left half can meet it along its row";
            return "";
        case M3_COIN_WITHBUG:
            if (!h.zhuks) return "no zhuk is there to fly off";
            break;
        default:
            break;
    }
    if (!NeighbourClearable(b, col, row)) return "no cell beside it can be cleared";
    return "";
}

// Sets up every match-3 level of the shipped table in turn and hands its file number and board to
// `check`.
template <class Check>
void ForEachShippedLevel(Check check) {
    const std::string table = ReadContent("level/levels.xml");
    const std::vector<int> files = Match3Files(table);
    ASSERT_FALSE(files.empty());
    for (int index = 1; index <= (int)files.size(); ++index) {
        LoadedLevel level(table, index);
        ASSERT_TRUE(level.board->Ready) << "level file " << files[(size_t)index - 1];
        check(files[(size_t)index - 1], static_cast<const CM3*>(level.board));
    }
}

}  // namespace

TEST(LevelChecker, EveryLevelIsWonWithinItsLimits) {
    const std::string table = ReadContent("level/levels.xml");
    const std::vector<int> files = Match3Files(table);
    ASSERT_FALSE(files.empty());
    const Config config = ReadConfig();
    const int count = (int)files.size();
    std::printf("Each level: its limits (seconds/moves) and the rule's; relaxed play: wins of %d seeds, the moves and the\n"
                "seconds needed (median, upper quartile, worst); timed and limited-moves play: wins within its limits;\n"
                "the cell that stayed empty longest in relaxed play, when longer than %.0f s; the kinds its file uses.\n",
                config.seeds[RELAXED], kEmptyLimitSeconds);
    std::printf("  #  file limits   rule     | relaxed  moves        seconds        | timed moves | empty     | kinds\n");
    for (int index = std::max(1, config.first); index <= std::min(count, config.last); ++index) {
        const int file = files[(size_t)index - 1];
        SCOPED_TRACE("level file " + std::to_string(file));
        int timeLimit = 0, movesLimit = 0, coins = 0;
        std::string kinds;
        {
            LoadedLevel level(table, index);
            ASSERT_TRUE(level.board->Ready);
            timeLimit = level.board->LevelInfo.TimeLimit;
            movesLimit = level.board->LevelInfo.MovesLimit;
            coins = level.board->LevelInfo.CoinsNeeded;
            kinds = KindText(LevelKinds(level.board));
        }
        int wins[3] = {};
        std::vector<int> moves;
        std::vector<double> seconds;
        double longestEmpty = 0;
        int longestCell = -1;
        for (Mode mode : {RELAXED, TIMED, MOVES}) {
            if (!config.modes[mode]) continue;
            for (int s = 0; s < config.seeds[mode]; ++s) {
                const unsigned seed = 1 + (unsigned)s + 100u * (unsigned)mode;
                const Outcome run = Play(table, index, mode, seed);
                EXPECT_TRUE(run.finished) << "mode " << mode << " seed " << seed << " did not finish";
                EXPECT_EQ(run.neverFilled, "") << "mode " << mode << " seed " << seed << ": cells that never fill";
                wins[mode] += run.won ? 1 : 0;
                if (mode == RELAXED) {
                    EXPECT_TRUE(run.won) << "seed " << seed << " is not won in relaxed play; coins left: " << run.coinsLeft;
                    moves.push_back(run.moves);
                    seconds.push_back(run.seconds);
                    if (run.longestEmpty > longestEmpty) {
                        longestEmpty = run.longestEmpty;
                        longestCell = run.longestCell;
                    }
                }
            }
        }
        char rule[32] = "-";
        char relaxed[64] = "-";
        if (!moves.empty()) {
            const double m = Margin(index, count);
            std::snprintf(rule, sizeof(rule), "%d/%d",
                          RoundUp(std::max(m * Quantile(seconds, 0.75), kSecondsPerCoin * coins), 10),
                          RoundUp(std::max(m * Quantile(moves, 0.75), kMovesPerCoin * coins), 5));
            std::snprintf(relaxed, sizeof(relaxed), "%d/%d  %3d %3d %3d  %4.0f %4.0f %4.0f", wins[RELAXED],
                          config.seeds[RELAXED],
                          Quantile(moves, 0.5), Quantile(moves, 0.75), Quantile(moves, 1.0), Quantile(seconds, 0.5),
                          Quantile(seconds, 0.75), Quantile(seconds, 1.0));
        }
        char limits[32];
        std::snprintf(limits, sizeof(limits), "%d/%d", timeLimit, movesLimit);
        auto winText = [&](Mode mode) {
            return config.modes[mode] ? std::to_string(wins[mode]) + "/" + std::to_string(config.seeds[mode]) : std::string("-");
        };
        char empty[32] = "-";
        if (longestEmpty > kEmptyLimitSeconds) std::snprintf(empty, sizeof(empty), "%s:%.0fs", CellName(longestCell).c_str(), longestEmpty);
        std::printf("%3d %4d  %-8s %-8s | %-35s | %-5s %-5s | %-9s | %s\n", index, file, limits, rule, relaxed,
                    winText(TIMED).c_str(), winText(MOVES).c_str(), empty, kinds.c_str());
        std::fflush(stdout);
        if (config.modes[TIMED]) {
            EXPECT_GT(2 * wins[TIMED], config.seeds[TIMED]) << "not won within its time limit in most seeds";
        }
        if (config.modes[MOVES]) {
            EXPECT_GT(2 * wins[MOVES], config.seeds[MOVES]) << "not won within its move limit in most seeds";
        }
    }
}

// No two levels of the table share their outline (the set of cells that exist).
TEST(LevelContent, OutlinesDiffer) {
    std::map<std::set<std::pair<int, int>>, int> seen;  // outline -> the first level file with it
    ForEachShippedLevel([&](int file, const CM3* b) {
        const auto [it, fresh] = seen.insert({Outline(b), file});
        EXPECT_TRUE(fresh) << "level files " << it->second << " and " << file << " share their outline";
    });
}

// Every coin of every level, on the board or in a trunk, has what it takes to be collected: a cell
// beside it that a run can clear, and for the coins that must first turn plain, a key in its row,
// a drop above it, fire that can reach it, its other half in its row, a zhuk to fly off, or the
// button of its toggle space.
TEST(LevelContent, EveryCoinCanBeReached) {
    ForEachShippedLevel([](int file, const CM3* b) {
        const Helpers helpers = FindHelpers(b);
        const std::set<std::pair<int, int>> fire = FireReach(b, helpers);
        auto check = [&](int kind, int col, int row) {
            EXPECT_EQ(CoinObstacle(b, helpers, fire, kind, col, row), "")
                << "level file " << file << ": the coin of kind " << kind << " at " << col << "," << row << " cannot be reached";
        };
        for (const CM3Cell* cell : b->Cells) {
            if (!cell) continue;
            if (CM3::ItemAttributeOf(*cell) == CM3Cell::A_Coin) check(cell->Attr[CM3Cell::A_Coin], cell->Col, cell->Row);
            if (CM3Item::GetType(cell->Item) == M3_ITEM_TRUNK)
                for (const CM3TrunkItem::Content* c : static_cast<const CM3TrunkItem*>(cell->Item)->ContentList)
                    if (c->CoinKind) check(c->CoinKind, c->x, c->y);
        }
    });
}

// The reach rule on small boards: what each kind of coin needs, and what strands it.
TEST(LevelContent, ReachRuleNamesWhatAStrandedCoinLacks) {
    struct Case {
        const char* what;
        std::map<std::pair<int, int>, std::string> cells;  // attributes of cells of a 6 x 5 field (else AnyItem)
        int col, row;
        const char* obstacle;                              // "" when the coin can be reached
    };
    const Case cases[] = {
        {"a plain coin in the field", {{{2, 2}, "Coin=\"1\""}}, 2, 2, ""},
        {"a coin walled in on every side",
         {{{2, 2}, "Coin=\"1\" RightWall=\"1\" BottomWall=\"1\""}, {{1, 2}, "AnyItem=\"1\" RightWall=\"1\""},
          {{2, 1}, "AnyItem=\"1\" BottomWall=\"1\""}},
         2, 2, "no cell beside it can be cleared"},
        {"a locked coin with a key in its row", {{{4, 3}, "Coin=\"3\""}, {{0, 3}, "Key=\"1\""}}, 4, 3, ""},
        {"a locked coin with the key in another row", {{{4, 3}, "Coin=\"3\""}, {{0, 2}, "Key=\"1\""}}, 4, 3,
         "no key can slide to it along its row"},
        {"a locked coin with a wall between it and the key",
         {{{4, 3}, "Coin=\"3\""}, {{0, 3}, "Key=\"1\""}, {{2, 3}, "AnyItem=\"1\" RightWall=\"1\""}}, 4, 3,
         "no key can slide to it along its row"},
        {"a mould under a drop", {{{3, 4}, "Coin=\"4\""}, {{3, 0}, "Kaplja=\"1\""}}, 3, 4, ""},
        {"a mould beside a drop", {{{3, 4}, "Coin=\"4\""}, {{2, 0}, "Kaplja=\"1\""}}, 3, 4, "no drop can fall into it"},
        {"a frozen coin with a torch", {{{5, 4}, "Coin=\"6\""}, {{0, 0}, "FireSource=\"1\""}}, 5, 4, ""},
        {"a frozen coin without a torch", {{{5, 4}, "Coin=\"6\""}}, 5, 4, "no fire can reach it"},
        {"a frozen coin behind cells that keep fire out",
         {{{5, 4}, "Coin=\"6\""}, {{0, 0}, "FireSource=\"1\""}, {{4, 4}, "AnyItem=\"1\" DisableFire=\"1\""},
          {{5, 3}, "AnyItem=\"1\" DisableFire=\"1\""}},
         5, 4, "no fire can reach it"},
        {"a left half with its right half", {{{0, 1}, "Coin=\"7\""}, {{4, 1}, "Coin=\"8\""}}, 0, 1, ""},
        {"a left half alone", {{{0, 1}, "Coin=\"7\""}}, 0, 1, "no right half can meet it along its row"},
        {"a coin with a bug and no zhuk", {{{2, 2}, "Coin=\"9\""}}, 2, 2, "no zhuk is there to fly off"},
        {"a coin with a bug and a zhuk", {{{2, 2}, "Coin=\"9\""}, {{4, 4}, "AnyItem=\"1\" Zhuk=\"1\""}}, 2, 2, ""},
        {"a coin on a toggle space without its button", {{{2, 2}, "Coin=\"1\" ToggleButtonSpace=\"1\""}}, 2, 2,
         "its toggle space has no button"},
        {"a coin on a toggle space with its button", {{{2, 2}, "Coin=\"1\" ToggleButtonSpace=\"1\""}, {{0, 4}, "ToggleButton=\"1\""}},
         2, 2, ""},
    };
    for (const Case& k : cases) {
        std::string text = "<Level><Item fname=\"a\" /><Item fname=\"b\" /><Item fname=\"c\" />";
        for (int r = 0; r < 5; ++r) {
            text += "<Line num=\"" + std::to_string(r + 3) + "\">";
            for (int c = 0; c < 6; ++c) {
                auto it = k.cells.find({c, r});
                text += "<Cell num=\"" + std::to_string(c + 5) + "\" " + (it == k.cells.end() ? "AnyItem=\"1\"" : it->second) + " />";
            }
            text += "</Line>";
        }
        board_test::BoardHarness h;
        h.pyx.fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
        h.UseBoardDef();
        h.UseLevelTable(1);
        h.AddKindPictures({"a", "b", "c"});
        const CM3* b = h.Start(text + "</Level>");
        ASSERT_TRUE(b->Ready) << k.what;
        const Helpers helpers = FindHelpers(b);
        const int kind = b->GetCell(k.col + 5, k.row + 3)->Attr[CM3Cell::A_Coin];
        EXPECT_EQ(CoinObstacle(b, helpers, FireReach(b, helpers), kind, k.col + 5, k.row + 3), k.obstacle) << k.what;
    }
}

// Every trunk cell belongs to a whole chest: a 2 by 2 block whose top-left cell holds the content.
// A trunk cell outside one never goes, and the level can then never be won.
TEST(LevelContent, EveryChestIsWhole) {
    ForEachShippedLevel([](int file, const CM3* b) {
        auto isTrunk = [&](int c, int r, bool top) {
            const CM3Cell* cell = b->GetCell(c, r);
            return CM3Cell::GetItemType(cell) == M3_ITEM_TRUNK &&
                   (!top || static_cast<const CM3TrunkItem*>(cell->Item)->HasContent);
        };
        for (const CM3Cell* cell : b->Cells) {
            if (CM3Cell::GetItemType(cell) != M3_ITEM_TRUNK) continue;
            const int c = cell->Col, r = cell->Row;
            bool whole = false;
            for (int dc = 0; dc <= 1 && !whole; ++dc)
                for (int dr = 0; dr <= 1 && !whole; ++dr)
                    whole = isTrunk(c - dc, r - dr, true) && isTrunk(c - dc + 1, r - dr, false) &&
                            isTrunk(c - dc, r - dr + 1, false) && isTrunk(c - dc + 1, r - dr + 1, false);
            EXPECT_TRUE(whole) << "level file " << file << ": the trunk cell " << c << "," << r << " belongs to no whole chest";
        }
    });
}
