// The level checker: a simple bot plays every match-3 level of the shipped table headless, from
// several seeds, in each game mode, and prints the win rates. A level fails the check when it
// cannot be finished (no end dialog within a long bound), when the bot cannot win it in relaxed
// play, or when no seed wins it within its time or move limit.
#include "tests/match3/flow_board.h"

#include "match3/items/CM3Item.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace flow_test;

namespace {

std::string ReadContent(const std::string& name) {
    std::ifstream in(std::string(BM_TEST_SOURCE_DIR) + "/content/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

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

struct Outcome {
    bool finished = false;
    bool won = false;
};

// The bot: once the board is at rest it makes the matching swap nearest to a goal (ties at random).
Outcome Play(int index, const std::string& table, Mode mode, unsigned seed) {
    FlowBoard f("checker_" + std::to_string(index) + "_" + std::to_string(mode) + "_" + std::to_string(seed), mode, 1,
                seed);
    f.h.pyx.files.erase("level\\levels.xml");  // the shipped table
    f.profiles.LoadLevelTableFromText(table.c_str());
    const int file = Match3Files(table)[(size_t)index - 1];
    char name[32];
    std::snprintf(name, sizeof(name), "level/%03d.xml", file);
    f.h.AddKindPictures(KindNames(ReadContent(name)));
    CM3* b = f.h.Start("", index);
    Outcome out;
    if (!b || b->FailReason) return out;
    std::mt19937 rng(seed);
    const double dt = 1.0 / 30.0;
    const double kMaxSeconds = 3600.0;
    const int kMaxMoves = 600;
    for (double t = 0; t < kMaxSeconds && b->MovesMade < kMaxMoves; t += dt) {
        if (b->LevelOver) {
            out.finished = true;
            out.won = b->LevelWon;
            return out;
        }
        if (!b->IntroRunning && b->IsBoardInteractive() && b->IdleTime > 0.2 && b->Flights.empty()) {
            int c1, r1, c2, r2;
            if (PickBotSwap(b, &rng, &c1, &r1, &c2, &r2)) b->Swap(c1, r1, c2, r2);
        }
        f.Step(1, dt);
    }
    if (std::getenv("BM_CHECKER_TRACE"))
        std::printf("  unfinished: end %d over %d idle %.2f elapsed %.1f moves %d flights %zu dying %zu intro %d "
                    "interactive %d shuffle %d/%d appearing %d dialogs %d%d%d\n",
                    b->EndReached, b->LevelOver, b->IdleTime, b->ElapsedTime, b->MovesMade, b->Flights.size(),
                    b->DyingItems.size(), b->IntroRunning, b->IsBoardInteractive(), b->ShuffleRunning,
                    b->ShuffleRequested, b->ItemsAppearing, b->SkipDialog != nullptr, b->Hint != nullptr,
                    b->Help != nullptr);
    return out;
}

}  // namespace

TEST(LevelChecker, EveryLevelOfTheTableCanBeFinishedAndWon) {
    const std::string table = ReadContent("level/levels.xml");
    std::vector<int> files = Match3Files(table);
    if (const char* only = std::getenv("BM_CHECKER_ONLY")) files.resize(std::min(files.size(), (size_t)std::atoi(only)));
    ASSERT_FALSE(files.empty());
    const unsigned seeds[] = {1, 2, 3};
    const Mode modes[] = {RELAXED, TIMED, MOVES};
    std::printf("level file  relaxed  timed  moves   (wins of %zu seeds)\n", std::size(seeds));
    for (size_t i = 0; i < files.size(); ++i) {
        const int index = (int)i + 1;
        int wins[3] = {};
        for (Mode mode : modes) {
            for (unsigned seed : seeds) {
                const Outcome o = Play(index, table, mode, seed);
                EXPECT_TRUE(o.finished) << "level file " << files[i] << " mode " << mode << " seed " << seed
                                        << " did not finish";
                wins[mode] += o.won ? 1 : 0;
            }
        }
        std::printf("%5d %4d  %7d  %5d  %5d\n", index, files[i], wins[RELAXED], wins[TIMED], wins[MOVES]);
        EXPECT_EQ(wins[RELAXED], (int)std::size(seeds)) << "level file " << files[i] << " is not won in relaxed play";
        EXPECT_GT(wins[TIMED], 0) << "level file " << files[i] << " is never won within its time limit";
        EXPECT_GT(wins[MOVES], 0) << "level file " << files[i] << " is never won within its move limit";
    }
}
