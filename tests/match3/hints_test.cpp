// The in-level hints: the checkpoints file, the decision rule over the conditions, the timing of
// checkpoints and their chains, the positioned hint's balloon, and hints switched off.
#include "tests/match3/cannon_board.h"

#include "app/CHint.h"
#include "app/CProfiles.h"
#include "match3/CM3Hints.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "match3/items/CM3StoneItem.h"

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
};

}  // namespace

TEST(Hints, LoadReadsMatchingLevelsAndRanges) {
    CM3HintCheckpoints hints(nullptr);
    const char* text =
        "<Level xml=\"3\"><Checkpoint Num=\"9\" /></Level>"
        "<Level xml=\"7\"><Checkpoint Num=\"1\" TimeFromStart=\"5\" RepeatingPeriod=\"30\" NeedAll=\"1\" HintMask=\"4\""
        " NumToStart=\"2\" HelpPageAfterHint=\"3\" fname=\"Hints\\a.xml\">"
        "<Item x=\"2-3\" y=\"4-5\" OnChange=\"1\" /><Other /><Cell x=\"17-25\" y=\"15\" /><Zhuk x=\"30\" y=\"1\" />"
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
    // Columns outer, rows inner; the cell range is clipped to the grid, the zhuk off it skipped.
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

// With hints off nothing loads, no checkpoint fires, no situation hint shows, and the level rule
// lets the torches go at once.
TEST(Hints, SwitchedOff) {
    HintBoard b;
    CProfiles profiles;
    CProfiles* previous = g_pProfiles;
    g_pProfiles = &profiles;
    ASSERT_EQ(profiles.AddProfile("tester", false), 0);
    ASSERT_TRUE(profiles.SelectProfile(0));
    profiles.SetEnabledHints(false);
    ASSERT_TRUE(profiles.AreHintsOff());
    b.hints.Reset();
    b.hints.LoadText("<Level xml=\"7\"><Checkpoint Num=\"1\" fname=\"Hints\\a.xml\" /></Level>", 7);
    b.hints.Snapshot();
    EXPECT_FALSE(b.hints.Loaded);
    b.Tick(5.0);
    EXPECT_EQ(b.board.Hint, nullptr);
    EXPECT_FALSE(b.board.ShowPositionedHint(100, 100, 10, true));
    b.board.ShowThroughWallHint();
    EXPECT_EQ(b.board.Hint, nullptr);
    b.board.LevelInfo.FileNumber = 97;
    EXPECT_TRUE(b.hints.TryLevelRule());
    g_pProfiles = previous;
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
