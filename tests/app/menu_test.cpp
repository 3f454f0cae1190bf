// The main menu as the game's controller: which activity follows which result, with test
// activities standing in for the board, the solitaire and the two scene games.
#include "app/Activities.h"
#include "app/CChangeName.h"
#include "app/CGame.h"
#include "app/CMainMenu.h"
#include "app/COptions.h"
#include "app/CPersonage.h"
#include "tests/app/menu_env.h"

#include <gtest/gtest.h>

namespace {

// Entries: 1-3 match-3 #1-#3, 4 solitaire 1, 5 match-3 #4, 6 match-3 #5, 7 hidden-object 1,
// 8 find-the-difference 1, 9 Mahjong 1, 10 solitaire 2, 11-30 match-3 #6-#25.
std::string LevelTable() {
    std::string t = "<Levels><Level number=\"1\"/><Level number=\"2\"/><Level number=\"3\"/><Solitaire number=\"1\"/>"
                    "<Level number=\"4\"/><Level number=\"5\"/><Hog number=\"1\"/><Ftd number=\"1\"/>"
                    "<Mahjong number=\"1\"/><Solitaire number=\"2\"/>";
    // From entry 11 on, an entry is its match-3 number plus 5: number 6 is entry 11 and number 22
    // is entry 27. Tests that compare a level with a started number have to allow for this offset.
    for (int i = 6; i <= 25; ++i) t += "<Level number=\"" + std::to_string(i) + "\"/>";
    return t + "</Levels>";
}

// One start as the log keeps it. The comparison lets a test check a log entry against a braced
// value in a single expectation.
struct Started {
    int kind, number;
    bool operator==(const Started& o) const { return kind == o.kind && number == o.number; }
};
// The log is kept outside the activities because the menu creates them itself, so a test has no
// pointer to one before it has started. It is shared by the tests here, and each fixture empties
// it first.
std::vector<Started> s_started;

// Stands in for a real game. Start only logs the call; the other overrides hand back fields that a
// test fills in before it sends the finished message, so the menu reads the result the test chose.
struct TestActivity : CActivity {
    int kind = 0;
    int element = 0;
    bool won = false, finished = false, skipped = false;
    void Start(CMessage*, int number) override { s_started.push_back({kind, number}); }
    int CompletedElement() const override { return element; }
    bool GameFinished() const override { return finished; }
    bool CoinTransferStarted() const override { return won; }
    bool Skipped() const override { return skipped; }
};
// The same function serves each kind. It stores the kind in the object because Start receives only
// the number, and the log needs both.
CActivity* MakeTestActivity(int kind) {
    auto* a = new TestActivity();
    a->kind = kind;
    return a;
}

// Keeps the codes in the order of arrival, so a test can check both that a message came and that
// nothing else did.
struct RecordingOwner : CMessage {
    std::vector<int> codes;
    void OnMessage(int code, void*) override { codes.push_back(code); }
};

// Builds a menu with one player and test activities for all kinds. The environment is the first
// member and so is destroyed last: the menu, deleted in the destructor body, still has its
// profiles and owner while it goes away.
struct MenuFixture {
    MenuEnv env;
    RecordingOwner owner;
    CMainMenu* menu = nullptr;
    explicit MenuFixture(const char* name) : env(name) {
        s_started.clear();
        // The first menu clears this global. Without setting it again, only the first fixture in
        // the process would go through the first-show fade.
        g_FirstMenuShow = true;
        for (int k = 0; k < ACTIVITY_KINDS; ++k) SetActivityCreator(k, MakeTestActivity);
        EXPECT_TRUE(env.profiles.LoadLevelTableFromText(LevelTable().c_str()));
        env.AddPlayers({"player"});
        // With InitStatus at 1 the menu would open the intro story instead of starting an
        // activity, so it is cleared for the tests that are not about new players.
        env.profiles.GetCurrentProfile()->InitStatus = 0;
        menu = new CMainMenu();
        menu->Init(&owner);
        // Gives the opening fade time to end, so that tests begin with a menu that is fully shown.
        env.Run(1.5);
    }
    // The creators are global and would otherwise stay in place for the tests that run later in
    // the same process.
    ~MenuFixture() {
        delete menu;
        ResetActivityCreators();
    }
    CProfile& Player() { return *env.profiles.GetCurrentProfile(); }
};

// Activity kinds count from 0, so -1 cannot be mistaken for a real one.
enum Expect { NONE = -1 };

// One row of the sequence table: the state before the result, the result the activity reports, and
// then the level, the next start and the dialog expected afterwards.
struct SequenceCase {
    const char* what;
    int level;                 // the entry the player is on
    int finishing;             // the activity kind that reports
    bool won, skipped;
    int element;
    int timeSum;               // best times of match-3 levels 1..3 (moves: 160), 0 = no records
    int skippedBefore;         // solitaire deals skipped in a row before this one
    bool challengeBefore;
    int levelAfter;
    Started next;              // the activity started next ({NONE, 0}: none)
    int dialog;                // 0 none, 1 more challenge, 2 try more games, 3 skip solitaires
};

// For each row the player is put on the entry, the activity is started through the menu, its
// answers are filled in and its finished message is sent. A fresh fixture per row keeps records,
// skip counts and flags from leaking into the next one.
TEST(MainMenuSequence, EveryResultOfEveryActivity) {
    const SequenceCase cases[] = {
        {"won level starts the next", 1, ACTIVITY_M3, true, false, 0, 0, 0, false, 2, {ACTIVITY_M3, 2}, 0},
        {"lost level stays on it", 1, ACTIVITY_M3, false, false, 0, 0, 0, false, 1, {NONE, 0}, 0},
        {"won level building an element stays", 1, ACTIVITY_M3, true, false, 4, 0, 0, false, 2, {NONE, 0}, 0},
        {"before entry 6, quick: offer", 5, ACTIVITY_M3, true, false, 0, 530, 0, false, 6, {NONE, 0}, 1},
        {"before entry 6, 531: no offer", 5, ACTIVITY_M3, true, false, 0, 531, 0, false, 6, {ACTIVITY_M3, 5}, 0},
        {"before entry 6, played a challenge", 5, ACTIVITY_M3, true, false, 0, 530, 0, true, 6, {ACTIVITY_M3, 5}, 0},
        {"lost on entry 6", 6, ACTIVITY_M3, false, false, 0, 530, 0, false, 6, {NONE, 0}, 0},
        {"before entry 27: try more games", 26, ACTIVITY_M3, true, false, 0, 0, 0, false, 27, {NONE, 0}, 2},
        {"deal finished starts the next", 4, ACTIVITY_SOLITAIRE, true, false, 0, 0, 0, false, 5, {ACTIVITY_M3, 4}, 0},
        {"deal skipped returns", 4, ACTIVITY_SOLITAIRE, false, true, 0, 0, 0, false, 5, {NONE, 0}, 0},
        {"third skipped deal asks", 4, ACTIVITY_SOLITAIRE, false, true, 0, 0, 2, false, 5, {NONE, 0}, 3},
        {"played deal after skips", 4, ACTIVITY_SOLITAIRE, true, false, 0, 0, 2, false, 5, {ACTIVITY_M3, 4}, 0},
        {"hidden-object scene returns", 7, ACTIVITY_HOG, true, false, 0, 0, 0, false, 8, {NONE, 0}, 0},
        {"difference scene passes Mahjong", 8, ACTIVITY_FTD, true, false, 0, 0, 0, false, 10, {ACTIVITY_SOLITAIRE, 2}, 0},
        {"difference scene skipped returns", 8, ACTIVITY_FTD, false, true, 0, 0, 0, false, 9, {NONE, 0}, 0},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        MenuFixture f("menu_sequence");
        f.Player().level = c.level;
        f.Player().SkipSolitairesCount = c.skippedBefore;
        f.Player().WasChallengeMode = c.challengeBefore;
        // The first record takes up the difference: 530 becomes 230 + 150 + 150, which is still
        // offered the challenge, and 531 becomes 231 + 150 + 150, which is not. The moves are 50 +
        // 60 + 50 = 160 in both. With 0 no record is written at all.
        if (c.timeSum) {
            f.env.profiles.SetLevelRecord(1, c.timeSum - 300, 50);
            f.env.profiles.SetLevelRecord(2, 150, 60);
            f.env.profiles.SetLevelRecord(3, 150, 50);
        }
        f.menu->StartNextActivity();
        // An assertion rather than an expectation, because the next line indexes the log.
        ASSERT_EQ(s_started.size(), 1u);
        EXPECT_EQ(s_started[0].kind, c.finishing);
        // The menu keeps a separate pointer for each kind. The last branch takes whatever is left,
        // so a table row with a further kind needs its own branch here and in the message choice
        // below.
        CActivity* slot = c.finishing == ACTIVITY_M3 ? f.menu->board
                        : c.finishing == ACTIVITY_SOLITAIRE ? f.menu->solitaire
                        : c.finishing == ACTIVITY_HOG ? f.menu->hog : f.menu->ftd;
        // The downcast holds because the fixture registered MakeTestActivity for every kind.
        auto* activity = static_cast<TestActivity*>(slot);
        ASSERT_NE(activity, nullptr);
        activity->won = c.won;
        activity->skipped = c.skipped;
        activity->element = c.element;
        // Only the board moves the level itself. For a deal or a scene the menu does it on the
        // message: a deal on entry 4 ends on 5 with no call here. The won difference scene goes
        // from 8 to 9 and then on to 10, since the Mahjong entry is passed over when the next
        // activity is looked for; the skipped one starts nothing and stays on 9.
        if (c.finishing == ACTIVITY_M3 && c.won) f.env.profiles.AdvanceLevel();   // the board does this
        const int code = c.finishing == ACTIVITY_M3 ? MSG_M3_FINISHED
                       : c.finishing == ACTIVITY_SOLITAIRE ? MSG_SOLITAIRE_FINISHED
                       : c.finishing == ACTIVITY_HOG ? MSG_HOG_FINISHED : MSG_FTD_FINISHED;
        f.menu->OnMessage(code, nullptr);

        EXPECT_EQ(f.Player().level, c.levelAfter);
        // A log that still holds one start proves that the menu stayed on screen.
        if (c.next.kind == NONE) {
            EXPECT_EQ(s_started.size(), 1u) << "something started";
        } else {
            ASSERT_EQ(s_started.size(), 2u);
            EXPECT_EQ(s_started[1].kind, c.next.kind);
            EXPECT_EQ(s_started[1].number, c.next.number);
        }
        // All three dialogs are checked for every row, so one that opens in the wrong case is
        // caught as well as one that fails to open.
        EXPECT_EQ(f.menu->moreChallenge != nullptr, c.dialog == 1);
        EXPECT_EQ(f.menu->tryMoreGames != nullptr, c.dialog == 2);
        EXPECT_EQ(f.menu->skipSolitaires != nullptr, c.dialog == 3);
        // Two earlier skips plus this one make three, which brings up the question. The wait lets
        // the dialog fade in before it is answered; answer 1 switches the deals off.
        if (c.finishing == ACTIVITY_SOLITAIRE && c.dialog == 3) {
            f.env.Run(1.0);
            f.menu->OnMessage(1, f.menu->skipSolitaires);
            EXPECT_FALSE(f.env.profiles.AreSolitairesEnabled());
        }
    }
}

// Entry 4 is a deal, so the level moves on to entry 5, which holds match-3 number 4. The started
// number and the level therefore differ by one.
TEST(MainMenuSequence, DisabledSolitairesArePassedOver) {
    MenuFixture f("menu_no_deals");
    f.Player().level = 4;
    f.env.profiles.SetSkipSolitairesDecision(true);
    f.menu->StartNextActivity();
    ASSERT_EQ(s_started.size(), 1u);
    EXPECT_EQ(s_started[0], (Started{ACTIVITY_M3, 4}));
    EXPECT_EQ(f.Player().level, 5);
}

TEST(MainMenuSequence, MissingActivityKeepsTheMenuVisible) {
    MenuFixture f("menu_missing");
    // Done after the fixture has registered its own creators, so that only this kind is without
    // one.
    SetActivityCreator(ACTIVITY_HOG, nullptr);
    f.Player().level = 7;
    f.menu->OnMessage(CMainMenu::LOGO_PLAY, f.menu->logoMenu);
    f.env.Run(1.5);   // the logo menu fades out; its end asks for the next activity
    EXPECT_TRUE(s_started.empty());
    EXPECT_EQ(f.Player().level, 7) << "the player keeps the entry for when the activity exists";
    EXPECT_FALSE(f.menu->slidOut);
    // The extra second is for the fade back in; no input is sent during it.
    f.env.Run(1.0);
    EXPECT_DOUBLE_EQ(f.menu->logoMenu->alpha, 1.0) << "the menu is back without waiting for input";
}

TEST(MainMenuSequence, NewPlayerSeesTheIntroAndThenTheFirstLevel) {
    MenuFixture f("menu_intro");
    f.Player().InitStatus = 1;
    f.menu->StartNextActivity();
    ASSERT_NE(f.menu->story, nullptr);
    EXPECT_TRUE(s_started.empty());
    EXPECT_TRUE(f.menu->IsBusy());
    // The end of the intro clears InitStatus, saves the profiles and starts the first entry, all
    // within this one message.
    f.menu->OnMessage(MSG_PERSONAGE_FINISHED, nullptr);
    EXPECT_EQ(f.menu->story, nullptr);
    EXPECT_EQ(f.Player().InitStatus, 0);
    EXPECT_TRUE(f.env.FileExists("Profiles.dat"));
    ASSERT_EQ(s_started.size(), 1u);
    EXPECT_EQ(s_started[0], (Started{ACTIVITY_M3, 1}));

    // A later story (from the city) starts nothing.
    delete f.menu->board;
    // Cleared so that the menu is not left with a pointer to the deleted board, and so that a new
    // start would not be hidden behind an old one. InitStatus is 0 by now, unlike at the first
    // story.
    f.menu->board = nullptr;
    f.menu->story = new CPersonage();
    f.menu->OnMessage(MSG_PERSONAGE_FINISHED, nullptr);
    EXPECT_EQ(s_started.size(), 1u);
}

// The two updates lie on either side of the idle limit: 14.0 seconds leave the menu in place and
// 1.5 more slide it out. A mouse move brings it back and sets the idle time to 0.
TEST(MainMenu, IdleSlideOutAndWakeUp) {
    MenuFixture f("menu_idle");
    f.menu->Update(14.0);
    EXPECT_FALSE(f.menu->slidOut);
    f.menu->Update(1.5);
    EXPECT_TRUE(f.menu->slidOut);
    EXPECT_TRUE(f.menu->logoMenu->slidingOut);
    f.menu->OnMouseMove(10, 10);
    EXPECT_FALSE(f.menu->slidOut);
    EXPECT_DOUBLE_EQ(f.menu->idleTime, 0.0);

    f.menu->OnMessage(CMainMenu::LOGO_OPTIONS, f.menu->logoMenu);
    ASSERT_NE(f.menu->options, nullptr);
    f.menu->Update(0.01);
    EXPECT_TRUE(f.menu->slidOut) << "a busy menu slides out at once";
    f.menu->OnMouseMove(10, 10);
    EXPECT_TRUE(f.menu->slidOut) << "no wake-up while busy";
    // Once the options are closed the menu is no longer busy, so input wakes it again. A click
    // does this as well as a mouse move.
    f.menu->OnMessage(MSG_OPTIONS_CLOSED, nullptr);
    EXPECT_EQ(f.menu->options, nullptr);
    f.menu->OnLButtonDown(10, 10);
    EXPECT_FALSE(f.menu->slidOut);
}

TEST(MainMenu, FirstShowFadesElement33AndLaterShowsHideIt) {
    MenuFixture f("menu_first");   // g_FirstMenuShow was set: the curtain fades out
    EXPECT_DOUBLE_EQ(f.menu->logoMenu->GetElementAlpha(CMainMenu::LOGO_FIRST_SHOW), 0.0);
    EXPECT_FALSE(g_FirstMenuShow);
    EXPECT_STREQ(f.menu->logoMenu->GetElementText(CMainMenu::LOGO_PLAYER_NAME), "player");
    // No time passes between this call and the check, so the element has to be hidden at creation
    // and not by a fade.
    f.menu->CreateLogoMenu();
    EXPECT_DOUBLE_EQ(f.menu->logoMenu->GetElementAlpha(CMainMenu::LOGO_FIRST_SHOW), 0.0);
}

// The menu asks its owner to end the program, only once the exit is confirmed.
TEST(MainMenu, ExitConfirmationAsksTheOwnerToQuit) {
    MenuFixture f("menu_exit");
    f.menu->OnMessage(CMainMenu::LOGO_EXIT, f.menu->logoMenu);
    ASSERT_NE(f.menu->exitDialog, nullptr);
    // The dialog is given time to appear before it is answered. The wait after the answer lets it
    // fade out and be deleted, which is why the pointer is null before the second round.
    f.env.Run(1.0);
    f.menu->OnMessage(2, f.menu->exitDialog);   // stay
    f.env.Run(1.0);
    EXPECT_EQ(f.menu->exitDialog, nullptr);
    EXPECT_TRUE(f.owner.codes.empty());
    f.menu->OnMessage(CMainMenu::LOGO_EXIT, f.menu->logoMenu);
    f.env.Run(1.0);
    f.menu->OnMessage(1, f.menu->exitDialog);
    // The whole list is compared, so exactly one request may have arrived over both rounds.
    EXPECT_EQ(f.owner.codes, std::vector<int>{MSG_QUIT_REQUESTED});
}

// Each update of 15.1 seconds brings one new choice out of 0 to 2. The previous one is read again
// in every round, so only neighbours must differ; a sound may return two rounds later.
TEST(MainMenu, AmbienceNeverRepeatsTwiceInARow) {
    MenuFixture f("menu_ambience");
    for (int i = 0; i < 6; ++i) {
        const int before = f.menu->lastAmbience;
        f.menu->Update(15.1);
        EXPECT_NE(f.menu->lastAmbience, before);
        EXPECT_GE(f.menu->lastAmbience, 0);
        EXPECT_LE(f.menu->lastAmbience, 2);
    }
}

TEST(MainMenu, ChangedPlayerRestartsTheScreensAndTheMenuReturnsAtOnce) {
    // Built by hand instead of with the fixture because the game must own the menu. The
    // environment is declared before the game and therefore outlives it.
    MenuEnv env("menu_restart");
    env.AddPlayers({"a", "b"});
    env.profiles.GetCurrentProfile()->InitStatus = 0;
    CGame game;   // the real owner: it deletes the menu inside the menu's own message
    game.CreateScreens();
    ASSERT_NE(game.menu, nullptr);
    // Kept because game.menu is replaced during the restart. It must not be used after the last
    // wait, when the object it points to is gone.
    CMainMenu* old = game.menu;
    env.Run(1.5);
    old->OnMessage(CMainMenu::LOGO_CHANGE_PLAYER, old->logoMenu);
    ASSERT_NE(old->changeName, nullptr);
    env.Run(1.0);
    // Row elements count from 20, so 20 + 1 is the second row. Player "a" is current and fills row
    // 0.
    old->changeName->OnMessage(20 + 1, old->changeName->set);   // row of player "b"
    old->changeName->OnMessage(1, old->changeName->set);        // OK
    env.Run(1.0);   // fades out: closed -> restart, the old menu is gone
    ASSERT_NE(game.menu, nullptr);
    // A new menu could be given the address of the old one, so comparing it with the old pointer
    // would prove nothing. The player name in the logo menu shows that it was rebuilt.
    EXPECT_EQ(g_pMainMenu, game.menu);
    EXPECT_STREQ(env.profiles.GetCurrentName(), "b");
    EXPECT_STREQ(game.menu->logoMenu->GetElementText(CMainMenu::LOGO_PLAYER_NAME), "b");
}

}  // namespace
