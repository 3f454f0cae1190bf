// The in-level hints: the checkpoints file, the decision rule over the conditions, the timing of
// checkpoints and their chains, the positioned hint's balloon, and hints switched off.
#include "tests/match3/cannon_board.h"

#include "app/CHint.h"
#include "app/CProfiles.h"
#include "match3/CM3Hints.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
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

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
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
            harness.AddPicture(name, id == 1 ? 1024 : id == 2 ? 360 : 32, id == 1 ? 768 : id == 2 ? 124 : 32);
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
    // The open positioned hint points at the cell whose top-left is (x, y): the tip of its one
    // shown pointer (6 pixels in from the corner the pointer names) touches the cell's middle column
    // at its lower or upper edge; the balloon lies towards the middle of the screen, clear of the
    // cell, below the board's top bar and on the screen.
    bool PointsAt(double x, double y) const {
        if (!board.Hint || !board.Hint->set) return false;
        CPicturesSet* set = board.Hint->set;
        int shown = 0;
        for (int id = 3; id <= 6; ++id)
            if (set->GetElementAlpha(id) > 0.5) shown = shown ? -1 : id;
        if (shown <= 0) return false;
        const CPicturesSet::Element* arrow = set->GetElement(shown);
        double w = 0, h = 0;
        arrow->Sprite()->GetSize(&w, &h);
        const bool right = shown == 6 || shown == 4, down = shown == 3 || shown == 4;
        const double tipX = arrow->x + (right ? w - 6 : 6), tipY = arrow->y + (down ? h - 6 : 6);
        const int cw = board.CellW, ch = board.CellH;
        if (tipX < x || tipX > x + cw) return false;
        if (std::abs(tipY - (down ? y : y + ch)) > 6) return false;
        CHint::Rect r;
        if (!board.Hint->GetBalloonRect(&r)) return false;
        const bool clear = r.x1 <= x || r.x0 >= x + cw || r.y1 <= y || r.y0 >= y + ch;
        const bool towardsMiddle = x < 512 ? r.x1 > x + cw : r.x0 < x;
        return clear && towardsMiddle && r.y0 >= 84 && r.x0 >= 0 && r.x1 <= 1024 && r.y1 <= 768;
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

// What a checkpoints file can make a level hold is bounded: checkpoints past the bound and a
// checkpoint whose ranges name more conditions than the grid has cells are left out, each with a
// line on stderr; a text past the size bound of XML files is not read at all.
TEST(Hints, HugeCheckpointFilesAreRefusedPastTheirBounds) {
    const std::string whole = "<Item x=\"0-18\" y=\"0-15\" />";
    std::string text = "<Level xml=\"7\"><Checkpoint Num=\"1\">" + whole + "</Checkpoint>" +
                       "<Checkpoint Num=\"2\">" + whole + "<Cell x=\"3\" y=\"4\" /></Checkpoint>";
    for (int i = 3; i < 400; ++i)
        text += "<Checkpoint Num=\"" + std::to_string(i) + "\">" + whole + "</Checkpoint>";
    text += "</Level>";
    CM3HintCheckpoints hints(nullptr);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(hints.LoadText(text.c_str(), 7));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(hints.Checkpoints.size(), CM3HintCheckpoints::kMaxCheckpoints);
    EXPECT_EQ(hints.Checkpoints[0].Conditions.size(), CM3HintCheckpoints::kMaxConditions);
    EXPECT_EQ(hints.Checkpoints[1].Num, 3) << "the one of 305 conditions is left out";
    EXPECT_EQ(hints.Checkpoints.back().Num, 257);
    EXPECT_NE(said.find("Hints\\checkpoints.xml: level file 7, checkpoint 2: more than 304 conditions"),
              std::string::npos) << said;
    EXPECT_NE(said.find("Hints\\checkpoints.xml: more than 256 checkpoints for level file 7"), std::string::npos)
        << said;
    // Deciding every checkpoint stays safe and cheap without a board.
    for (const CM3HintCheckpoint& cp : hints.Checkpoints) EXPECT_EQ(hints.Decide(cp), CM3HintCheckpoints::kGiveUp);

    std::string huge = "<Level xml=\"7\">";
    const std::string one = "<Checkpoint Num=\"1\" TimeFromStart=\"1\">" + whole + "</Checkpoint>";
    while (huge.size() <= kXmlMaxBytes) huge += one;
    huge += "</Level>";
    CM3HintCheckpoints none(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(none.LoadText(huge.c_str(), 7));
    const std::string refused = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(none.Checkpoints.empty());
    EXPECT_NE(refused.find("Hints\\checkpoints.xml: longer than the"), std::string::npos) << refused;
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
        {"need all: the only item gone", 1, {{I, false, 0, 5, 5}}, D::kGiveUp},
        {"need all: a zhuk wanted gone has gone", 1, {{Z, false, 1, 5, 5}}, D::kReady},
        {"need all: a zhuk wanted gone is still there", 1, {{Z, true, 1, 5, 5}}, D::kWait},
        {"need all: a standing cell holds it", 1, {{C, false, 0, 2, 2}, {I, false, 0, 5, 5}}, D::kReady},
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

// The finds of a frame agree with the board's own search: an item on its way into a cell (its
// incoming item) still counts, and a zhuk is followed by its id; the hole is cut where it was found.
TEST(Hints, ConditionsFindIncomingItemsAndZhuks) {
    HintBoard b;
    CM3StoneItem* stone = b.Put(3, 3, new CM3StoneItem());
    b.board.GetCell(12, 2)->ZhukId = 4;
    b.Load("<Level xml=\"7\"><Checkpoint Num=\"1\" TimeFromStart=\"1\" NeedAll=\"1\" fname=\"Hints\\a.xml\">"
           "<Item x=\"3\" y=\"3\" /></Checkpoint><Checkpoint Num=\"2\" TimeFromStart=\"1\" fname=\"Hints\\b.xml\">"
           "<Zhuk x=\"12\" y=\"2\" /></Checkpoint></Level>");
    CM3Cell* from = b.board.GetCell(3, 3);
    CM3Cell* to = b.board.GetCell(5, 9);
    to->IncomingItem = from->Item;
    from->Item = nullptr;
    b.board.GetCell(12, 2)->ZhukId = 0;
    b.board.GetCell(0, 6)->ZhukId = 4;
    int col = -1, row = -1;
    ASSERT_TRUE(b.board.FindConditionCell(stone->Serial, &col, &row, false));
    EXPECT_EQ(col * 100 + row, 509);
    b.Tick(1.0);
    ASSERT_NE(b.board.Hint, nullptr) << "the item on its way was found";
    EXPECT_TRUE(b.hints.Checkpoints[0].Done);
    EXPECT_FALSE(b.hints.Checkpoints[1].Done);
    b.CloseHint();
    b.Tick(0.25);
    EXPECT_NE(b.board.Hint, nullptr) << "the zhuk that walked off was found";
    EXPECT_TRUE(b.hints.Checkpoints[1].Done);
    to->Item = to->IncomingItem;   // the board's own clean-up would do this as the item lands
    to->IncomingItem = nullptr;
}

// A checkpoint waiting for an item that has gone can no longer come true: it is given up.
TEST(Hints, GoneItemGivesTheCheckpointUp) {
    HintBoard b;
    b.Put(3, 3, new CM3StoneItem());
    b.Load("<Level xml=\"7\"><Checkpoint Num=\"1\" TimeFromStart=\"5\" fname=\"Hints\\a.xml\"><Item x=\"3\" y=\"3\" />"
           "</Checkpoint><Checkpoint Num=\"2\" TimeFromStart=\"3\" NumToStart=\"1\" fname=\"Hints\\b.xml\" /></Level>");
    b.Tick(2.0);
    b.board.GetCell(3, 3)->DeleteItem(false);
    b.Tick(0.5);
    EXPECT_TRUE(b.hints.Checkpoints[0].Done);
    EXPECT_EQ(b.hints.Checkpoints[0].DoneTime, 2) << "the whole second it was given up";
    b.Tick(2.25);  // 4.75 s
    EXPECT_EQ(b.board.Hint, nullptr);
    b.Tick(0.25);  // the one waiting for it counts from that second: 2 + 3
    ASSERT_NE(b.board.Hint, nullptr);
    EXPECT_TRUE(b.hints.Checkpoints[1].Done);
    b.CloseHint();
    b.Tick(10.0);
    EXPECT_EQ(b.board.Hint, nullptr);
    int col = 0, row = 0;
    EXPECT_FALSE(b.board.FindConditionCell(b.hints.Checkpoints[0].Conditions[0].StartValue, &col, &row, false));
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, -1);
}

// The balloon goes beside the cell, towards the middle of the screen, with the pointer of its
// quarter between them, its tip at the cell; the balloon covers neither the cell nor the top bar.
// The picture asked for shows; without highlight the dimming picture is hidden.
TEST(Hints, PositionedHintQuadrants) {
    struct Case { int x, y; int arrow; };
    const Case cases[] = {{100, 100, 5}, {100, 400, 3}, {600, 100, 6}, {600, 400, 4}, {511, 379, 5}, {512, 380, 4}};
    for (const Case& c : cases) {
        HintBoard b;
        b.PositioningFile();
        ASSERT_TRUE(b.board.ShowPositionedHint(c.x, c.y, 10, false));
        ASSERT_NE(b.board.Hint, nullptr);
        CPicturesSet* shown = b.board.Hint->set;
        ASSERT_NE(shown, nullptr);
        for (int arrow = 3; arrow <= 6; ++arrow)
            EXPECT_DOUBLE_EQ(shown->GetElementAlpha(arrow), arrow == c.arrow ? 1.0 : 0.0) << c.x << "," << c.y;
        EXPECT_TRUE(b.PointsAt(c.x, c.y)) << c.x << "," << c.y;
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
        EXPECT_TRUE(b.PointsAt(at->X, at->Y)) << c.what;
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
        EXPECT_TRUE(b.PointsAt(dice->X, dice->Y)) << cell.first;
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
    EXPECT_TRUE(b.PointsAt(coin->X, coin->Y)) << "the coin that is not being removed";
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

// ---- the shipped hints ------------------------------------------------------------------------

namespace {

std::string ContentPath(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return std::string(BM_TEST_SOURCE_DIR) + "/content/" + name;
}

std::string ReadContent(const std::string& name) {
    std::ifstream in(ContentPath(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The match-3 level files of the shipped table, in the order a player meets them.
std::vector<int> TableLevels() {
    std::vector<int> files;
    TiXmlDocument doc;
    doc.Parse(ReadContent("level/levels.xml").c_str());
    const TiXmlElement* root = doc.FirstChildElement("Levels");
    for (const TiXmlElement* e = root ? root->FirstChildElement("Level") : nullptr; e; e = e->NextSiblingElement("Level")) {
        int n = 0;
        if (e->QueryIntAttribute("number", &n) == TIXML_SUCCESS) files.push_back(n);
    }
    return files;
}

// The checkpoints of one level file as the board reads them.
std::vector<CM3HintCheckpoint> ShippedCheckpoints(int file) {
    CM3HintCheckpoints hints(nullptr);
    EXPECT_TRUE(hints.LoadText(ReadContent("Hints/checkpoints.xml").c_str(), file));
    return hints.Checkpoints;
}

// The picture file of element `id` of a picture-set file; empty when it has no such picture.
std::string ElementPicture(const std::string& setFile, int id) {
    TiXmlDocument doc;
    doc.Parse(ReadContent(setFile).c_str());
    for (const TiXmlElement* root = doc.FirstChildElement(); root; root = root->NextSiblingElement())
        for (const TiXmlElement* e = root->FirstChildElement("Texture"); e; e = e->NextSiblingElement("Texture")) {
            int n = 0;
            if (e->QueryIntAttribute("id", &n) == TIXML_SUCCESS && n == id && e->Attribute("fname")) return e->Attribute("fname");
        }
    return "";
}

// Every "x=value" of the cells of a level file (the kind of coin, box, ... that it sets up).
std::set<std::string> LevelCellAttributes(int file) {
    char name[32];
    std::snprintf(name, sizeof(name), "level/%03d.xml", file);
    std::set<std::string> found;
    TiXmlDocument doc;
    doc.Parse(ReadContent(name).c_str());
    const TiXmlElement* level = doc.FirstChildElement("Level");
    for (const TiXmlElement* line = level ? level->FirstChildElement("Line") : nullptr; line;
         line = line->NextSiblingElement("Line"))
        for (const TiXmlElement* cell = line->FirstChildElement("Cell"); cell; cell = cell->NextSiblingElement("Cell"))
            for (const TiXmlAttribute* a = cell->FirstAttribute(); a; a = a->Next())
                if (std::string(a->Name()) != "num" && std::string(a->Value()) != "0")
                    found.insert(std::string(a->Name()) + "=" + a->Value());
    return found;
}

}  // namespace

// Each new thing of the levels is taught by a checkpoint hint in the level where a player first
// meets it.
TEST(ShippedHints, EachNewThingIsTaughtWhereItFirstAppears) {
    struct Thing {
        const char* hint;
        std::vector<std::string> attributes;  // "Name" (any value) or "Name=value"
    };
    const Thing things[] = {
        {"Hints\\m3_swap.xml", {"AnyItem"}},
        {"Hints\\m3_coins.xml", {"Coin=1"}},
        {"Hints\\m3_chains.xml", {"Chain"}},
        {"Hints\\m3_stones.xml", {"Stone"}},
        {"Hints\\m3_walls.xml", {"BottomWall", "RightWall", "BottomStones", "RightStones", "BottomBoards", "RightBoards"}},
        {"Hints\\m3_boxes.xml", {"Box"}},
        {"Hints\\m3_dusty_coins.xml", {"Coin=2"}},
        {"Hints\\m3_coin_halves.xml", {"Coin=7", "Coin=8"}},
        {"Hints\\m3_bonuses.xml", {"Bonus"}},
        {"Hints\\m3_bombs.xml", {"BombBombButton", "BombButton", "BombButtonItem"}},
        {"Hints\\m3_fog.xml", {"Fog"}},
        {"Hints\\m3_ice.xml", {"Frozen"}},
        {"Hints\\m3_stoned_coin.xml", {"Coin=5"}},
        {"Hints\\m3_keys.xml", {"Key", "Coin=3"}},
        {"Hints\\m3_leaves.xml", {"Bricks"}},
        {"Hints\\m3_drops.xml", {"Kaplja", "Bottle", "Coin=4"}},
        {"Hints\\m3_black_fog.xml", {"BlackFog"}},
        {"Hints\\m3_cannon.xml", {"Cannon"}},
        {"Hints\\m3_toggle.xml", {"ToggleButton"}},
        {"Hints\\m3_trunk.xml", {"Trunk"}},
        {"Hints\\m3_zhuk.xml", {"Zhuk"}},
        {"Hints\\m3_fire.xml", {"FireSource", "Coin=6"}},
        {"Hints\\m3_bug_coin.xml", {"Coin=9"}},
    };
    const std::vector<int> levels = TableLevels();
    ASSERT_FALSE(levels.empty());
    std::map<std::string, int> firstLevel;  // hint file -> the level file where its thing first appears
    for (int file : levels) {
        const std::set<std::string> attributes = LevelCellAttributes(file);
        for (const Thing& t : things) {
            if (firstLevel.count(t.hint)) continue;
            for (const std::string& want : t.attributes) {
                const bool any = want.find('=') == std::string::npos;
                for (const std::string& have : attributes)
                    if (any ? have.compare(0, want.size() + 1, want + "=") == 0 : have == want) firstLevel[t.hint] = file;
            }
        }
    }
    for (const Thing& t : things) {
        auto it = firstLevel.find(t.hint);
        ASSERT_NE(it, firstLevel.end()) << t.hint << ": no level has it";
        std::vector<std::string> shown;
        for (const CM3HintCheckpoint& cp : ShippedCheckpoints(it->second)) shown.push_back(cp.fname);
        EXPECT_NE(std::find(shown.begin(), shown.end(), t.hint), shown.end())
            << t.hint << " is not shown in level file " << it->second << ", where its thing first appears";
    }
}

// Every checkpoint of the shipped file names a hint file that exists, waits only for checkpoints of
// its own level, and speaks of cells that hold what it says at the start of the level.
TEST(ShippedHints, CheckpointsNameRealFilesAndCells) {
    const std::string reslist = ReadContent("reslist.xml");
    int checked = 0;
    for (int file : TableLevels()) {
        const std::vector<CM3HintCheckpoint> checkpoints = ShippedCheckpoints(file);
        if (checkpoints.empty()) continue;
        board_test::BoardHarness h;
        h.pyx.fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
        const std::vector<int> levels = TableLevels();
        const int index = (int)(std::find(levels.begin(), levels.end(), file) - levels.begin()) + 1;
        CM3* board = h.Start("", index);
        ASSERT_TRUE(board->Ready) << file;
        ASSERT_EQ(board->LevelInfo.FileNumber, file);
        const std::vector<CM3HintCheckpoint>& loaded = board->HintCheckpoints->Checkpoints;
        ASSERT_EQ(loaded.size(), checkpoints.size()) << file;
        for (const CM3HintCheckpoint& cp : loaded) {
            SCOPED_TRACE("level file " + std::to_string(file) + ", checkpoint " + std::to_string(cp.Num));
            ++checked;
            if (!cp.fname.empty()) {
                std::ifstream in(ContentPath(cp.fname));
                EXPECT_TRUE(in.good()) << cp.fname << " does not exist";
            }
            if (cp.NumToStart != 0) {
                EXPECT_TRUE(std::any_of(loaded.begin(), loaded.end(), [&](const CM3HintCheckpoint& o) { return o.Num == cp.NumToStart; }))
                    << "waits for a checkpoint the level does not have";
            }
            if (cp.HelpPageAfterHint != 0) {
                std::ifstream page(ContentPath("helps/" + std::to_string(cp.HelpPageAfterHint) + ".xml"));
                EXPECT_TRUE(page.good()) << "opens help page " << cp.HelpPageAfterHint << ", which does not exist";
            }
            if (cp.HintMask != 0) {
                // The holes are cut into the loaded picture: one that the loading screen keeps would
                // carry them into every later hint.
                const std::string picture = ElementPicture(cp.fname, cp.HintMask);
                EXPECT_FALSE(picture.empty()) << cp.fname << " has no picture " << cp.HintMask;
                EXPECT_EQ(reslist.find("\"" + picture + "\""), std::string::npos) << picture << " is kept loaded";
                // (Where the balloon goes, clear of the holes, the layout test measures with the
                // game's own data: tests/app/screen_layout_gltest.cpp.)
            }
            // At the start of the level the checkpoint is ready or waits for a change; one given up
            // at once would never show.
            CM3HintCheckpoint start = cp;
            for (CM3HintCondition& c : start.Conditions)
                c.Found = board->FindConditionCell(c.StartValue, &c.FoundCol, &c.FoundRow, c.IsZhuk);
            EXPECT_NE(board->HintCheckpoints->Decide(start), CM3HintCheckpoints::Decision::kGiveUp)
                << "gives up as the level starts";
            for (const CM3HintCondition& c : cp.Conditions) {
                const CM3Cell* cell = board->GetCell(c.Col, c.Row);
                EXPECT_NE(cell, nullptr) << c.Col << "," << c.Row << " is a hole";
                if (c.IsItem) {
                    EXPECT_NE(c.StartValue, -1) << c.Col << "," << c.Row << " holds no item";
                    // The hint speaks of what the level put there, not of a random piece in a cell
                    // the level file says nothing more about.
                    bool marked = false;
                    for (int a = 0; cell && a < CM3Cell::A_COUNT; ++a)
                        marked = marked || (a != CM3Cell::A_AnyItem && a != CM3Cell::A_NeedMoves && cell->Attr[a] != 0);
                    EXPECT_TRUE(marked || (cell && cell->Item && cell->Item->Type != M3_ITEM_STANDART))
                        << c.Col << "," << c.Row << " holds only a random piece";
                }
                if (c.IsZhuk) {
                    EXPECT_TRUE(cell && cell->ZhukState != 0) << c.Col << "," << c.Row << " holds no zhuk";
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// The shipped checkpoints use every kind of condition and every attribute a checkpoint can carry.
TEST(ShippedHints, EveryConditionKindAndAttributeIsUsed) {
    std::set<std::string> used;
    for (int file : TableLevels())
        for (const CM3HintCheckpoint& cp : ShippedCheckpoints(file)) {
            if (cp.RepeatingPeriod) used.insert("RepeatingPeriod");
            if (cp.NeedAll) used.insert("NeedAll");
            if (cp.HintMask) used.insert("HintMask");
            if (cp.NumToStart) used.insert("NumToStart");
            if (cp.HelpPageAfterHint) used.insert("HelpPageAfterHint");
            for (const CM3HintCondition& c : cp.Conditions) {
                used.insert(c.IsItem ? "Item" : c.IsCell ? "Cell" : "Zhuk");
                if (c.OnChange) used.insert("OnChange");
            }
        }
    for (const char* want : {"Item", "Cell", "Zhuk", "OnChange", "NeedAll", "NumToStart", "RepeatingPeriod",
                             "HelpPageAfterHint", "HintMask"})
        EXPECT_TRUE(used.count(want)) << want << " is used by no shipped checkpoint";
}

// The positioned hint's file has every element the board uses, and its dimming picture, in which
// the board cuts a hole, is not one the loading screen keeps.
TEST(ShippedHints, PositioningFileHasEveryElement) {
    TiXmlDocument doc;
    doc.Parse(ReadContent("Hints/positioning.xml").c_str());
    ASSERT_FALSE(doc.Error());
    const TiXmlElement* root = doc.FirstChildElement("ElementsList");
    ASSERT_NE(root, nullptr);
    std::map<int, double> alpha;  // element id -> its starting alpha
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        int id = 0;
        double a = 1.0;
        if (e->QueryIntAttribute("id", &id) != TIXML_SUCCESS) continue;
        e->QueryDoubleAttribute("alpha", &a);
        alpha[id] = a;
    }
    for (int id : {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15}) {
        ASSERT_TRUE(alpha.count(id)) << id;
        EXPECT_DOUBLE_EQ(alpha[id], id <= 2 ? 1.0 : 0.0) << id << ": the board shows one arrow and one text";
    }
    const std::string dim = ElementPicture("Hints/positioning.xml", 1);
    ASSERT_FALSE(dim.empty());
    EXPECT_EQ(ReadContent("reslist.xml").find("\"" + dim + "\""), std::string::npos) << dim << " is kept loaded";
}

// Level 1 shows the swap hint a couple of seconds in (for a player with hints on).
TEST(ShippedHints, LevelOneShowsTheSwapHintEarly) {
    board_test::BoardHarness h;
    h.pyx.fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
    CM3* board = h.Start("", 1);
    ASSERT_TRUE(board->Ready);
    ASSERT_EQ(board->LevelInfo.FileNumber, 1);
    h.Step(60);  // 1 s
    EXPECT_EQ(board->Hint, nullptr);
    for (int i = 0; i < 300 && !board->Hint; ++i) h.Step();
    ASSERT_NE(board->Hint, nullptr);
    EXPECT_LE(board->HintCheckpoints->HintTimer, 3.0);
    const std::vector<std::string>& loaded = h.pyx.loadedFiles;
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), "Hints\\m3_swap.xml"), loaded.end());
}

// A hint that appears while the player holds a piece leaves the drag to the player: moving on
// swaps it. A press made while the hint is open starts no drag.
TEST(ShippedHints, AHintThatAppearsMidDragLeavesTheSwapToTheDrag) {
    board_test::BoardHarness h;
    h.pyx.fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
    CM3* board = h.Start("", 1);
    ASSERT_TRUE(board->Ready);
    ASSERT_TRUE(h.Settle());
    // A pair of neighbours whose swap makes a run.
    int col = -1, row = -1;
    for (int r = 0; r < M3_ROWS && col < 0; ++r)
        for (int c = 0; c + 1 < M3_COLS && col < 0; ++c)
            if (board->CanSwap(c, r, c + 1, r) && board->SwapWouldMatch(c, r, c + 1, r)) col = c, row = r;
    ASSERT_GE(col, 0) << "no move on the board";
    const CM3Cell* cell = board->GetCell(col, row);
    const double x = cell->X + board->CellW / 2.0, y = cell->Y + board->CellH / 2.0;
    board->OnLButtonDown(x, y);
    ASSERT_TRUE(board->HasSelection && board->Dragging);
    for (int i = 0; i < 600 && !board->Hint; ++i) h.Step();
    ASSERT_NE(board->Hint, nullptr) << "the swap hint of level 1";
    board->OnMouseMove(x + 20, y);
    EXPECT_EQ(board->MovesMade, 1);
    EXPECT_TRUE(board->GetCell(col, row)->Item->Swapping);
    EXPECT_TRUE(board->GetCell(col + 1, row)->Item->Swapping);
    board->OnLButtonUp(x + 20, y);
    EXPECT_NE(board->Hint, nullptr) << "the hint stays for its own click";

    // A fresh press under the open hint is the hint's, not a drag.
    h.Step(60);
    board->OnLButtonDown(x, y);
    EXPECT_FALSE(board->Dragging);
    EXPECT_FALSE(board->HasSelection);
}

// A board hint's balloon goes clear of the cells its checkpoint names and of the top bar, on the
// screen, even where the board fills the whole screen; with room beside the board it leaves the
// board alone.
TEST(Hints, CheckpointBalloonsKeepClearOfTheirCellsAndTheBar) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> cells;   // the cells the checkpoint names
        int balloonY;                              // where the file puts the balloon
    };
    const Case cases[] = {
        {"cells under the file's place", {{8, 9}, {9, 9}, {10, 9}}, 520},
        {"cells at the top of the screen", {{8, 1}, {9, 1}}, 10},
        {"cells all over", {{3, 2}, {15, 2}, {3, 9}, {15, 9}, {9, 5}}, 300},
    };
    for (const Case& k : cases) {
        HintBoard b;
        b.harness.AddPicture("Hints\\bal.png", 360, 124);
        b.harness.AddFile("Hints\\a.xml", "<ElementsList><Texture id=\"2\" fname=\"Hints\\bal.png\" x=\"252\" y=\"" +
                                               std::to_string(k.balloonY) + "\" /></ElementsList>");
        std::string level = "<Level xml=\"7\"><Checkpoint Num=\"1\" fname=\"Hints\\a.xml\">";
        for (const auto& c : k.cells)
            level += "<Cell x=\"" + std::to_string(c.first) + "\" y=\"" + std::to_string(c.second) + "\" />";
        b.Load(level + "</Checkpoint></Level>");
        b.hints.Update(0.25);
        ASSERT_NE(b.board.Hint, nullptr) << k.what;
        CHint::Rect r;
        ASSERT_TRUE(b.board.Hint->GetBalloonRect(&r)) << k.what;
        EXPECT_DOUBLE_EQ(r.Width(), 360) << k.what;
        EXPECT_GE(r.y0, m3_hint_place::PanelBottom(b.board)) << k.what;
        EXPECT_TRUE(r.x0 >= 0 && r.x1 <= 1024 && r.y1 <= 768) << k.what;
        for (const auto& c : k.cells) {
            const CM3HintRect around = m3_hint_place::AroundCell(b.board, c.first, c.second, 0);
            EXPECT_TRUE(around.x2 <= r.x0 || around.x1 >= r.x1 || around.y2 <= r.y0 || around.y1 >= r.y1)
                << k.what << ": covers " << c.first << "," << c.second;
        }
    }
    // A small board leaves room: the balloon covers none of it.
    HintBoard b;
    for (int c = 0; c < M3_COLS; ++c)
        for (int r = 0; r < M3_ROWS; ++r)
            if (c < 6 || c > 12 || r < 4 || r > 10) {
                delete b.board.Cells[M3CellIndex(c, r)];
                b.board.Cells[M3CellIndex(c, r)] = nullptr;
            }
    b.harness.AddPicture("Hints\\bal.png", 360, 124);
    b.harness.AddFile("Hints\\a.xml", "<ElementsList><Texture id=\"2\" fname=\"Hints\\bal.png\" x=\"252\" y=\"300\" /></ElementsList>");
    CHint hint(nullptr, "Hints\\a.xml", CHint::KIND_BLOCKING);
    m3_hint_place::PlaceBalloon(b.board, hint, {});
    CHint::Rect r;
    ASSERT_TRUE(hint.GetBalloonRect(&r));
    for (const CM3Cell* cell : b.board.Cells) {
        if (!cell) continue;
        EXPECT_TRUE(cell->X + 64 <= r.x0 || cell->X >= r.x1 || cell->Y + 64 <= r.y0 || cell->Y >= r.y1)
            << "covers the cell at " << cell->X << "," << cell->Y;
    }
}
