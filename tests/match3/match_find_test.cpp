// Finding runs on snapshots: overlapping triples, walls, arrows, the landing wait; and resolving
// them on the board: chains, the match count, the swap records and the sounds.
#include "tests/match3/swap_board.h"

#include <gtest/gtest.h>

#include <cstring>

using swap_test::MapBoard;

namespace {

int MaskCount(const M3HitMask& mask) {
    int n = 0;
    for (unsigned char b : mask.Cells) n += b != 0;
    return n;
}

}  // namespace

TEST(MatchFind, RunsInTheSnapshot) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int runs;
        int cells;
    };
    const Case cases[] = {
        {"three in a row", {"000"}, 1, 3},
        {"four in a row counts two", {"0000"}, 2, 4},
        {"five in a row counts three", {"00000"}, 3, 5},
        {"three in a column", {"0", "0", "0"}, 1, 3},
        {"L shape shares a cell", {"000", "0..", "0.."}, 2, 5},
        {"T shape", {"000", ".0.", ".0."}, 2, 5},
        {"two colours", {"010"}, 0, 0},
        {"only the third differs in a row", {"001"}, 0, 0},
        {"only the third differs in a column", {"0", "0", "1"}, 0, 0},
        {"only the first differs", {"100"}, 0, 0},
        {"a gap", {"00 0"}, 0, 0},
        {"a hole between", {"00.0"}, 0, 0},
        {"a box in the line", {"0C00"}, 0, 0},
        {"run at the right edge", {"................000"}, 1, 3},
        {"run at the bottom edge", {"0", "1", "2", "3", "4", "0", "1", "2", "3", "4", "0", "1", "2", "3", "3", "3"}, 1, 3},
    };
    for (const Case& k : cases) {
        MapBoard b(k.rows);
        M3Snapshot snapshot;
        b.board.SnapshotItems(&snapshot);
        M3HitMask mask;
        std::memset(mask.Cells, 0xEE, sizeof(mask.Cells));  // stale bits must not survive
        EXPECT_EQ(b.board.FindMatches(snapshot, &mask), k.runs) << k.name;
        EXPECT_EQ(MaskCount(mask), k.cells) << k.name;
        EXPECT_EQ(b.board.FindMatches(snapshot, nullptr), k.runs) << k.name << " without a mask";
    }
}

TEST(MatchFind, WallsBreakRuns) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int col, row;
        bool right;  // right wall, else bottom wall
        int runs;
    };
    const Case cases[] = {
        {"right wall between the second and the third", {"000"}, 1, 0, true, 0},
        {"right wall between the first and the second", {"000"}, 0, 0, true, 0},
        {"right wall after the run", {"000"}, 2, 0, true, 1},
        {"bottom wall inside a column", {"0", "0", "0"}, 0, 1, false, 0},
        {"bottom wall under the column", {"0", "0", "0", "1"}, 0, 2, false, 1},
        {"bottom wall does not cut a row", {"000", "111"}, 1, 0, false, 2},
    };
    for (const Case& k : cases) {
        MapBoard b(k.rows);
        CM3Cell* cell = b.board.GetCell(k.col, k.row);
        (k.right ? cell->RightWallOn : cell->BottomWallOn) = true;
        EXPECT_EQ(b.RunsNow(), k.runs) << k.name;
    }
}

TEST(MatchFind, PiecesThatDoNotMatch) {
    // Arrows never form a column, but they do form a row.
    {
        MapBoard b({"000", "0..", "0.."});
        b.board.LevelInfo.Kinds[0].Arrow = true;
        EXPECT_EQ(b.RunsNow(), 1);
    }
    // A piece that is swapping, being removed, counting down or sparkling breaks its run, and so
    // does its cell under fog, dark black fog or a toggle space.
    struct Case {
        const char* name;
        void (*spoil)(CM3Item*, CM3Cell*);
    };
    const Case cases[] = {
        {"swapping", [](CM3Item* i, CM3Cell*) { i->Swapping = 1; }},
        {"removing", [](CM3Item* i, CM3Cell*) { i->Removing = 1; }},
        {"countdown", [](CM3Item* i, CM3Cell*) { i->Countdown = 0.5; }},
        {"sparkle", [](CM3Item* i, CM3Cell*) { i->Sparkle = 1; }},
        {"item fog", [](CM3Item*, CM3Cell* c) { c->FogBlocks = true; }},
        {"dark black fog", [](CM3Item*, CM3Cell* c) { c->Attr[CM3Cell::A_BlackFog] = 1; c->BlackFogStrength = 0; }},
        {"toggle space", [](CM3Item*, CM3Cell* c) { c->IsToggleSpace = true; }},
        {"zhuk", [](CM3Item*, CM3Cell* c) { c->ZhukState = 1; }},
    };
    for (const Case& k : cases) {
        MapBoard b({"000"});
        k.spoil(b.ItemAt(1, 0), b.board.GetCell(1, 0));
        EXPECT_EQ(b.RunsNow(), 0) << k.name;
    }
    MapBoard lit({"000"});
    lit.board.GetCell(1, 0)->Attr[CM3Cell::A_BlackFog] = 1;
    lit.board.GetCell(1, 0)->BlackFogStrength = 4;  // thinned black fog no longer hides the piece
    EXPECT_EQ(lit.RunsNow(), 1);
}

TEST(MatchFind, NothingOnceTheGoalsAreDone) {
    MapBoard b({"000"});
    b.board.GoalsDone = true;
    EXPECT_EQ(b.RunsNow(), 0);
}

// A piece falling into the end cell of a run that cannot fall further holds back every run of
// the board until it has landed; one that can still fall on does not.
TEST(MatchFind, LandingWait) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int col, row;  // the cell with the incoming piece
        int runs;
    };
    const Case cases[] = {
        {"left end, full below", {"1 000", "11111"}, 1, 0, 0},
        {"right end, full below", {"000 ", "1111"}, 3, 0, 0},
        {"left end, free below", {" 000", " 111"}, 0, 0, 2},
        {"left end, free down-right", {"1 000", "11 11"}, 1, 0, 1},
        {"left end in column 0, full below", {" 000", "1111"}, 0, 0, 0},
        {"right end in column 18, full below", {"...............000 ", "...............1111"}, 18, 0, 0},
        {"nothing below the end", {"1111", " 000"}, 0, 1, 0},
        {"top of a column, full beside", {"1 2", "203", "104", "302"}, 1, 0, 0},
        {"top of a column, free beside", {"1 2", " 03", "104", "302"}, 1, 0, 1},
        {"not an end of any run", {"000 1 ", "111111"}, 5, 0, 5},
    };
    for (const Case& k : cases) {
        MapBoard b(k.rows);
        CM3Cell* cell = b.board.GetCell(k.col, k.row);
        ASSERT_NE(cell, nullptr) << k.name;
        CM3StandartItem* falling = CM3StandartItem::Create(2, nullptr, false);
        falling->Falling = 1;
        cell->IncomingItem = falling;
        EXPECT_EQ(b.RunsNow(), k.runs) << k.name;
    }
    // A wall between the run and the end cell keeps the incoming piece out of the run's business.
    MapBoard walled({" 000", "1111"});
    walled.board.GetCell(0, 0)->RightWallOn = true;
    walled.board.GetCell(0, 0)->IncomingItem = CM3StandartItem::Create(2, nullptr, false);
    EXPECT_EQ(walled.RunsNow(), 3);
}

TEST(MatchResolve, RemovesRunsCountsThemAndClearsTheSwapRecords) {
    MapBoard b({"00000", "12121"});
    b.board.LastSwap[0] = {true, 2, 0};
    b.board.LastSwap[1] = {true, 2, 1};
    b.board.ResolveMatches();
    EXPECT_EQ(b.board.MatchCount, 3);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(b.ItemAt(c, 0)->Removing, 'M') << c;
        EXPECT_EQ(b.ItemAt(c, 1)->Removing, 0) << c;
    }
    EXPECT_FALSE(b.board.LastSwap[0].Set);
    EXPECT_TRUE(b.board.LastSwap[1].Set);  // no piece of a run in that cell
    EXPECT_EQ(b.ItemAt(2, 0)->SwapMatched, 1);
    EXPECT_EQ(b.ItemAt(1, 0)->SwapMatched, 0);
    // Flagged pieces are no longer matchable: the next frame's resolution finds nothing new.
    b.board.ResolveMatches();
    EXPECT_EQ(b.board.MatchCount, 3);
}

TEST(MatchResolve, AChainedPieceLosesItsChainAndStays) {
    MapBoard b({"000", "1C1"});
    b.ItemAt(1, 0)->Chained = 1;
    b.board.ResolveMatches();
    EXPECT_EQ(b.ItemAt(1, 0)->Chained, 0);
    EXPECT_EQ(b.ItemAt(1, 0)->Removing, 0);
    EXPECT_NE(b.ItemAt(0, 0)->Removing, 0);
    EXPECT_NE(b.ItemAt(2, 0)->Removing, 0);
    ASSERT_EQ(b.board.DebrisList.size(), 1u);
    // The chained cell is not a cleared cell for the hit handlers: the box under it stays.
    EXPECT_EQ(b.ItemAt(1, 1)->Removing, 0);
}

TEST(MatchResolve, IceUnderARunIsHit) {
    MapBoard b({"000"});
    b.board.GetCell(1, 0)->HasIce = true;
    // Iced pieces still match (only swapping is refused on ice).
    b.board.ResolveMatches();
    EXPECT_TRUE(b.board.GetCell(1, 0)->IceHit);
    EXPECT_FALSE(b.board.GetCell(0, 0)->IceHit);
}

TEST(MatchResolve, TheSwapRunSoundsDifferentFromACascade) {
    struct Case {
        bool swapRecord;
        int heard, silent;
    };
    const Case cases[] = {{true, M3_SND_COLLAPSE3A, M3_SND_SECOND_COLLAPSE},
                          {false, M3_SND_SECOND_COLLAPSE, M3_SND_COLLAPSE3A}};
    for (const Case& k : cases) {
        MapBoard b({"000"});
        items_test::ItemsSound sound;
        ASSERT_TRUE(sound.ready);
        CSoundEffect* heard = sound.Add(b, k.heard, "heard.ogg");
        CSoundEffect* silent = sound.Add(b, k.silent, "silent.ogg");
        ASSERT_TRUE(heard && silent);
        if (k.swapRecord) b.board.LastSwap[0] = {true, 0, 0};
        b.board.ResolveMatches();
        EXPECT_TRUE(heard->IsPlaying()) << k.swapRecord;
        EXPECT_FALSE(silent->IsPlaying()) << k.swapRecord;
    }
}
