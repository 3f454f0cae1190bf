// The in-level hints: the checkpoints file, the decision rule over the conditions, the timing of
// checkpoints and their chains, the positioned hint's balloon, and hints switched off.
#include "tests/match3/cannon_board.h"

#include "app/CHint.h"
#include "app/CProfiles.h"
#include "match3/CM3Hints.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "match3/items/CM3BonusItem.h"
#include "match3/items/CM3BottleItem.h"
#include "match3/items/CM3CoinItem.h"
#include "match3/items/CM3DropItem.h"
#include "match3/items/CM3KeyItem.h"
#include "match3/items/CM3StoneItem.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using cannon_test::CannonBoard;

namespace {

// The board ready for checkpoints: intro over, nothing appearing, every hint file an empty set.
struct HintBoard : CannonBoard {
    CM3HintCheckpoints& hints;
    HintBoard() : hints(*board.HintCheckpoints) {
        board.IntroTime = 2.0;
        board.ItemsAppearing = false;
        board.LevelInfo.FileNumber = 7;
    }
    void Load(const std::string& text) {
        hints.Reset();
        ASSERT_TRUE(hints.LoadText(text.c_str(), 7));
        hints.Snapshot();
    }
    // Closes an open hint (as its closing message would).
    void CloseHint() {
        delete board.Hint;
        board.Hint = nullptr;
    }
    void Tick(double seconds, double dt = 0.25) {
        for (double t = 0; t < seconds - 1e-9; t += dt) hints.Update(dt);
    }
    // "Hints\positioning.xml" with a picture for each element the positioned hint uses: the dimming
    // picture 1 and the balloon 2 shown, the arrows 3-6 and the situation pictures 10-15 hidden.
    void PositioningFile() {
        std::string set = "<ElementsList>";
        for (int id : {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15}) {
            const std::string name = "Hints\\p" + std::to_string(id) + ".png";
            harness.AddPicture(name, id == 1 ? 1024 : 32, id == 1 ? 768 : 32);
            set += "<Texture id=\"" + std::to_string(id) + "\" fname=\"" + name + "\" x=\"0\" y=\"0\"" +
                   (id == 1 || id == 2 ? "" : " alpha=\"0\"") + " />";
        }
        harness.AddFile("Hints\\positioning.xml", set + "</ElementsList>");
    }
    // The situation picture (10-15) the open positioned hint shows; 0 without one, -1 for several.
    int ShownPicture() const {
        if (!board.Hint || !board.Hint->set) return 0;
        int shown = 0;
        for (int id = 10; id <= 15; ++id)
            if (board.Hint->set->GetElementAlpha(id) > 0.5) shown = shown ? -1 : id;
        return shown;
    }
    // Where the open hint put its balloon.
    std::pair<double, double> Balloon() const {
        double x = -1, y = -1;
        if (board.Hint && board.Hint->set) board.Hint->set->GetElementPosition(2, &x, &y);
        return {x, y};
    }
    CM3CoinItem* Coin(int col, int row, int kind) {
        CM3CoinItem* coin = Put(col, row, new CM3CoinItem());
        coin->SetKind(kind);
        coin->Appearing = 0;
        return coin;
    }
};

// A player of its own for the test (in a folder of its own), current while the scope lasts.
struct PlayerScope {
    CProfiles profiles;
    CProfiles* previous;
    explicit PlayerScope(const std::string& name, bool hintsOn) : previous(g_pProfiles) {
        profiles.SetFolder(TestTempDir("hints_" + name) + "/");
        profiles.AddProfile("tester", false);
        profiles.SelectProfile(0);
        profiles.SetEnabledHints(hintsOn);
        g_pProfiles = &profiles;
    }
    ~PlayerScope() { g_pProfiles = previous; }
    PlayerScope(const PlayerScope&) = delete;
    PlayerScope& operator=(const PlayerScope&) = delete;
};

}  // namespace

TEST(Hints, LoadReadsMatchingLevelsAndRanges) {
    CM3HintCheckpoints hints(nullptr);
    const char* text =
        "<Level xml=\"3\"><Checkpoint Num=\"9\" /></Level>"
        "<Level xml=\"7\"><Checkpoint Num=\"1\" TimeFromStart=\"5\" RepeatingPeriod=\"30\" NeedAll=\"1\" HintMask=\"4\""
        " NumToStart=\"2\" HelpPageAfterHint=\"3\" fname=\"Hints\\a.xml\">"
        "<Item x=\"2-3\" y=\"4-5\" OnChange=\"1\" /><Other /><Cell x=\"17-25\" y=\"15\" /><Zhuk x=\"30\" y=\"1\" />"
        "<Item x=\"5-2\" y=\"1\" /><Item x=\"1\" /><Cell x=\"20-30\" y=\"2\" />"
        "</Checkpoint></Level>"
        "<Level><Checkpoint Num=\"8\" /></Level>"
        "<Level xml=\"7\"><Checkpoint Num=\"2\" /></Level>";
    ASSERT_TRUE(hints.LoadText(text, 7));
    ASSERT_EQ(hints.Checkpoints.size(), 2u);
    const CM3HintCheckpoint& cp = hints.Checkpoints[0];
    EXPECT_EQ(cp.Num, 1);
    EXPECT_EQ(cp.NextTime, 5);
    EXPECT_EQ(cp.RepeatingPeriod, 30);
    EXPECT_EQ(cp.HintMask, 4);
    EXPECT_EQ(cp.NumToStart, 2);
    EXPECT_EQ(cp.HelpPageAfterHint, 3);
    EXPECT_EQ(cp.fname, "Hints\\a.xml");
    // Columns outer, rows inner; the cell range is clipped to the grid; the zhuk off it, the range
    // that runs backwards, the item without a row and the cells right of the grid name nothing.
    ASSERT_EQ(cp.Conditions.size(), 6u);
    const int want[6][2] = {{2, 4}, {2, 5}, {3, 4}, {3, 5}, {17, 15}, {18, 15}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cp.Conditions[i].Col, want[i][0]);
        EXPECT_EQ(cp.Conditions[i].Row, want[i][1]);
    }
    EXPECT_TRUE(cp.Conditions[0].IsItem && cp.Conditions[0].OnChange == 1);
    EXPECT_TRUE(cp.Conditions[5].IsCell);
    EXPECT_EQ(hints.Checkpoints[1].Num, 2);

    CM3HintCheckpoints zero(nullptr);
    ASSERT_TRUE(zero.LoadText(text, 0));
    ASSERT_EQ(zero.Checkpoints.size(), 1u);
    EXPECT_EQ(zero.Checkpoints[0].Num, 8) << "a Level without xml serves level file 0";

    CM3HintCheckpoints longName(nullptr);
    const std::string name(300, 'n');
    longName.LoadText(("<Level xml=\"1\"><Checkpoint fname=\"" + name + "\" /></Level>").c_str(), 1);
    EXPECT_EQ(longName.Checkpoints[0].fname.size(), CM3HintCheckpoints::kMaxFileName);
}

TEST(Hints, DecisionTable) {
    HintBoard b;
    b.RemoveCell(0, 0);
    CM3Cell* blasted = b.AddCell(1, 1);
    blasted->Blasted = true;
    b.AddCell(2, 2);
    enum { I, C, Z };
    struct Cond { int kind; bool found; int onChange; int col, row; };
    struct Case {
        const char* what;
        int needAll;
        std::vector<Cond> conds;
        CM3HintCheckpoints::Decision decision;
    };
    using D = CM3HintCheckpoints::Decision;
    const Case cases[] = {
        {"no conditions", 0, {}, D::kReady},
        {"item present", 0, {{I, true, 0, 5, 5}}, D::kReady},
        {"item gone", 0, {{I, false, 0, 5, 5}}, D::kGiveUp},
        {"item still there, wanted gone", 0, {{I, true, 1, 5, 5}}, D::kWait},
        {"item gone as wanted", 0, {{I, false, 1, 5, 5}}, D::kReady},
        {"need all: one of two gone", 1, {{I, false, 1, 5, 5}, {I, true, 1, 6, 5}}, D::kWait},
        {"need all: both gone", 1, {{I, false, 1, 5, 5}, {I, false, 1, 6, 5}}, D::kReady},
        {"need all: an item stays", 1, {{I, true, 0, 5, 5}, {I, true, 1, 6, 5}}, D::kReady},
        {"cell not blasted", 0, {{C, false, 0, 2, 2}}, D::kReady},
        {"cell blasted", 0, {{C, false, 0, 1, 1}}, D::kGiveUp},
        {"cell on a hole", 0, {{C, false, 0, 0, 0}}, D::kReady},
        {"cell blasted, item present", 0, {{C, false, 0, 1, 1}, {I, true, 0, 5, 5}}, D::kGiveUp},
        {"zhuk present", 0, {{Z, true, 0, 5, 5}}, D::kReady},
        {"zhuk gone, wanted gone", 0, {{Z, false, 1, 5, 5}}, D::kWait},
    };
    for (const Case& c : cases) {
        CM3HintCheckpoint cp;
        cp.NeedAll = c.needAll;
        for (const Cond& k : c.conds) {
            CM3HintCondition cond;
            cond.IsItem = k.kind == I;
            cond.IsCell = k.kind == C;
            cond.IsZhuk = k.kind == Z;
            cond.Found = k.found;
            cond.OnChange = k.onChange;
            cond.Col = k.col;
            cond.Row = k.row;
            cp.Conditions.push_back(cond);
        }
        EXPECT_EQ(b.hints.Decide(cp), c.decision) << c.what;
    }
}

// A repeating checkpoint shows at its start time and every period after it, only while no hint
// is open; a silent checkpoint starts the one that names it, counting from its whole second.
TEST(Hints, TimingRepeatsAndChains) {
    HintBoard b;
    b.Load("<Level xml=\"7\">"
           "<Checkpoint Num=\"1\" TimeFromStart=\"10\" RepeatingPeriod=\"30\" fname=\"Hints\\a.xml\" />"
           "<Checkpoint Num=\"2\" TimeFromStart=\"3\" />"
           "<Checkpoint Num=\"3\" TimeFromStart=\"4\" NumToStart=\"2\" fname=\"Hints\\b.xml\" />"
           "</Level>");
    b.Tick(3.0);
    EXPECT_TRUE(b.hints.Checkpoints[1].Done);
    EXPECT_EQ(b.hints.Checkpoints[1].DoneTime, 3);
    EXPECT_EQ(b.board.Hint, nullptr);
    b.Tick(3.75);
    EXPECT_EQ(b.board.Hint, nullptr);
    b.Tick(0.25);  // 7 s = 3 + 4
    ASSERT_NE(b.board.Hint, nullptr);
    EXPECT_TRUE(b.hints.Checkpoints[2].Done);
    // The timer stands while a hint is open.
    b.Tick(20.0);
    EXPECT_DOUBLE_EQ(b.hints.HintTimer, 7.0);
    b.CloseHint();
    b.Tick(3.0);  // 10 s
    ASSERT_NE(b.board.Hint, nullptr);
    EXPECT_EQ(b.hints.Checkpoints[0].NextTime, 40);
    b.CloseHint();
    b.Tick(29.75);
    EXPECT_EQ(b.board.Hint, nullptr);
    b.Tick(0.25);
    EXPECT_NE(b.board.Hint, nullptr);
    EXPECT_EQ(b.hints.Checkpoints[0].NextTime, 70);
}

// At most one checkpoint hint opens per frame; the next waits for a later frame.
TEST(Hints, OneHintPerFrame) {
    HintBoard b;
    b.Load("<Level xml=\"7\"><Checkpoint Num=\"1\" fname=\"Hints\\a.xml\" />"
           "<Checkpoint Num=\"2\" fname=\"Hints\\b.xml\" /></Level>");
    b.hints.Update(0.1);
    ASSERT_NE(b.board.Hint, nullptr);
    EXPECT_TRUE(b.hints.Checkpoints[0].Done);
    EXPECT_FALSE(b.hints.Checkpoints[1].Done);
    b.CloseHint();
    b.hints.Update(0.1);
    EXPECT_TRUE(b.hints.Checkpoints[1].Done);
}

// An item condition follows its item by serial number wherever it moves.
TEST(Hints, ItemConditionFollowsTheItem) {
    HintBoard b;
    CM3StoneItem* stone = b.Put(3, 3, new CM3StoneItem());
    b.Load("<Level xml=\"7\"><Checkpoint Num=\"1\" TimeFromStart=\"1\" fname=\"Hints\\a.xml\"><Item x=\"3\" y=\"3\" />"
           "</Checkpoint></Level>");
    CM3Cell* from = b.board.GetCell(3, 3);
    CM3Cell* to = b.board.GetCell(3, 9);
    to->Item = from->Item;
    from->Item = nullptr;
    int col, row;
    ASSERT_TRUE(b.board.FindConditionCell(stone->Serial, &col, &row, false));
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 9);
    b.Tick(1.0);
    EXPECT_NE(b.board.Hint, nullptr);
}

// A checkpoint waiting for an item that has gone can no longer come true: it is given up.
TEST(Hints, GoneItemGivesTheCheckpointUp) {
    HintBoard b;
    b.Put(3, 3, new CM3StoneItem());
    b.Load("<Level xml=\"7\"><Checkpoint Num=\"1\" TimeFromStart=\"5\" fname=\"Hints\\a.xml\"><Item x=\"3\" y=\"3\" />"
           "</Checkpoint></Level>");
    b.board.GetCell(3, 3)->DeleteItem(false);
    b.Tick(0.5);
    EXPECT_TRUE(b.hints.Checkpoints[0].Done);
    b.Tick(10.0);
    EXPECT_EQ(b.board.Hint, nullptr);
    int col = 0, row = 0;
    EXPECT_FALSE(b.board.FindConditionCell(b.hints.Checkpoints[0].Conditions[0].StartValue, &col, &row, false));
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, -1);
}

// The balloon goes beside the cell, towards the middle of the screen, with the arrow of its
// quarter; the picture asked for shows; without highlight the dimming picture is hidden.
TEST(Hints, PositionedHintQuadrants) {
    struct Case { int x, y; double bx, by; int arrow; };
    const Case cases[] = {{100, 100, 80, 160, 5}, {100, 400, 80, 220, 3}, {600, 100, 250, 160, 6},
                          {600, 400, 250, 220, 4}, {511, 379, 491, 439, 5}, {512, 380, 162, 200, 4}};
    for (const Case& c : cases) {
        HintBoard b;
        std::string set = "<ElementsList>";
        for (int id : {1, 2, 3, 4, 5, 6, 10, 11}) {
            const std::string name = "Hints\\p" + std::to_string(id) + ".png";
            b.harness.AddPicture("Hints\\p" + std::to_string(id) + ".png", 32, 32);
            set += "<Texture id=\"" + std::to_string(id) + "\" fname=\"" + name + "\" x=\"0\" y=\"0\"" +
                   (id == 1 || id == 2 ? "" : " alpha=\"0\"") + " />";
        }
        b.harness.AddFile("Hints\\positioning.xml", set + "</ElementsList>");
        ASSERT_TRUE(b.board.ShowPositionedHint(c.x, c.y, 10, false));
        ASSERT_NE(b.board.Hint, nullptr);
        CPicturesSet* shown = b.board.Hint->set;
        ASSERT_NE(shown, nullptr);
        double x = 0, y = 0;
        ASSERT_TRUE(shown->GetElementPosition(2, &x, &y));
        EXPECT_DOUBLE_EQ(x, c.bx) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(y, c.by) << c.x << "," << c.y;
        for (int arrow = 3; arrow <= 6; ++arrow)
            EXPECT_DOUBLE_EQ(shown->GetElementAlpha(arrow), arrow == c.arrow ? 1.0 : 0.0) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(shown->GetElementAlpha(10), 1.0);
        EXPECT_DOUBLE_EQ(shown->GetElementAlpha(11), 0.0);
        EXPECT_DOUBLE_EQ(shown->GetElementAlpha(1), 0.0);
    }
}

// With hints off in the player's options nothing loads, no checkpoint fires, no situation hint
// shows (each with its board ready to show it), and the level rule lets the torches go at once.
TEST(Hints, SwitchedOff) {
    for (bool on : {true, false}) {
        HintBoard b;
        PlayerScope player(on ? "on" : "off", on);
        ASSERT_EQ(player.profiles.AreHintsOff(), !on);
        b.PositioningFile();
        b.harness.AddFile("Hints\\checkpoints.xml",
                          "<Level xml=\"7\"><Checkpoint Num=\"1\" fname=\"Hints\\a.xml\" /></Level>");
        b.hints.Reset();
        b.hints.Load();
        b.hints.Snapshot();
        EXPECT_EQ(b.hints.Checkpoints.size(), on ? 1u : 0u);
        EXPECT_EQ(b.hints.Loaded, on);
        b.Tick(5.0);
        EXPECT_EQ(b.board.Hint != nullptr, on) << "checkpoint";
        b.CloseHint();

        // Each situation with what it needs on the board.
        b.Coin(2, 2, M3_COIN_LEFT);
        b.Piece(3, 2);
        b.Coin(4, 2, M3_COIN_RIGHT);
        b.board.TryHintCoinHalves();
        EXPECT_EQ(b.ShownPicture(), on ? 12 : 0) << "coin halves";
        b.CloseHint();

        CM3KeyItem* key = b.Put(2, 6, new CM3KeyItem());
        b.Piece(3, 6);
        b.Coin(4, 6, M3_COIN_LOCKED);
        b.board.TryHintKey(key);
        EXPECT_EQ(b.ShownPicture(), on ? 13 : 0) << "key";
        b.CloseHint();

        CM3KapljaItem* drop = b.Put(8, 3, new CM3KapljaItem());
        b.Piece(8, 4);
        b.Coin(8, 5, M3_COIN_SHAPE);
        b.board.TryHintDrop(drop);
        EXPECT_EQ(b.ShownPicture(), on ? 14 : 0) << "drop";
        b.CloseHint();

        b.board.OnBonusAppeared(b.CellX(10), b.CellY(10), M3_BONUS_DICE);
        EXPECT_EQ(b.ShownPicture(), on ? 11 : 0) << "dice";
        b.CloseHint();

        EXPECT_EQ(b.board.ShowPositionedHint(100, 100, 10, true), on);
        b.CloseHint();
        b.board.ShowThroughWallHint();
        EXPECT_EQ(b.board.Hint != nullptr, on) << "through the wall";
        b.CloseHint();
        b.board.LevelInfo.FileNumber = 97;
        EXPECT_EQ(b.hints.TryLevelRule(), !on) << "the torches wait for the rule hint only with hints on";
        b.CloseHint();
    }
}

TEST(Hints, LevelRuleShowsOnceForItsLevels) {
    HintBoard b;
    b.board.LevelInfo.FileNumber = 100;
    EXPECT_FALSE(b.hints.TryLevelRule());
    ASSERT_NE(b.board.Hint, nullptr);
    EXPECT_FALSE(b.hints.TryLevelRule()) << "not while the hint is open";
    b.CloseHint();
    EXPECT_TRUE(b.hints.TryLevelRule());
    b.board.LevelInfo.FileNumber = 12;
    EXPECT_TRUE(b.hints.TryLevelRule());
}

// The mask of a checkpoint may name any element of its hint: a missing one or a text cuts nothing;
// a picture gets the hole around the condition's cell.
TEST(Hints, MaskCutsOnlyPictures) {
    for (int mask : {1, 7, 99}) {
        HintBoard b;
        b.harness.AddPicture("Hints\\holes.png", 1024, 768);
        b.harness.AddFile("Hints\\holes.xml", "<ElementsList><Texture id=\"1\" fname=\"Hints\\holes.png\" x=\"0\" y=\"0\" />"
                                              "<Text id=\"7\" font=\"none\" txt=\"x\" x=\"0\" y=\"0\" x2=\"10\" y2=\"10\" /></ElementsList>");
        // Held here, so that the hint draws this very picture: every pixel opaque to begin with.
        CSprite* picture = g_pResourceManager->GetSprite("Hints\\holes.png");
        ASSERT_NE(picture, nullptr);
        std::vector<uint32_t>& pixels = b.pyx.textures.at(picture->texture).pixels;
        const int texW = b.pyx.textures.at(picture->texture).texW;
        std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
        b.Load("<Level xml=\"7\"><Checkpoint Num=\"1\" HintMask=\"" + std::to_string(mask) +
               "\" fname=\"Hints\\holes.xml\"><Cell x=\"4\" y=\"4\" /></Checkpoint></Level>");
        b.hints.Update(0.1);
        ASSERT_NE(b.board.Hint, nullptr) << mask;
        const CM3Cell* cell = b.board.GetCell(4, 4);
        const int x1 = (int)cell->X - 9, y1 = (int)cell->Y - 9;
        auto at = [&](int x, int y) { return pixels[(size_t)y * texW + x]; };
        EXPECT_EQ(at(x1, y1), mask == 1 ? 0u : 0xFFFFFFFFu) << mask;
        EXPECT_EQ(at(x1 + 83, y1 + 83), mask == 1 ? 0u : 0xFFFFFFFFu) << mask;  // 64 + 20 wide: the last pixel
        EXPECT_EQ(at(x1 + 84, y1 + 84), 0xFFFFFFFFu) << mask;
        EXPECT_EQ(at(x1 - 1, y1), 0xFFFFFFFFu) << mask;
        g_pResourceManager->ReleaseSprite(picture);
    }
}

namespace {

// Where the positioned hint puts the balloon for a cell whose top-left is (x, y).
std::pair<double, double> BalloonFor(double x, double y) {
    const int ix = (int)x, iy = (int)y;
    return {ix < 512 ? ix - 20 : ix - 350, iy < 380 ? iy + 60 : iy - 180};
}

}  // namespace

// The situation hints look two cells away from their item: each finds its partner only where the
// rule says, at the edges of the grid too, and only when the swap that it suggests can be made.
TEST(Hints, SituationHintsFindTheirPartner) {
    struct Case {
        const char* what;
        void (*build)(HintBoard&, CM3Item** at);  // lays the board, tries the hint; *at: where it points
        int picture;                               // 0: no hint
    };
    const Case cases[] = {
        {"key, locked coin two to the right",
         [](HintBoard& b, CM3Item** at) {
             CM3KeyItem* key = b.Put(5, 3, new CM3KeyItem());
             b.Piece(6, 3);
             b.Coin(7, 3, M3_COIN_LOCKED);
             b.board.TryHintKey(key);
             *at = key;
         }, 13},
        {"key, locked coin two to the left",
         [](HintBoard& b, CM3Item** at) {
             CM3KeyItem* key = b.Put(5, 3, new CM3KeyItem());
             b.Piece(4, 3);
             b.Coin(3, 3, M3_COIN_LOCKED);
             b.board.TryHintKey(key);
             *at = key;
         }, 13},
        {"key in the last column looks left only",
         [](HintBoard& b, CM3Item** at) {
             CM3KeyItem* key = b.Put(18, 15, new CM3KeyItem());
             b.Piece(17, 15);
             b.Coin(16, 15, M3_COIN_LOCKED);
             b.board.TryHintKey(key);
             *at = key;
         }, 13},
        {"key in the first column, nothing to the right",
         [](HintBoard& b, CM3Item**) {
             CM3KeyItem* key = b.Put(0, 0, new CM3KeyItem());
             b.Piece(1, 0);
             b.board.TryHintKey(key);
         }, 0},
        {"key, locked coin three away",
         [](HintBoard& b, CM3Item**) {
             CM3KeyItem* key = b.Put(5, 3, new CM3KeyItem());
             b.Piece(6, 3);
             b.Piece(7, 3);
             b.Coin(8, 3, M3_COIN_LOCKED);
             b.board.TryHintKey(key);
         }, 0},
        {"key, the locked coin still sliding",
         [](HintBoard& b, CM3Item**) {
             CM3KeyItem* key = b.Put(5, 3, new CM3KeyItem());
             b.Piece(6, 3);
             b.Coin(7, 3, M3_COIN_LOCKED)->Sliding = 1;
             b.board.TryHintKey(key);
         }, 0},
        {"key, a wall where it would go",
         [](HintBoard& b, CM3Item**) {
             CM3KeyItem* key = b.Put(5, 3, new CM3KeyItem());
             b.board.GetCell(5, 3)->RightWallOn = true;
             b.Piece(6, 3);
             b.Coin(7, 3, M3_COIN_LOCKED);
             b.board.TryHintKey(key);
         }, 0},
        {"drop, mould two below",
         [](HintBoard& b, CM3Item** at) {
             CM3KapljaItem* drop = b.Put(8, 3, new CM3KapljaItem());
             b.Piece(8, 4);
             b.Coin(8, 5, M3_COIN_SHAPE);
             b.board.TryHintDrop(drop);
             *at = drop;
         }, 14},
        {"drop, bottle two below, in the last rows",
         [](HintBoard& b, CM3Item** at) {
             CM3KapljaItem* drop = b.Put(18, 13, new CM3KapljaItem());
             b.Piece(18, 14);
             b.Put(18, 15, new CM3BottleItem());
             b.board.TryHintDrop(drop);
             *at = drop;
         }, 15},
        {"drop in the row above the last: two below is off the grid",
         [](HintBoard& b, CM3Item**) {
             CM3KapljaItem* drop = b.Put(8, 14, new CM3KapljaItem());
             b.Piece(8, 15);
             b.board.TryHintDrop(drop);
         }, 0},
        {"drop in the last row",
         [](HintBoard& b, CM3Item**) { b.board.TryHintDrop(b.Put(8, 15, new CM3KapljaItem())); }, 0},
        {"drop, a plain coin two below",
         [](HintBoard& b, CM3Item**) {
             CM3KapljaItem* drop = b.Put(8, 3, new CM3KapljaItem());
             b.Piece(8, 4);
             b.Coin(8, 5, M3_COIN_PLAIN);
             b.board.TryHintDrop(drop);
         }, 0},
        {"drop, a hole between",
         [](HintBoard& b, CM3Item**) {
             CM3KapljaItem* drop = b.Put(8, 3, new CM3KapljaItem());
             b.RemoveCell(8, 4);
             b.Coin(8, 5, M3_COIN_SHAPE);
             b.board.TryHintDrop(drop);
         }, 0},
        {"coin halves at the right edge",
         [](HintBoard& b, CM3Item** at) {
             *at = b.Coin(16, 5, M3_COIN_LEFT);
             b.Piece(17, 5);
             b.Coin(18, 5, M3_COIN_RIGHT);
             b.board.TryHintCoinHalves();
         }, 12},
        {"a left half in the column before the last has no partner",
         [](HintBoard& b, CM3Item**) {
             b.Coin(17, 5, M3_COIN_LEFT);
             b.Coin(18, 5, M3_COIN_RIGHT);
             b.board.TryHintCoinHalves();
         }, 0},
        {"coin halves three apart",
         [](HintBoard& b, CM3Item**) {
             b.Coin(2, 5, M3_COIN_LEFT);
             b.Piece(3, 5);
             b.Piece(4, 5);
             b.Coin(5, 5, M3_COIN_RIGHT);
             b.board.TryHintCoinHalves();
         }, 0},
        {"coin halves, the right one sliding",
         [](HintBoard& b, CM3Item**) {
             b.Coin(2, 5, M3_COIN_LEFT);
             b.Piece(3, 5);
             b.Coin(4, 5, M3_COIN_RIGHT)->Sliding = 1;
             b.board.TryHintCoinHalves();
         }, 0},
        {"the first pair of a row is the only one tried there; the next row is tried",
         [](HintBoard& b, CM3Item** at) {
             b.Coin(2, 5, M3_COIN_LEFT);
             b.board.GetCell(2, 5)->RightWallOn = true;
             b.Piece(3, 5);
             b.Coin(4, 5, M3_COIN_RIGHT);
             b.Coin(9, 5, M3_COIN_LEFT);
             b.Piece(10, 5);
             b.Coin(11, 5, M3_COIN_RIGHT);
             *at = b.Coin(6, 9, M3_COIN_LEFT);
             b.Piece(7, 9);
             b.Coin(8, 9, M3_COIN_RIGHT);
             b.board.TryHintCoinHalves();
         }, 12},
    };
    for (const Case& c : cases) {
        HintBoard b;
        b.PositioningFile();
        CM3Item* at = nullptr;
        c.build(b, &at);
        EXPECT_EQ(b.ShownPicture(), c.picture) << c.what;
        if (c.picture == 0 || !at) continue;
        EXPECT_EQ(b.Balloon(), BalloonFor(at->X, at->Y)) << c.what;
        EXPECT_DOUBLE_EQ(b.board.Hint->set->GetElementAlpha(1), 0.0) << c.what << ": no dimming";
    }
}

// Each situation hint shows once per player: showing it sets the player's flag for it.
TEST(Hints, SituationHintsShowOncePerPlayer) {
    struct Case {
        const char* what;
        int flag;
        bool (*show)(HintBoard&);  // lays the board if need be and tries the hint; true when one opened
    };
    const Case cases[] = {
        {"dice", 2,
         [](HintBoard& b) {
             b.board.OnBonusAppeared(b.CellX(3), b.CellY(3), M3_BONUS_DICE);
             return b.board.Hint != nullptr;
         }},
        {"coin halves", 5,
         [](HintBoard& b) {
             b.Coin(2, 2, M3_COIN_LEFT);
             b.Piece(3, 2);
             b.Coin(4, 2, M3_COIN_RIGHT);
             b.board.TryHintCoinHalves();
             return b.board.Hint != nullptr;
         }},
        {"key", 6,
         [](HintBoard& b) {
             CM3KeyItem* key = b.Put(2, 6, new CM3KeyItem());
             b.Piece(3, 6);
             b.Coin(4, 6, M3_COIN_LOCKED);
             b.board.TryHintKey(key);
             return b.board.Hint != nullptr;
         }},
        {"drop", 7,
         [](HintBoard& b) {
             CM3KapljaItem* drop = b.Put(8, 3, new CM3KapljaItem());
             b.Piece(8, 4);
             b.Put(8, 5, new CM3BottleItem());
             b.board.TryHintDrop(drop);
             return b.board.Hint != nullptr;
         }},
    };
    for (const Case& c : cases) {
        HintBoard b;
        PlayerScope player(std::string("once_") + std::to_string(c.flag), true);
        b.PositioningFile();
        EXPECT_FALSE(player.profiles.GetHintStatus(c.flag)) << c.what;
        EXPECT_TRUE(c.show(b)) << c.what;
        EXPECT_TRUE(player.profiles.GetHintStatus(c.flag)) << c.what;
        for (int other : {2, 5, 6, 7, 8})
            if (other != c.flag) {
                EXPECT_FALSE(player.profiles.GetHintStatus(other)) << c.what << " set flag " << other;
            }
        b.CloseHint();
        EXPECT_FALSE(c.show(b)) << c.what << ": a second time";
    }
    // The dice is the only bonus that has a hint, and none opens over another hint.
    HintBoard b;
    PlayerScope player("dice_kinds", true);
    b.PositioningFile();
    for (int kind : {M3_BONUS_DYNAMITE, M3_BONUS_ROCKET, M3_BONUS_STAR, M3_BONUS_DYNABOX, M3_BONUS_STATICBOMB})
        b.board.OnBonusAppeared(b.CellX(3), b.CellY(3), kind);
    EXPECT_EQ(b.board.Hint, nullptr);
    b.board.Hint = new CHint(&b.board, "Hints\\other.xml", CHint::KIND_BLOCKING);
    CHint* other = b.board.Hint;
    b.board.OnBonusAppeared(b.CellX(3), b.CellY(3), M3_BONUS_DICE);
    EXPECT_EQ(b.board.Hint, other);
    EXPECT_FALSE(player.profiles.GetHintStatus(2));
}

// The through-the-wall hint counts its showings and sets the player's flag; the swap input reads
// both before arming it. It does not open over another hint or dialog.
TEST(Hints, ThroughWallHintCountsAndSetsTheFlag) {
    HintBoard b;
    PlayerScope player("wall", true);
    b.board.ShowThroughWallHint();
    ASSERT_NE(b.board.Hint, nullptr);
    EXPECT_EQ(b.board.ThroughWallHintCount, 1);
    EXPECT_TRUE(player.profiles.GetHintStatus(8));
    CHint* first = b.board.Hint;
    b.board.ShowThroughWallHint();
    EXPECT_EQ(b.board.Hint, first) << "not over an open hint";
    EXPECT_EQ(b.board.ThroughWallHintCount, 1);
    b.CloseHint();
    b.board.ShowThroughWallHint();
    EXPECT_EQ(b.board.ThroughWallHintCount, 2);
    b.CloseHint();
}

// A dice that has finished appearing points the hint at its own cell on the screen, dimming the
// rest of the screen around a hole over the cell.
TEST(Hints, DiceHintPointsAtTheBonus) {
    for (std::pair<int, int> cell : {std::make_pair(2, 2), std::make_pair(14, 9)}) {
        HintBoard b;
        b.PositioningFile();
        CM3BonusItem* dice = b.Put(cell.first, cell.second, new CM3BonusItem());
        dice->SetKind(M3_BONUS_DICE, true);
        dice->Appearing = 1;
        dice->AppearTime = 0.6;
        CSprite* dim = g_pResourceManager->GetSprite("Hints\\p1.png");
        ASSERT_NE(dim, nullptr);
        std::vector<uint32_t>& pixels = b.pyx.textures.at(dim->texture).pixels;
        const int texW = b.pyx.textures.at(dim->texture).texW;
        std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
        dice->Update(1.0 / 60.0);
        EXPECT_FALSE(dice->Appearing);
        ASSERT_EQ(b.ShownPicture(), 11) << cell.first;
        EXPECT_EQ(b.Balloon(), BalloonFor(dice->X, dice->Y)) << cell.first;
        EXPECT_DOUBLE_EQ(b.board.Hint->set->GetElementAlpha(1), 1.0);
        const int x = (int)dice->X, y = (int)dice->Y;
        auto at = [&](int px, int py) { return pixels[(size_t)py * texW + px]; };
        EXPECT_EQ(at(x - 9, y - 9), 0u) << cell.first;
        EXPECT_EQ(at(x + 9 + 64, y + 9 + 64), 0u) << cell.first;
        EXPECT_EQ(at(x - 10, y), 0xFFFFFFFFu) << cell.first;
        EXPECT_EQ(at(x + 10 + 64, y), 0xFFFFFFFFu) << cell.first;
        b.CloseHint();
        g_pResourceManager->ReleaseSprite(dim);
    }
}

// After a swap on the tutorial level, a player who has taken no coin for two minutes is shown a
// coin, at most twice per level; with no coin left there is nothing to show, and nothing breaks.
TEST(Hints, TutorialIdleHintAfterASwap) {
    HintBoard b;
    b.PositioningFile();
    b.board.LevelInfo.FileNumber = CM3::GetTutorialLevel();
    b.hints.CoinIdleTime = 150.0;
    b.hints.OnSwap();
    EXPECT_EQ(b.hints.IdleHintsShown, 1);
    EXPECT_DOUBLE_EQ(b.hints.CoinIdleTime, 0.0);
    EXPECT_EQ(b.board.Hint, nullptr) << "no coin on the board";

    CM3CoinItem* coin = b.Coin(6, 11, M3_COIN_PLAIN);
    b.Coin(9, 2, M3_COIN_PLAIN)->Removing = 1;
    b.hints.CoinIdleTime = 119.5;
    b.hints.OnSwap();
    EXPECT_EQ(b.board.Hint, nullptr) << "before two minutes";
    b.Put(8, 1, new CM3BonusItem())->SetKind(M3_BONUS_ROCKET, true);
    b.hints.CoinIdleTime = 120.0;
    b.hints.OnSwap();
    EXPECT_EQ(b.board.Hint, nullptr) << "a bonus at column 8, row 1";
    b.board.GetCell(8, 1)->DeleteItem(false);
    b.hints.OnSwap();
    ASSERT_EQ(b.ShownPicture(), 10);
    EXPECT_EQ(b.Balloon(), BalloonFor(coin->X, coin->Y)) << "the coin that is not being removed";
    EXPECT_EQ(b.hints.IdleHintsShown, 2);
    b.CloseHint();
    b.hints.CoinIdleTime = 500.0;
    b.hints.OnSwap();
    EXPECT_EQ(b.board.Hint, nullptr) << "twice per level";

    HintBoard other;
    other.PositioningFile();
    other.Coin(6, 11, M3_COIN_PLAIN);
    other.hints.CoinIdleTime = 500.0;
    other.hints.OnSwap();
    EXPECT_EQ(other.board.Hint, nullptr) << "not the tutorial level";
    EXPECT_EQ(other.hints.IdleHintsShown, 0);
}

// A swap closes a hint that does not cover the screen; a blocking one stays for its click.
TEST(Hints, SwapHidesAnOpenHint) {
    for (int kind : {CHint::KIND_BLOCKING, CHint::KIND_OPEN, CHint::KIND_OPEN2}) {
        HintBoard b;
        board_test::RecordingOwner owner;
        b.board.Hint = new CHint(&owner, nullptr, kind);
        for (int i = 0; i < 10; ++i) b.board.Hint->set->Update(0.1f);
        b.hints.OnSwap();
        for (int i = 0; i < 20; ++i) b.board.Hint->set->Update(0.1f);
        const bool closed = std::find(owner.codes.begin(), owner.codes.end(), CHint::ClosedCode(kind)) != owner.codes.end();
        EXPECT_EQ(closed, kind == CHint::KIND_OPEN) << kind;
        b.CloseHint();
    }
}

// While a zhuk walks no checkpoint fires (the timer goes on); the first frame after, it does.
TEST(Hints, NoCheckpointWhileAZhukWalks) {
    HintBoard b;
    b.Load("<Level xml=\"7\"><Checkpoint Num=\"1\" TimeFromStart=\"1\" fname=\"Hints\\a.xml\" /></Level>");
    CM3Cell* walker = b.board.GetCell(5, 5);
    walker->ZhukState = 4;
    b.Tick(3.0);
    EXPECT_EQ(b.board.Hint, nullptr);
    EXPECT_FALSE(b.hints.Checkpoints[0].Done);
    EXPECT_DOUBLE_EQ(b.hints.HintTimer, 3.0);
    EXPECT_DOUBLE_EQ(b.hints.CoinIdleTime, 3.0);
    walker->ZhukState = 0;
    b.hints.Update(0.25);
    EXPECT_NE(b.board.Hint, nullptr);
}

// Nothing counts before the level's intro is over and its pieces have appeared, and nothing at all
// while a dialog or a hint is open.
TEST(Hints, TimerWaitsForTheIntroAndDialogs) {
    HintBoard b;
    b.Load("<Level xml=\"7\"><Checkpoint Num=\"1\" TimeFromStart=\"1\" fname=\"Hints\\a.xml\" /></Level>");
    b.board.IntroTime = 0.5;
    b.Tick(2.0);
    EXPECT_EQ(b.board.Hint, nullptr);
    EXPECT_DOUBLE_EQ(b.hints.HintTimer, 2.0) << "the timer runs during the intro";
    EXPECT_DOUBLE_EQ(b.hints.CoinIdleTime, 0.0);
    b.board.IntroTime = 2.0;
    b.board.ItemsAppearing = true;
    b.Tick(1.0);
    EXPECT_EQ(b.board.Hint, nullptr);
    b.board.ItemsAppearing = false;
    b.hints.Update(0.25);
    ASSERT_NE(b.board.Hint, nullptr);
    const double timer = b.hints.HintTimer;
    b.Tick(2.0);
    EXPECT_DOUBLE_EQ(b.hints.HintTimer, timer);
}

// The level set-up loads the checkpoints of its own level file and takes the start values of the
// things in their cells; clearing the board forgets them.
TEST(Hints, LevelSetUpLoadsAndSnapshots) {
    board_test::BoardHarness h;
    h.UseBoardDef(64, 64);
    h.UseLevelTable(1);
    h.AddKindPictures({"kind"});
    h.AddFile("Hints\\checkpoints.xml",
              "<Level xml=\"2\"><Checkpoint Num=\"9\" /></Level>"
              "<Level xml=\"1\"><Checkpoint Num=\"1\" TimeFromStart=\"4\"><Item x=\"2-3\" y=\"0\" /><Zhuk x=\"0\" y=\"0\" />"
              "</Checkpoint></Level>");
    std::string level = items_test::EmptyGridLevel();
    const std::string first = "<Line num=\"0\"><Cell num=\"0\" /><Cell num=\"1\" /><Cell num=\"2\" />";
    ASSERT_NE(level.find(first), std::string::npos);
    level.replace(level.find(first), first.size(),
                  "<Line num=\"0\"><Cell num=\"0\" /><Cell num=\"1\" /><Cell num=\"2\" Stone=\"1\" />");
    CM3* board = h.Start(level);
    ASSERT_TRUE(board->Ready);
    CM3HintCheckpoints& hints = *board->HintCheckpoints;
    EXPECT_TRUE(hints.Loaded);
    ASSERT_EQ(hints.Checkpoints.size(), 1u);
    const CM3HintCheckpoint& cp = hints.Checkpoints[0];
    EXPECT_EQ(cp.Num, 1);
    EXPECT_EQ(cp.NextTime, 4);
    ASSERT_EQ(cp.Conditions.size(), 3u);
    ASSERT_NE(board->GetCell(2, 0)->Item, nullptr);
    EXPECT_EQ(cp.Conditions[0].StartValue, board->GetCell(2, 0)->Item->Serial);
    EXPECT_EQ(cp.Conditions[1].StartValue, -1) << "no item in the cell";
    EXPECT_EQ(cp.Conditions[2].StartValue, board->GetCell(0, 0)->ZhukId);
    board->ClearBoard();
    EXPECT_TRUE(hints.Checkpoints.empty());
    EXPECT_FALSE(hints.Loaded);
}
