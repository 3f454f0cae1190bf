// The level flow on the deterministic board: how a level ends, the two end dialogs, the coin
// transfer into the profile, the skip offer, restarts, the in-level menu and what the board
// reports to the menu at the end.
#include "tests/match3/flow_board.h"

#include "app/CHelp.h"
#include "app/CHint.h"
#include "app/COptions.h"
#include "match3/M3Format.h"

#include <gtest/gtest.h>


using namespace flow_test;

namespace {

bool Idle(CM3* b) { return b->LevelCompleteDialog || b->LevelFailedDialog; }

}  // namespace

// ---- how a level ends --------------------------------------------------------------------------

// Each row sets the board up as it stands when the player has made the last move, then lets it
// come to rest: which dialog opens, and what the profile holds for the next attempt.
TEST(FlowEnd, EndConditionsOpenTheirDialogAndLeaveTheProfileReady) {
    struct Case {
        const char* what;
        Mode mode;
        int extraTime, extraMoves;  // extras the profile already holds
        bool collect;               // every coin taken
        double elapsed;
        int moves;
        bool ends, won;
        int addedTimeAfter, addedMovesAfter;
    } cases[] = {
        {"coins collected, relaxed", RELAXED, 0, 0, true, 5.0, 3, true, true, 0, 0},
        {"coin left, relaxed, no limit", RELAXED, 0, 0, false, 500.0, 300, false, false, 0, 0},
        {"time out", TIMED, 0, 0, false, 30.5, 3, true, false, 40, 0},
        {"time not out", TIMED, 0, 0, false, 25.0, 3, false, false, 0, 0},
        {"extra time keeps it going", TIMED, 1, 0, false, 65.0, 3, false, false, 40, 0},  // 4 s run on below
        {"extra time runs out too", TIMED, 1, 0, false, 70.5, 3, true, false, 80, 0},
        {"moves out", MOVES, 0, 0, false, 5.0, 10, true, false, 0, 5},
        {"moves not out", MOVES, 0, 0, false, 5.0, 9, false, false, 0, 0},
        {"extra moves keep it going", MOVES, 0, 1, false, 5.0, 14, false, false, 0, 5},
        {"extra moves run out too", MOVES, 0, 1, false, 5.0, 15, true, false, 0, 10},
        {"last move took the last coin", MOVES, 0, 0, true, 5.0, 10, true, true, 0, 0},
        {"time out with the coins gone", TIMED, 0, 0, true, 31.0, 3, true, true, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FlowBoard f(std::string("end_") + std::to_string(&k - cases), k.mode);
        for (int i = 0; i < k.extraTime; ++i) f.profiles.AddExtraTime();
        for (int i = 0; i < k.extraMoves; ++i) f.profiles.AddExtraMoves();
        CM3* b = f.Start(FlowLevel(2));
        ASSERT_TRUE(f.h.Settle());
        ASSERT_EQ(b->LevelInfo.CoinsNeeded, 2);
        if (k.collect) f.CollectCoins();
        b->MovesMade = k.moves;
        b->ElapsedTime = k.elapsed;
        f.StepUntil([&] { return Idle(b); }, 4.0);
        EXPECT_EQ(b->EndReached, k.ends);
        EXPECT_EQ(b->LevelOver, k.ends);
        EXPECT_EQ(b->LevelWon, k.won);
        EXPECT_EQ(b->GoalsDone, k.collect);
        EXPECT_EQ(b->LevelCompleteDialog != nullptr, k.ends && k.won);
        EXPECT_EQ(b->LevelFailedDialog != nullptr, k.ends && !k.won);
        EXPECT_EQ(f.profiles.GetAddedTime(), k.addedTimeAfter);
        EXPECT_EQ(f.profiles.GetAddedMoves(), k.addedMovesAfter);
        if (b->LevelFailedDialog) {
            // The failed dialog says which extra the next attempt gets, and the HUD's limit is spent.
            EXPECT_EQ(b->LevelFailedDialog->GetElementAlpha(10), k.mode == MOVES ? 1.0 : 0.0);
            EXPECT_EQ(b->LevelFailedDialog->GetElementAlpha(11), k.mode == TIMED ? 1.0 : 0.0);
            EXPECT_EQ(f.Text(b->Hud, 14), "");
        }
    }
}

// The board must have rested for a second before the dialog opens; a dialog already open holds
// the end back.
TEST(FlowEnd, TheEndWaitsForTheBoardToRestAndForOpenDialogs) {
    FlowBoard f("rest");
    CM3* b = f.Start(FlowLevel(1));
    ASSERT_TRUE(f.h.Settle());
    f.CollectCoins();
    b->IdleTime = 0.0;
    f.Step(50);  // under a second
    EXPECT_TRUE(b->EndReached);
    EXPECT_FALSE(b->LevelOver);
    b->IdleTime = 0.0;  // something moved
    f.Step(50);
    EXPECT_FALSE(b->LevelOver);
    f.Step(20);
    EXPECT_TRUE(b->LevelOver);
    EXPECT_NE(b->LevelCompleteDialog, nullptr);
}

TEST(FlowEnd, ALevelWithoutCoinsIsWonOnceIdle) {
    FlowBoard f("nocoins");
    CM3* b = f.Start(FlowLevel(0));
    ASSERT_TRUE(f.StepUntil([&] { return Idle(b); }, 5.0));
    EXPECT_TRUE(b->LevelWon);
    EXPECT_NE(b->LevelCompleteDialog, nullptr);
}

// ---- the HUD -----------------------------------------------------------------------------------

TEST(FlowHud, CoinsLimitTextAndBarFollowTheLevel) {
    struct Case {
        const char* what;
        Mode mode;
        int extraMoves;
        int moves;
        double elapsed;
        const char* limitText;
        double barLeft;  // the fraction of the bar drawn
    } cases[] = {
        {"moves with 5 added: 15 at the start", MOVES, 1, 0, 0.0, "15", 1.0},
        {"moves, 6 of 15 made", MOVES, 1, 6, 0.0, "9", 0.6},
        {"moves past the limit clamp to 0", MOVES, 0, 14, 0.0, "0", 0.0},
        {"timed, 30 s limit", TIMED, 0, 0, 0.0, "0:30", 1.0},
        {"timed, 7.9 s gone", TIMED, 0, 1, 7.9, "0:22", 1.0 - 7.9 / 30.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FlowBoard f(std::string("hud_") + std::to_string(&k - cases), k.mode);
        for (int i = 0; i < k.extraMoves; ++i) f.profiles.AddExtraMoves();
        CM3* b = f.Start(FlowLevel(3));
        ASSERT_TRUE(f.h.Settle());
        b->MovesMade = k.moves;
        b->ElapsedTime = k.elapsed;
        b->UpdateHudTexts();
        b->UpdateHudCoins();
        EXPECT_EQ(f.Text(b->Hud, 14), k.limitText);
        if (k.mode != RELAXED) {
            const CPicturesSet::Element* bar = b->Hud->GetElement(11);
            ASSERT_NE(bar, nullptr);
            EXPECT_NEAR(bar->fx1, k.barLeft, 1e-9);
        }
        EXPECT_EQ(f.Text(b->Hud, 15), "0/3");
        f.b()->CoinsCollected = 2;
        b->UpdateHudCoins();
        EXPECT_EQ(f.Text(b->Hud, 15), "2/3");
    }
}

// ---- level complete and the coin transfer ------------------------------------------------------

struct Won : FlowBoard {
    CM3* board = nullptr;
    explicit Won(const std::string& name, int coins = 3, Mode mode = RELAXED) : FlowBoard(name, mode) {
        board = Start(FlowLevel(coins, 30, 10));
        EXPECT_TRUE(h.Settle());
        CollectCoins();
        board->MovesMade = 4;
        board->ElapsedTime = 83.6;
        EXPECT_TRUE(StepUntil([&] { return board->LevelCompleteDialog && board->LevelCompleteDialog->alpha == 1.0; }));
    }
    CPicturesSet* Dialog() const { return board->LevelCompleteDialog; }
};

// With a CoinsNeeded other than 20 the counter counts that many coins up (one each 0.07 s), then
// down into the purse and the city's next building at the dialog's own pace.
TEST(FlowTransfer, CountsUpThenDownByTheLevelsCoins) {
    Won w("transfer");
    ASSERT_NE(w.Dialog(), nullptr);
    w.profiles.SetCoins(50);
    w.city.levelsToNext = 2;
    const double dt = 0.01;
    EXPECT_EQ(w.board->TransferCounter, 0);
    w.Step(6, dt);
    EXPECT_EQ(w.board->TransferCounter, 0);  // 0.06 s: not yet
    w.Step(1, dt);
    EXPECT_EQ(w.board->TransferCounter, 1);
    w.Step(100, dt);
    EXPECT_EQ(w.board->TransferCounter, 3);  // stops at the level's coins
    EXPECT_EQ(w.Text(w.Dialog(), 12), "- 3");
    EXPECT_EQ(w.Text(w.Dialog(), 35), "6 more coins to rebuild the Mill");

    w.board->OnMessage(1, w.Dialog());  // collect
    EXPECT_TRUE(w.board->CoinTransferStarted());
    EXPECT_EQ(w.board->TransferCounter, 3);
    ASSERT_TRUE(w.StepUntil([&] { return w.board->TransferCounter == 2; }, 0.2, dt));
    EXPECT_EQ(w.board->TransferTimer, 0.0);
    EXPECT_EQ(w.Text(w.Dialog(), 12), "- 2");
    EXPECT_EQ(w.Text(w.Dialog(), 35), "5 more coins to rebuild the Mill");
    EXPECT_EQ(w.Text(w.Dialog(), 34), "Coins in your purse: 51");
    w.Step(4, dt);
    EXPECT_EQ(w.board->TransferCounter, 2);  // transfer_down_delay is 0.05 s in the file
    w.Step(1, dt);
    EXPECT_EQ(w.board->TransferCounter, 1);
    w.Step(5, dt);
    EXPECT_EQ(w.board->TransferCounter, 0);
    EXPECT_EQ(w.Text(w.Dialog(), 34), "Coins in your purse: 53");
    EXPECT_EQ(w.profiles.GetCoins(), 50);  // still on the dialog: the purse changes at the close
    // The pause after the count-down (1.2 s in the file), then the level closes once.
    w.Step(100, dt);
    EXPECT_FALSE(w.board->LevelClosed);
    w.Step(30, dt);
    EXPECT_TRUE(w.board->LevelClosed);
    EXPECT_EQ(w.profiles.GetCoins(), 53);
    EXPECT_EQ(w.profiles.GetCurrentLevel(), 2);
    EXPECT_TRUE(w.board->ExitRunning);
    EXPECT_FALSE(w.board->RestartAfterExit);
}

// A level file of 4 coins as the set-up counts them: a plain coin, a left half, not the right half
// (the pair is one coin), not a coin under a piece, and the two trunk coins aimed at cells of the
// board, not the one aimed at a hole.
const char* const kFourCoinLevel =
    "<Level><Item fname=\"gem_a\" /><Item fname=\"gem_b\" />"
    "<Line num=\"0\"><Cell num=\"0\" Coin=\"1\" /><Cell num=\"1\" Coin=\"7\" /><Cell num=\"2\" Coin=\"8\" />"
    "<Cell num=\"3\" Item=\"1\" Coin=\"1\" /><Cell num=\"4\" AnyItem=\"1\" /></Line>"
    "<Line num=\"1\"><Cell num=\"0\" Trunk=\"1\" Param=\"Coin1 x=2-3 y=1 Coin1 x=9 y=9 Key x=4 y=1\" />"
    "<Cell num=\"1\" AnyItem=\"1\" /><Cell num=\"2\" AnyItem=\"1\" /><Cell num=\"3\" AnyItem=\"1\" />"
    "<Cell num=\"4\" AnyItem=\"1\" /></Line>"
    "<Line num=\"2\"><Cell num=\"0\" AnyItem=\"1\" /><Cell num=\"1\" AnyItem=\"1\" /></Line></Level>";

// The coins of a level that is not on the board are those its set-up would count.
TEST(FlowTransfer, ALevelFilesCoinsAreCountedAsItsSetUpCountsThem) {
    struct Case {
        const char* what;
        std::string text;
        int coins;
    } cases[] = {
        {"coins, halves, a covered coin, a trunk", kFourCoinLevel, 4},
        {"plain coins only", FlowLevel(3), 3},
        {"no coin", FlowLevel(0), 0},
        {"an Item without a picture ends the file",
         "<Level><Line num=\"0\"><Cell num=\"0\" Coin=\"1\" /></Line><Item />"
         "<Line num=\"1\"><Cell num=\"0\" Coin=\"1\" /></Line></Level>",
         1},
        {"a cell given twice counts once, as given last",
         "<Level><Line num=\"0\"><Cell num=\"0\" Coin=\"1\" /><Cell num=\"0\" Coin=\"2\" />"
         "<Cell num=\"19\" Coin=\"1\" /></Line><Line num=\"16\"><Cell num=\"0\" Coin=\"1\" /></Line></Level>",
         1},
        {"not a level", "<Level", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(CM3::CountLevelCoins(k.text.c_str()), k.coins);
        // The same number the board counts when it sets the level up.
        FlowBoard f(std::string("count_") + std::to_string(&k - cases));
        f.h.AddKindPictures({"gem_a", "gem_b"});
        CM3* b = f.h.Start(k.text);
        if (b->FailReason == nullptr) {
            EXPECT_EQ(b->LevelInfo.CoinsNeeded, k.coins);
        }
    }
    EXPECT_EQ(CM3::CountLevelCoins(nullptr), 0);
}

// "N more coins" adds up what the match-3 levels up to the next element need, each its own number
// of coins; the other activities in between bring none.
TEST(FlowTransfer, TheNextElementsCoinsAddUpTheLevelsBeforeIt) {
    struct Case {
        int levelsToNext;
        const char* texts[4];  // before Collect, then after each of the three coins went in
    } cases[] = {
        {3, {"8 more coins to rebuild the Mill", "7 more coins to rebuild the Mill", "6 more coins to rebuild the Mill",
             "5 more coins to rebuild the Mill"}},
        {2, {"7 more coins to rebuild the Mill", "6 more coins to rebuild the Mill", "5 more coins to rebuild the Mill",
             "4 more coins to rebuild the Mill"}},
        {1, {"3 more coins to rebuild the Mill", "2 more coins to rebuild the Mill", "1 more coin to rebuild the Mill",
             "Enough coins: the Mill will be rebuilt!"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.levelsToNext);
        FlowBoard f("next_" + std::to_string(k.levelsToNext));
        // This level (3 coins), a solitaire, level 2 (4 coins), level 3 (1 coin), level 4 (9 coins).
        const std::string table =
            "<Levels><Level number=\"1\" /><Solitaire number=\"1\" /><Level number=\"2\" /><Level number=\"3\" />"
            "<Level number=\"4\" /></Levels>";
        f.h.AddFile("level\\levels.xml", table);
        f.profiles.LoadLevelTableFromText(table.c_str());
        f.h.AddFile("level\\002.xml", kFourCoinLevel);
        f.h.AddFile("level\\003.xml", FlowLevel(1));
        f.h.AddFile("level\\004.xml", FlowLevel(9));
        f.city.levelsToNext = k.levelsToNext;
        CM3* b = f.Start(FlowLevel(3));
        ASSERT_TRUE(f.h.Settle());
        f.CollectCoins();
        ASSERT_TRUE(f.StepUntil([&] { return b->LevelCompleteDialog && b->LevelCompleteDialog->alpha == 1.0; }));
        CPicturesSet* dialog = b->LevelCompleteDialog;
        ASSERT_TRUE(f.StepUntil([&] { return b->TransferCounter == 3; }, 2.0));
        EXPECT_EQ(f.Text(dialog, 35), k.texts[0]);
        b->OnMessage(1, dialog);  // collect
        for (int left = 2; left >= 0; --left) {
            ASSERT_TRUE(f.StepUntil([&] { return b->TransferCounter == left; }, 1.0));
            EXPECT_EQ(f.Text(dialog, 35), k.texts[3 - left]);
            EXPECT_EQ(f.Text(dialog, 12), "- " + std::to_string(left));
        }
    }
}

// Everything the close changes is in the saved file: the coins, the record and the next level.
TEST(FlowTransfer, TheCloseSavesEveryChangeOnce) {
    for (int element : {0, 3}) {
        SCOPED_TRACE(element);
        Won w("save_" + std::to_string(element));
        w.profiles.SetCoins(10);
        w.city.elementForLevel = element;
        w.board->OnMessage(1, w.Dialog());
        ASSERT_TRUE(w.StepUntil([&] { return w.board->LevelClosed; }, 5.0));
        EXPECT_EQ(w.board->CompletedElement(), element);
        EXPECT_EQ(w.city.askedLevel, 1);  // asked before the level advanced
        EXPECT_FALSE(w.board->GameFinished());
        // The dialog and then the HUD hide; the menu hears of the won level once.
        EXPECT_TRUE(w.h.owner.codes.empty());
        ASSERT_TRUE(w.StepUntil([&] { return !w.h.owner.codes.empty(); }, 5.0));
        w.Step(60);
        EXPECT_EQ(w.h.owner.codes, std::vector<int>{MSG_M3_FINISHED});
        EXPECT_TRUE(w.board->CoinTransferStarted());
        EXPECT_EQ(w.board->LevelCompleteDialog, nullptr);
        CProfiles saved;
        w.Reload(&saved);
        ASSERT_EQ(saved.GetProfileCount(), 1);
        saved.SelectProfile(0);
        EXPECT_EQ(saved.GetCurrentLevel(), 2);
        EXPECT_EQ(saved.GetCoins(), element ? 0 : 13);  // a finished building takes the coins
        int time = 0, moves = 0;
        EXPECT_TRUE(saved.GetLevelRecord(1, &time, &moves));
        EXPECT_EQ(time, 83);
        EXPECT_EQ(moves, 4);
    }
}

// Without collect nothing closes the level, not even one that brought no coins.
TEST(FlowTransfer, OnlyCollectClosesTheLevel) {
    for (int coins : {0, 2}) {
        SCOPED_TRACE(coins);
        Won w("nocollect_" + std::to_string(coins), coins);
        ASSERT_NE(w.Dialog(), nullptr);
        w.Step(600);
        EXPECT_NE(w.Dialog(), nullptr);
        EXPECT_FALSE(w.board->LevelClosed);
        EXPECT_FALSE(w.board->ExitRunning);
        EXPECT_EQ(w.profiles.GetCurrentLevel(), 1);
        if (coins == 0) {
            w.board->OnMessage(1, w.Dialog());
            EXPECT_TRUE(w.StepUntil([&] { return w.board->LevelClosed; }, 3.0));
            EXPECT_EQ(w.profiles.GetCurrentLevel(), 2);
        }
    }
}

// The result line by game mode; the limit in it includes the profile's extra time.
TEST(FlowTransfer, ResultLineByMode) {
    struct Case {
        Mode mode;
        const char* text;
    } cases[] = {{RELAXED, "1:23"}, {TIMED, "1:23 of 0:30"}, {MOVES, "4 of 10 moves"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        Won w(std::string("result_") + std::to_string(k.mode), 1, k.mode);
        EXPECT_EQ(w.Text(w.Dialog(), 13), k.text);
    }
}

// Play again (only before collect) restarts the level through the exit fly-out.
TEST(FlowTransfer, PlayAgainRestartsBeforeCollectOnly) {
    Won w("again");
    w.board->OnMessage(2, w.Dialog());
    EXPECT_TRUE(w.board->ExitRunning);
    EXPECT_TRUE(w.board->RestartAfterExit);
    ASSERT_TRUE(w.StepUntil([&] { return w.board->Restarted; }, 3.0));
    EXPECT_FALSE(w.board->LevelOver);
    EXPECT_EQ(w.board->MovesMade, 0);
    EXPECT_EQ(w.board->LevelInfo.CoinsNeeded, 3);
    EXPECT_EQ(w.profiles.GetCurrentLevel(), 1);

    Won late("again_late");
    late.board->OnMessage(1, late.Dialog());
    late.board->OnMessage(2, late.Dialog());
    EXPECT_FALSE(late.board->RestartAfterExit);
    EXPECT_FALSE(late.board->ExitRunning);
}

// ---- texts from the dialog file ----------------------------------------------------------------

TEST(FlowFormat, PatternsAreFilledOnlyWhenTheyMatchTheirValues) {
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"%d more coins until the %s is rebuilt", "7 more coins until the Mill is rebuilt"},
        {"%05d|%-6s|", "00007|Mill  |"},  // widths pad
        {"%3d|%6s|", "  7|  Mill|"},
        {"%+d %2s", "+7 Mill"},        // a text longer than its width is kept whole
        {"100%% and %i", "100% and 7"},
        {"only words", "only words"},
        {"%d", "7"},                                         // fewer conversions than values
        {"%s and %d", "%s and %d"},                          // kinds swapped
        {"%d %s %d", "%d %s %d"},                            // more conversions than values
        {"%n%d", "%n%d"},
        {"%x %s", "%x %s"},
        {"%999d %s", "%999d %s"},                            // a width that could flood the text
        {"%.3d %s", "%.3d %s"},
        {"%ld %s", "%ld %s"},
        {"%d %s %", "%d %s %"},                              // a lone sign at the end
        {"%0s %s", "%0s %s"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pattern);
        EXPECT_EQ(M3FormatText(k.pattern, {7, "Mill"}), k.expected);
    }
    EXPECT_EQ(M3FormatText("%s", {(const char*)nullptr}), "");
}

// A dialog file with hostile texts shows them as they stand.
TEST(FlowFormat, HostileDialogTextsAreShownAsTheyStand) {
    FlowBoard f("hostile");
    f.h.AddFile("dialogs\\level_complete.xml",
                "<ElementsList>"
                "<Text id=\"12\" font=\"FONT_title\" x=\"0\" y=\"0\" x2=\"100\" y2=\"20\" txt=\"0\" />"
                "<Text id=\"13\" font=\"FONT_title\" x=\"0\" y=\"0\" x2=\"100\" y2=\"20\" txt=\"0\" />"
                "<Text id=\"34\" font=\"FONT_title\" x=\"0\" y=\"0\" x2=\"100\" y2=\"20\" txt=\"%s%s%s%n\" />"
                "<Text id=\"35\" font=\"FONT_title\" x=\"0\" y=\"0\" x2=\"100\" y2=\"20\" txt=\"%s %d\" />"
                "<Text id=\"131\" font=\"FONT_title\" x=\"0\" y=\"0\" x2=\"100\" y2=\"20\" txt=\"%d%d%d%d%d%d\" />"
                "</ElementsList>");
    f.profiles.SetTimedMode(true);
    CM3* b = f.Start(FlowLevel(0));
    ASSERT_TRUE(f.StepUntil([&] { return b->LevelCompleteDialog != nullptr; }, 5.0));
    EXPECT_EQ(f.Text(b->LevelCompleteDialog, 34), "%s%s%s%n");
    EXPECT_EQ(f.Text(b->LevelCompleteDialog, 35), "%s %d");
    EXPECT_EQ(f.Text(b->LevelCompleteDialog, 13), "%d%d%d%d%d%d");
}

// ---- the skip offer ----------------------------------------------------------------------------

TEST(FlowSkip, SkipWinsKeepPlayingWaitsAnother1200Seconds) {
    FlowBoard f("skip", MOVES);
    CM3* b = f.Start(FlowLevel(2));
    ASSERT_TRUE(f.h.Settle());
    f.profiles.AddTimeInLevel(1199.0);
    f.Step();
    EXPECT_EQ(b->SkipDialog, nullptr);
    f.profiles.AddTimeInLevel(2.0);
    f.Step();
    ASSERT_NE(b->SkipDialog, nullptr);
    // Keep playing: the time resets, the offer returns only after another 1200 s.
    ASSERT_TRUE(f.StepUntil([&] { return b->SkipDialog->alpha == 1.0; }, 3.0));
    b->OnMessage(2, b->SkipDialog);
    ASSERT_TRUE(f.StepUntil([&] { return b->SkipDialog == nullptr; }, 3.0));
    EXPECT_FALSE(b->Skipped);
    EXPECT_FALSE(b->LevelOver);
    f.profiles.AddTimeInLevel(1000.0);
    f.Step(10);
    EXPECT_EQ(b->SkipDialog, nullptr);
    f.profiles.AddTimeInLevel(201.0);
    f.Step();
    ASSERT_NE(b->SkipDialog, nullptr);
    // Skip: the level counts as won with its limits used up.
    ASSERT_TRUE(f.StepUntil([&] { return b->SkipDialog->alpha == 1.0; }, 3.0));
    b->OnMessage(1, b->SkipDialog);
    ASSERT_TRUE(f.StepUntil([&] { return b->LevelCompleteDialog != nullptr; }, 5.0));
    EXPECT_TRUE(b->Skipped);
    EXPECT_TRUE(b->LevelWon);
    EXPECT_EQ(b->MovesMade, 10);
    EXPECT_NEAR(b->ElapsedTime, 30.0, 0.02);  // the clock's last frame before the end
    EXPECT_TRUE(b->SkipChosen);
    f.Step(100);
    EXPECT_EQ(b->SkipDialog, nullptr);  // no second offer
}

// ---- restart, the menu, options and hints ------------------------------------------------------

// A restart from the menu close to the limit gives the next attempt a little more.
TEST(FlowMenu, RestartNearTheLimitAddsTimeOrMoves) {
    struct Case {
        const char* what;
        Mode mode;
        int moves;
        double elapsed;
        int addedTime, addedMoves;
    } cases[] = {
        {"6 moves left", MOVES, 4, 0.0, 0, 5},
        {"7 moves left", MOVES, 3, 0.0, 0, 0},
        {"19.5 s left", TIMED, 1, 10.5, 40, 0},
        {"20.5 s left", TIMED, 1, 9.5, 0, 0},
        {"relaxed", RELAXED, 9, 29.0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FlowBoard f(std::string("restart_") + std::to_string(&k - cases), k.mode);
        CM3* b = f.Start(FlowLevel(2));
        ASSERT_TRUE(f.h.Settle());
        b->MovesMade = k.moves;
        b->ElapsedTime = k.elapsed;
        b->OnMessage(1, b->Hud);  // the menu button
        ASSERT_NE(b->MenuDialog, nullptr);
        ASSERT_TRUE(f.StepUntil([&] { return b->MenuDialog->alpha == 1.0; }, 3.0));
        b->OnMessage(2, b->MenuDialog);  // restart
        EXPECT_EQ(f.profiles.GetAddedTime(), k.addedTime);
        EXPECT_EQ(f.profiles.GetAddedMoves(), k.addedMoves);
        ASSERT_TRUE(f.StepUntil([&] { return b->Restarted; }, 3.0));
        EXPECT_EQ(b->MovesMade, 0);
        EXPECT_EQ(b->ElapsedTime, 0.0);
        ASSERT_TRUE(f.StepUntil([&] { return b->MenuDialog == nullptr; }, 3.0));
    }
}

// Quit from the menu or the failed dialog: the pieces fly off, the HUD hides, and only then does
// the menu hear of it, once, with nothing won.
TEST(FlowMenu, QuitReportsToTheMenuOnceTheHudHasHidden) {
    for (bool fromFailed : {false, true}) {
        SCOPED_TRACE(fromFailed);
        FlowBoard f(fromFailed ? "quit_failed" : "quit_menu", MOVES);
        CM3* b = f.Start(FlowLevel(2));
        ASSERT_TRUE(f.h.Settle());
        ASSERT_TRUE(f.StepUntil([&] { return b->Hud->alpha == 1.0; }, 3.0));
        if (fromFailed) {
            b->MovesMade = 10;
            ASSERT_TRUE(f.StepUntil([&] { return b->LevelFailedDialog && b->LevelFailedDialog->alpha == 1.0; }));
            b->OnMessage(2, b->LevelFailedDialog);
        } else {
            b->OnMessage(1, b->Hud);
            ASSERT_NE(b->MenuDialog, nullptr);
            ASSERT_TRUE(f.StepUntil([&] { return b->MenuDialog->alpha == 1.0; }, 3.0));
            b->OnMessage(4, b->MenuDialog);
        }
        EXPECT_TRUE(b->ExitRunning);
        EXPECT_TRUE(f.h.owner.codes.empty());
        ASSERT_TRUE(f.StepUntil([&] { return !f.h.owner.codes.empty(); }, 5.0));
        f.Step(60);
        EXPECT_EQ(f.h.owner.codes, std::vector<int>{MSG_M3_FINISHED});
        EXPECT_FALSE(b->CoinTransferStarted());
        EXPECT_EQ(b->CompletedElement(), 0);
        EXPECT_EQ(f.profiles.GetCurrentLevel(), 1);
    }
}

// The options report a changed game mode after they are gone: the level restarts and the HUD
// file of the new mode is loaded when the menu has closed.
TEST(FlowMenu, AChangedGameModeRestartsAndReloadsTheHud) {
    FlowBoard f("mode");
    CM3* b = f.Start(FlowLevel(2));
    ASSERT_TRUE(f.h.Settle());
    EXPECT_EQ(b->Hud->GetElement(14), nullptr);  // the relaxed panel has no limit line
    b->OnMessage(1, b->Hud);
    ASSERT_NE(b->MenuDialog, nullptr);
    ASSERT_TRUE(f.StepUntil([&] { return b->MenuDialog->alpha == 1.0; }, 3.0));
    b->OnMessage(3, b->MenuDialog);
    ASSERT_NE(b->Options, nullptr);
    b->Options->ModeChanged = 1;
    f.profiles.SetTimedMode(true);
    b->OnMessage(MSG_OPTIONS_CLOSED, nullptr);
    EXPECT_EQ(b->Options, nullptr);
    EXPECT_TRUE(b->ReloadHud);
    EXPECT_TRUE(b->RestartAfterExit);
    ASSERT_TRUE(f.StepUntil([&] { return b->MenuDialog == nullptr && b->Restarted; }, 4.0));
    EXPECT_FALSE(b->ReloadHud);
    EXPECT_TRUE(b->TimedMode);
    EXPECT_NE(b->Hud->GetElement(14), nullptr);
    EXPECT_EQ(b->Hud->GetElementAlpha(12), 1.0);
    EXPECT_EQ(b->Hud->GetElementAlpha(13), 0.0);
}

// A closed hint hands its help page on; help then opens on it, once.
TEST(FlowMenu, AHintsHelpPageIsKeptForTheHelpButton) {
    FlowBoard f("hint");
    CM3* b = f.Start(FlowLevel(2));
    ASSERT_TRUE(f.h.Settle());
    b->Hint = new CHint(b, nullptr, 1);
    b->Hint->helpPage = 7;
    b->OnMessage(CHint::ClosedCode(1), nullptr);
    EXPECT_EQ(b->Hint, nullptr);
    EXPECT_EQ(b->HelpPage, 7);
    b->OnMessage(4, b->Hud);
    ASSERT_NE(b->Help, nullptr);
    EXPECT_EQ(b->HelpPage, 0);
    b->OnMessage(MSG_HELP_CLOSED, nullptr);
    EXPECT_EQ(b->Help, nullptr);
}
