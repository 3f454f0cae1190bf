// The stuck-board check: the reshuffle of a board without a move (its invariants, its animation,
// its bound on a board where no layout has a move) and the dice planted when one move is left.
#include "tests/match3/swap_board.h"

#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3KeyItem.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace board_test;
using swap_test::MapBoard;

namespace {

CM3* StartStuckBoard(BoardHarness& h) {
    h.UseBoardDef();
    h.UseLevelTable();
    h.AddKindPictures({"gem_a", "gem_b", "gem_c"});
    return h.Start(BoardHarness::Fixture("stuck_board.xml"));
}

int Runs(const CM3& b) {
    M3Snapshot snapshot;
    b.SnapshotItems(&snapshot);
    return b.FindMatches(snapshot, nullptr);
}

// Runs the check as the frame loop does once the board has been idle long enough, for as many
// frames as a reshuffle it starts takes to find its layout (bounded).
void CheckAfterIdle(CM3& b, double idle) {
    b.IdleTime = idle;
    b.CheckNoMoves(0.0);
    for (int i = 0; i < 100 && b.ShuffleRunning && b.ReshuffleSearch.Active(); ++i) b.CheckNoMoves(0.0);
}

}  // namespace

TEST(Reshuffle, AStuckBoardGetsAMoveAndKeepsItsFixedPieces) {
    BoardHarness h(7);
    CM3* b = StartStuckBoard(h);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->CountPossibleMoves(), 0) << h.Picture();
    CM3Item* chained = h.Item(2, 1);
    CM3Item* kept = h.Item(4, 3);
    ASSERT_TRUE(chained && chained->Chained);

    CheckAfterIdle(*b, 1.4);
    EXPECT_FALSE(b->ShuffleRunning) << "not idle long enough";
    // The frame loop finds the board stuck once it has been idle for 1.5 s.
    b->IdleTime = 0.0;
    int frames = 0;
    while (!b->ShuffleRunning && frames < 900) {
        h.Step();
        ++frames;
    }
    ASSERT_TRUE(b->ShuffleRunning) << h.Picture();
    EXPECT_GE(frames, 90);
    EXPECT_GE(b->LastReshuffleAttempts, 1);
    EXPECT_LT(b->LastReshuffleAttempts, CM3::kMaxReshuffles);
    EXPECT_EQ(Runs(*b), 0) << h.Picture();
    EXPECT_GT(b->CountPossibleMoves(), 0) << h.Picture();
    EXPECT_GT(b->PossibleMoves, 0);
    EXPECT_EQ(h.Item(2, 1), chained);
    EXPECT_TRUE(chained->Chained);
    EXPECT_EQ(h.Item(4, 3), kept);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 4; ++r) {
            ASSERT_EQ(h.ItemType(c, r), M3_ITEM_STANDART) << c << "," << r;
            EXPECT_EQ(h.Item(c, r)->Col, c);
            EXPECT_EQ(h.Item(c, r)->Row, r);
        }
    // The new pieces fade in over the old ones.
    EXPECT_NE(static_cast<CM3StandartItem*>(h.Item(0, 0))->MorphFrom, nullptr);

    // The animation speeds up for one second, then everything is back at rest.
    double t = 0.0, last = 0.0;
    while (b->ShuffleRunning && t < 3.0) {
        h.Step(1, 0.01);
        t += 0.01;
        if (b->ShuffleRunning) {
            EXPECT_GT(b->ShuffleAnim, last);
            last = b->ShuffleAnim;
        }
    }
    EXPECT_NEAR(t, 1.0, 0.015);
    EXPECT_EQ(b->ShuffleAnim, 0.0);
    EXPECT_EQ(b->ShuffleAnimSpeed, 0.0);
    // With a move known, a long idle board is not reshuffled again.
    CM3Item* before = h.Item(0, 0);
    b->PossibleMoves = 2;
    CheckAfterIdle(*b, 10.0);
    EXPECT_FALSE(b->ShuffleRunning);
    EXPECT_EQ(h.Item(0, 0), before);
}

TEST(Reshuffle, ABoardWithoutAnyLayoutIsTriedOnceWithinTheBound) {
    // Two cells can never hold a run: every layout fails.
    MapBoard b({"01"}, 2);
    CheckAfterIdle(b.board, 2.0);
    ASSERT_TRUE(b.board.ShuffleRunning);
    EXPECT_EQ(b.board.LastReshuffleAttempts, CM3::kMaxReshuffles);
    EXPECT_TRUE(b.board.ReshuffleHopeless);
    for (int i = 0; i < 120; ++i) b.board.CheckNoMoves(0.01);
    EXPECT_FALSE(b.board.ShuffleRunning);
    // Idle again: nothing changed on the board, so no new attempt is made.
    b.board.LastReshuffleAttempts = 0;
    CheckAfterIdle(b.board, 5.0);
    EXPECT_FALSE(b.board.ShuffleRunning);
    EXPECT_EQ(b.board.LastReshuffleAttempts, 0);
    // Once an item leaves the board it is worth another try.
    b.board.IdleTime = 0.0;
    b.ItemAt(0, 0)->Removing = 1;
    b.Frames(15, 0.01);
    EXPECT_FALSE(b.board.ReshuffleHopeless);
    CheckAfterIdle(b.board, 5.0);
    EXPECT_TRUE(b.board.ShuffleRunning);
    EXPECT_EQ(b.board.LastReshuffleAttempts, CM3::kMaxReshuffles);

    // With one kind only every attempt lays the same board: one attempt is enough to know.
    MapBoard one({"0.0"}, 1);
    CheckAfterIdle(one.board, 2.0);
    EXPECT_EQ(one.board.LastReshuffleAttempts, 1);
    EXPECT_TRUE(one.board.ReshuffleHopeless);
}

// A dice fired on a board that has no layout with a move still gets its reshuffle: the board
// is not interactive while the dice's request waits, and it must not wait for ever.
TEST(Reshuffle, ADiceOnAHopelessBoardIsServedAndTheBoardPlaysOn) {
    // The blocks can never line up three; the two cells of the second move region never make a
    // move, so the dice (a move of its own region) cannot save the board either.
    MapBoard b({"01.23.....01", "23.01", ".....", "01.23", "23.01"}, 4);
    b.board.GetCell(10, 0)->Attr[CM3Cell::A_NeedMoves] = 1;
    b.board.GetCell(11, 0)->Attr[CM3Cell::A_NeedMoves] = 1;
    CM3BonusItem* dice = b.Put(6, 0, new CM3BonusItem());
    dice->SetKind(M3_BONUS_DICE, true);
    CheckAfterIdle(b.board, 2.0);
    ASSERT_TRUE(b.board.ShuffleRunning);
    ASSERT_TRUE(b.board.ReshuffleHopeless);
    b.Frames(90);
    ASSERT_FALSE(b.board.ShuffleRunning);
    ASSERT_TRUE(b.board.IsBoardInteractive());

    b.board.OnBonusClick(6, 0);
    b.board.OnBonusClick(6, 0);
    ASSERT_TRUE(dice->Activated);
    EXPECT_FALSE(b.board.IsBoardInteractive()) << "the request holds the board";
    int frames = 0;
    while (!b.board.IsBoardInteractive() && frames < 300) {
        b.Frames(1);
        ++frames;
    }
    EXPECT_TRUE(b.board.IsBoardInteractive()) << "still waiting after 5 s";
    EXPECT_FALSE(b.board.ShuffleRequested);
    EXPECT_GE(frames, 60) << "the reshuffle's second";
    EXPECT_TRUE(dice->Removing) << "the dice is spent";
}

namespace {

// Boards whose reshuffles were recorded with the search that made a new piece per free cell and
// attempt and judged every attempt by the run finder and the move count over the whole board.
struct Recorded {
    const char* name;
    std::vector<std::string> rows;
    int kinds;
    bool requested;  // by a dice (the board has moves)
    void (*prepare)(MapBoard&);
};

void Region(MapBoard& b, int col, int row, int region) { b.board.GetCell(col, row)->Attr[CM3Cell::A_NeedMoves] = region; }

const Recorded kRecorded[] = {
    // Four blocks of 2x2: no layout has a move.
    {"blocks", {"01.23", "23.01", ".....", "01.23", "23.01"}, 4, false, [](MapBoard&) {}},
    // A diagonal layout without a move, a chained piece and a piece on a cell that keeps it.
    {"stuck", {"01201", "12012", "20120", "01201"}, 3, false,
     [](MapBoard& b) {
         b.ItemAt(2, 1)->Chained = 1;
         b.board.GetCell(4, 3)->Attr[CM3Cell::A_DisableBonus] = 1;
     }},
    // A second move region of two cells never has a move, however the first is laid out.
    {"regions", {"012340....01", "123401", "234012", "340123", "401234"}, 5, false,
     [](MapBoard& b) {
         Region(b, 10, 0, 1);
         Region(b, 11, 0, 1);
     }},
    // A piece waiting to land at the end of the top row holds back every run beside it.
    {"falling", {"012 1", "12012", "20120", "01201"}, 3, true,
     [](MapBoard& b) {
         CM3StandartItem* piece = CM3StandartItem::Create(1, nullptr, false);
         piece->Col = piece->TargetCol = 3;
         piece->Row = piece->TargetRow = 0;
         piece->Landed = 1;
         b.board.GetCell(3, 0)->IncomingItem = piece;
         b.board.GetCell(3, 0)->Busy[1] = true;
     }},
    // Walls of two kinds, an arrow kind, item fog, black fog, a toggle space, ice, a chained piece,
    // a cell that keeps its piece, a box, a stone, a rocket, and a small second region.
    {"features", {"0123401", "1234C12", "23S0123", "3012340", "4123401", "0123 02"}, 5, true,
     [](MapBoard& b) {
         b.board.LevelInfo.Kinds[4].Arrow = true;
         b.board.GetCell(2, 1)->RightWallOn = true;
         b.board.GetCell(2, 1)->RightWallKind = 1;
         b.board.GetCell(4, 2)->BottomWallOn = true;
         b.board.GetCell(4, 2)->BottomWallKind = 2;
         b.board.CreateItemFog(1, 3);
         b.board.GetCell(5, 0)->Attr[CM3Cell::A_BlackFog] = 1;
         b.board.CreateBlackFog(5, 0);
         b.board.GetCell(0, 4)->IsToggleSpace = true;
         b.board.GetCell(3, 3)->HasIce = true;
         b.ItemAt(6, 1)->Chained = 1;
         b.board.GetCell(0, 0)->Attr[CM3Cell::A_DisableBonus] = 1;
         for (const auto& at : {std::make_pair(6, 3), std::make_pair(6, 4), std::make_pair(6, 5), std::make_pair(5, 5)})
             Region(b, at.first, at.second, 2);
         b.Put(3, 5, new CM3BonusItem())->SetKind(M3_BONUS_ROCKET, true);
     }},
};

// The board of a recorded case, its random stream seeded, idle and asking for a reshuffle; the
// check then runs frame by frame until the reshuffle has been laid (bounded).
void ReshuffleRecorded(const Recorded& k, unsigned seed, MapBoard& b) {
    k.prepare(b);
    b.pyx.Random_Seed(static_cast<int>(seed));
    b.board.ShuffleRequested = k.requested;
    CheckAfterIdle(b.board, 2.0);
}

}  // namespace

// The same random stream lays the same board as before, found or given up after 10000 attempts.
TEST(Reshuffle, LaysTheRecordedBoards) {
    struct Result {
        const char* name;
        unsigned seed;
        int attempts;
        bool hopeless;
        std::vector<std::string> rows;
    };
    const Result results[] = {
        {"blocks", 1, 10000, true, {"23.22", "21.32", "", "00.30", "20.12"}},
        {"blocks", 2, 10000, true, {"23.13", "31.21", "", "03.22", "33.00"}},
        {"blocks", 3, 10000, true, {"21.01", "32.12", "", "13.20", "13.02"}},
        {"stuck", 1, 4, false, {"01021", "22020", "02100", "21201"}},
        {"stuck", 2, 5, false, {"01120", "21010", "00221", "01211"}},
        {"stuck", 3, 2, false, {"10101", "22002", "11212", "10121"}},
        {"regions", 1, 10000, true, {"014104....01", "042441", "302420", "304001", "422000"}},
        {"regions", 2, 10000, true, {"400341....12", "142212", "022003", "124043", "400221"}},
        {"regions", 3, 10000, true, {"142403....23", "230202", "103113", "141221", "422420"}},
        {"falling", 1, 1, false, {"020+1", "12211", "00112", "02022"}},
        {"falling", 2, 1, false, {"221+1", "12002", "00100", "01122"}},
        {"falling", 3, 2, false, {"010+1", "22021", "11212", "10102"}},
        {"features", 1, 485, false, {"0342232", "2133C12", "11S4343", "2201402", "4230402", "441* 24"}},
        {"features", 2, 27, false, {"0213014", "4424C42", "03S1403", "4403112", "4141232", "212* 21"}},
        {"features", 3, 6, false, {"0124414", "0234C42", "32S2243", "4141401", "4004141", "210* 14"}},
    };
    for (const Result& want : results) {
        const Recorded* k = nullptr;
        for (const Recorded& r : kRecorded)
            if (std::string(r.name) == want.name) k = &r;
        ASSERT_NE(k, nullptr) << want.name;
        SCOPED_TRACE(std::string(want.name) + ", seed " + std::to_string(want.seed));
        MapBoard b(k->rows, k->kinds);
        ReshuffleRecorded(*k, want.seed, b);
        EXPECT_EQ(b.board.LastReshuffleAttempts, want.attempts);
        EXPECT_EQ(b.board.ReshuffleHopeless, want.hopeless);
        for (size_t r = 0; r < want.rows.size(); ++r) EXPECT_EQ(b.Row(static_cast<int>(r)), want.rows[r]) << "row " << r;
    }
}

// Each attempt is judged as the run finder and the move count judge the board it lays: on random
// boards of every feature the two rules read, after a single attempt the board holds a run or lacks
// a move exactly when the search says it found nothing.
TEST(Reshuffle, AnAttemptIsJudgedAsTheBoardItLays) {
    std::mt19937 rng(2024);
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    int found = 0, failed = 0;
    for (int round = 0; round < 400; ++round) {
        const int cols = 3 + static_cast<int>(rng() % 6), rows = 3 + static_cast<int>(rng() % 5);
        std::vector<std::string> map(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), '0'));
        for (std::string& row : map)
            for (char& ch : row) ch = chance(8) ? '.' : chance(6) ? ' ' : chance(5) ? 'S' : chance(4) ? 'C' : '0';
        MapBoard b(map, 2 + static_cast<int>(rng() % 4));
        CM3& board = b.board;
        if (chance(30)) board.LevelInfo.Kinds[rng() % 2].Arrow = true;
        board.GoalsDone = chance(4);
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r) {
                CM3Cell* cell = board.GetCell(c, r);
                if (!cell) continue;
                if (chance(8)) cell->RightWallOn = true;
                if (chance(8)) cell->BottomWallOn = true;
                if (chance(4)) cell->FogBlocks = cell->HasFog = true;
                if (chance(4)) cell->HasIce = true;
                if (chance(3)) cell->IsToggleSpace = true;
                if (chance(3)) cell->Attr[CM3Cell::A_DisableBonus] = 1;
                if (chance(4)) cell->Attr[CM3Cell::A_BlackFog] = 1, cell->BlackFogStrength = chance(50) ? 0 : 5;
                if (chance(15)) cell->Attr[CM3Cell::A_NeedMoves] = static_cast<int>(rng() % 6) - 1;
                if (chance(1)) cell->PendingBonusKind = M3_BONUS_DICE;
                CM3Item* item = cell->Item;
                if (CM3Item::GetType(item) == M3_ITEM_STANDART) {
                    static_cast<CM3StandartItem*>(item)->Colour = static_cast<int>(rng() % 4) - (chance(3) ? 2 : 0);
                    if (chance(5)) item->Chained = 1;
                    if (chance(2)) item->Removing = 1;
                    if (chance(2)) item->Countdown = 0.5;
                } else if (!item && chance(40)) {
                    // Something else that takes part in swaps, or a piece waiting to land.
                    switch (rng() % 4) {
                        case 0: b.Put(c, r, new CM3BonusItem())->SetKind(1 + static_cast<int>(rng() % 6), true); break;
                        case 1: b.Put(c, r, new CM3CoinItem())->SetKind(chance(50) ? M3_COIN_LEFT : M3_COIN_RIGHT); break;
                        case 2: b.Put(c, r, new CM3KeyItem()); break;
                        default: {
                            CM3StandartItem* piece = CM3StandartItem::Create(static_cast<int>(rng() % 3), nullptr, false);
                            piece->Col = piece->TargetCol = c;
                            piece->Row = piece->TargetRow = r;
                            cell->IncomingItem = piece;
                        }
                    }
                }
            }
        b.pyx.Random_Seed(round + 1);
        board.ReshufflePieces(1);
        const bool good = Runs(board) == 0 && board.CountPossibleMoves() > 0;
        EXPECT_EQ(!board.ReshuffleHopeless, good) << "round " << round;
        ++(good ? found : failed);
    }
    // Both answers were put to the test.
    EXPECT_GT(found, 60);
    EXPECT_GT(failed, 60);
}

namespace {

// 15 x 10 pieces and a second move region of two cells that never has a move: a search of 10000
// attempts over 152 free pieces, too long for one frame.
std::vector<std::string> BigHopelessMap() {
    std::vector<std::string> rows(10, std::string(15, '0'));
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 15; ++c) rows[r][c] = static_cast<char>('0' + (c + 2 * r) % 4);
    rows[0] += "..01";
    return rows;
}

void SecondRegion(MapBoard& b) {
    Region(b, 17, 0, 1);
    Region(b, 18, 0, 1);
}

std::vector<CM3Item*> ItemsOf(const CM3& board) {
    std::vector<CM3Item*> items;
    for (const CM3Cell* cell : board.Cells) items.push_back(cell ? cell->Item : nullptr);
    return items;
}

}  // namespace

// A search longer than a frame's share goes on in the next frames: the board keeps its pieces and
// the animation waits meanwhile, every frame does at most its share (and the attempt it began),
// and the board laid at the end is the one a search in one go lays from the same random stream.
TEST(Reshuffle, ASearchTooLongForAFrameGoesOnInTheNext) {
    MapBoard once(BigHopelessMap(), 4);
    SecondRegion(once);
    once.pyx.Random_Seed(5);
    ASSERT_EQ(once.board.ReshufflePieces(CM3::kMaxReshuffles), CM3::kMaxReshuffles);

    MapBoard b(BigHopelessMap(), 4);
    SecondRegion(b);
    b.pyx.Random_Seed(5);
    const std::vector<CM3Item*> before = ItemsOf(b.board);
    b.board.IdleTime = 2.0;
    int frames = 0;
    long work = 0;
    const long oneAttempt = 60 * 152 + 1000;  // more than any attempt of this board costs
    do {
        b.board.CheckNoMoves(1.0 / 60.0);
        ++frames;
        const long spent = b.board.ReshuffleSearch.Work() - work;
        work = b.board.ReshuffleSearch.Work();
        if (!b.board.ReshuffleSearch.Active()) break;
        EXPECT_LE(spent, CM3::kReshuffleWorkPerFrame + oneAttempt) << "frame " << frames;
        EXPECT_EQ(ItemsOf(b.board), before) << "frame " << frames;
        EXPECT_EQ(b.board.ShuffleTime, 0.0);
        EXPECT_FALSE(b.board.IsBoardInteractive());
    } while (frames < 100);
    EXPECT_GE(frames, 3);
    EXPECT_LT(frames, 100);
    EXPECT_TRUE(b.board.ShuffleRunning);
    EXPECT_GT(b.board.ShuffleTime, 0.0) << "the animation starts in the frame the search ends";
    EXPECT_EQ(b.board.LastReshuffleAttempts, CM3::kMaxReshuffles);
    EXPECT_TRUE(b.board.ReshuffleHopeless);
    for (int r = 0; r < 10; ++r) EXPECT_EQ(b.Row(r), once.Row(r)) << "row " << r;
}

// A board that changes while a search spans frames is not laid out from the stale search: the
// search is dropped, the board stays as it is, and the check looks at it afresh.
TEST(Reshuffle, ABoardThatChangesUnderASearchIsLookedAtAfresh) {
    MapBoard b(BigHopelessMap(), 4);
    SecondRegion(b);
    b.board.IdleTime = 2.0;
    b.board.CheckNoMoves(1.0 / 60.0);
    ASSERT_TRUE(b.board.ReshuffleSearch.Active());
    CM3Item* stays = b.ItemAt(5, 5);
    b.Piece(3, 3, 1);  // a piece that came in meanwhile
    const std::vector<CM3Item*> changed = ItemsOf(b.board);
    b.board.CheckNoMoves(1.0 / 60.0);
    EXPECT_FALSE(b.board.ReshuffleSearch.Active());
    EXPECT_FALSE(b.board.ShuffleRunning);
    EXPECT_TRUE(b.board.IsBoardInteractive());
    EXPECT_EQ(ItemsOf(b.board), changed);
    EXPECT_EQ(b.ItemAt(5, 5), stays);
    // Still idle and still without a move: the next frame starts a new search.
    b.board.CheckNoMoves(1.0 / 60.0);
    EXPECT_TRUE(b.board.ShuffleRunning);
    EXPECT_TRUE(b.board.ReshuffleSearch.Active());
}

TEST(Reshuffle, NothingOnceTheGoalsAreDone) {
    MapBoard b({"01"}, 2);
    b.board.GoalsDone = true;
    CheckAfterIdle(b.board, 5.0);
    EXPECT_FALSE(b.board.ShuffleRunning);
}

// One move left and no cell that may take a dice (every cell refuses power-ups): the board keeps
// its one move as it is, neither planting a dice nor reshuffling, and stays playable.
TEST(Dice, NoCellToTakeItLeavesTheLastMoveAsItIs) {
    MapBoard b({"0010", "1234"});
    for (CM3Cell* cell : b.board.Cells)
        if (cell) cell->Attr[CM3Cell::A_DisableBonus] = 1;
    b.board.MovesMade = 1;
    b.board.LastSwap[0] = {true, 3, 1};
    b.board.LastSwap[1] = {true, 2, 1};
    const std::vector<CM3Item*> before = ItemsOf(b.board);
    CheckAfterIdle(b.board, 2.0);
    EXPECT_EQ(b.board.PossibleMoves, 1);
    for (const CM3Cell* cell : b.board.Cells) {
        if (!cell) continue;
        EXPECT_EQ(cell->PendingBonusKind, 0) << cell->Col << "," << cell->Row;
    }
    EXPECT_FALSE(b.board.ShuffleRunning);
    EXPECT_EQ(ItemsOf(b.board), before);
    EXPECT_TRUE(b.board.IsBoardInteractive());
    EXPECT_TRUE(b.board.SwapWouldMatch(2, 0, 3, 0)) << "the move is still there";
}

TEST(Dice, OneMoveLeftPlantsADiceAtTheLastSwap) {
    struct Case {
        const char* name;
        int moves;
        void (*prepare)(MapBoard&);
        int col, row;  // -1: no dice
    };
    const Case cases[] = {
        {"the first swap cell", 1, [](MapBoard&) {}, 3, 1},
        {"the second when the first cannot take it", 1,
         [](MapBoard& b) { b.board.GetCell(3, 1)->Attr[CM3Cell::A_DisableBonus] = 1; }, 2, 1},
        {"the first free cell by columns otherwise", 1,
         [](MapBoard& b) {
             b.board.GetCell(3, 1)->Attr[CM3Cell::A_DisableBonus] = 1;
             b.ItemAt(2, 1)->Chained = 1;
             b.board.GetCell(0, 0)->HasIce = true;
         },
         0, 1},
        {"not before the first move", 0, [](MapBoard&) {}, -1, -1},
    };
    for (const Case& k : cases) {
        MapBoard b({"0010", "1234"});
        b.board.MovesMade = k.moves;
        b.board.LastSwap[0] = {true, 3, 1};
        b.board.LastSwap[1] = {true, 2, 1};
        k.prepare(b);
        CheckAfterIdle(b.board, 2.0);
        EXPECT_FALSE(b.board.ShuffleRunning) << k.name;
        int found = 0;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 2; ++r) {
                const CM3Cell* cell = b.board.GetCell(c, r);
                if (cell->PendingBonusKind != M3_BONUS_DICE) continue;
                ++found;
                EXPECT_EQ(c, k.col) << k.name;
                EXPECT_EQ(r, k.row) << k.name;
                EXPECT_NE(cell->Item->Removing, 0) << k.name;
            }
        EXPECT_EQ(found, k.col < 0 ? 0 : 1) << k.name;
    }
}

TEST(Dice, OneDiceAtATime) {
    MapBoard b({"0010", "1234"});
    EXPECT_TRUE(b.board.CanPlaceBonus(0, 0, M3_BONUS_DICE));
    b.Put(0, 1, new CM3BonusItem())->SetKind(M3_BONUS_DICE);
    EXPECT_FALSE(b.board.CanPlaceBonus(0, 0, M3_BONUS_DICE));
    EXPECT_TRUE(b.board.CanPlaceBonus(0, 0, M3_BONUS_ROCKET));
    EXPECT_FALSE(b.board.CanPlaceBonus(0, 1, M3_BONUS_ROCKET)) << "only on a standard piece";
}

TEST(Dice, ThePlantedDiceTakesThePiecesPlace) {
    MapBoard b({"0010", "1234"});
    b.board.MovesMade = 1;
    b.board.LastSwap[0] = {true, 3, 1};
    CheckAfterIdle(b.board, 2.0);
    b.Frames(12, 0.01);
    ASSERT_EQ(CM3Item::GetType(b.ItemAt(3, 1)), M3_ITEM_BONUS);
    EXPECT_EQ(static_cast<CM3BonusItem*>(b.ItemAt(3, 1))->Kind, M3_BONUS_DICE);
    // A bonus counts as a move.
    EXPECT_GE(b.board.CountPossibleMoves(), 2);
}
