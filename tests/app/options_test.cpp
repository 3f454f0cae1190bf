// The options dialog: OK stores the sliders, boxes and mode; Cancel stores nothing; the radio
// boxes act as one choice; windowed play is refused where it is not allowed.
#include "app/COptions.h"
#include "tests/app/menu_env.h"

#include <gtest/gtest.h>

namespace {

// Keeps the codes, so that a test can check that closing is reported exactly once.
struct Owner : CMessage {
    std::vector<int> codes;
    void OnMessage(int code, void*) override { codes.push_back(code); }
};

// The pairs lie around the half: 0.625 is 62.5 percent and becomes 63, while 0.624 is 62.4 and
// becomes 62. The same holds at the bottom, where 0.005 gives 1 and 0.004 gives 0.
TEST(Options, SliderPercentRoundsHalfUp) {
    const std::pair<double, int> cases[] = {{0.0, 0}, {1.0, 100}, {0.625, 63}, {0.624, 62}, {0.5, 50}, {0.004, 0}, {0.005, 1}};
    for (const auto& c : cases) EXPECT_EQ(COptions::SliderPercent(c.first), c.second) << c.first;
}

TEST(Options, OpensWithTheSettingsAndTheProfilesMode) {
    MenuEnv env("options_open");
    env.AddPlayers({"p"});
    env.profiles.SetTimedMode(true);
    // Both mode flags are set on purpose, as the dialog has three boxes but may show only one
    // choice.
    env.profiles.SetMovesLimitMode(true);   // moves limit wins over timed
    env.settings.SoundVol = 40;
    env.settings.MusicVol = 80;
    env.settings.CustomCursor = 0;
    COptions options;
    Owner owner;
    options.Init(&owner, 0);
    // Settings hold whole percents and sliders run from 0 to 1, so 40 is shown as 0.4.
    EXPECT_DOUBLE_EQ(options.set->GetElementValue(COptions::ELEMENT_SOUND), 0.4);
    EXPECT_DOUBLE_EQ(options.set->GetElementValue(COptions::ELEMENT_MUSIC), 0.8);
    EXPECT_FALSE(options.set->IsElementChecked(COptions::ELEMENT_CURSOR));
    EXPECT_EQ(options.mode, COptions::MODE_MOVES);
    EXPECT_TRUE(options.set->IsElementChecked(COptions::ELEMENT_MODE_MOVES));
    EXPECT_FALSE(options.set->IsElementChecked(COptions::ELEMENT_MODE_TIMED));
    EXPECT_FALSE(options.set->IsElementChecked(COptions::ELEMENT_MODE_NORMAL));
}

TEST(Options, RadioBoxesActAsOneChoice) {
    MenuEnv env("options_radio");
    env.AddPlayers({"p"});
    COptions options;
    Owner owner;
    options.Init(&owner, 0);
    CPicturesSet* set = options.set;
    const int boxes[3] = {COptions::ELEMENT_MODE_MOVES, COptions::ELEMENT_MODE_TIMED, COptions::ELEMENT_MODE_NORMAL};
    // A click flips the box it hits before the dialog hears of it; clicking the chosen one again
    // must leave it chosen.
    for (int clicked : {COptions::ELEMENT_MODE_TIMED, COptions::ELEMENT_MODE_MOVES, COptions::ELEMENT_MODE_MOVES,
                        COptions::ELEMENT_MODE_NORMAL}) {
        // Flips the box as a real click would. On the second click on the moves box this unchecks
        // it, and the dialog has to check it again.
        set->SetElementChecked(clicked, !set->IsElementChecked(clicked));
        options.OnMessage(clicked, set);
        for (int b : boxes) EXPECT_EQ(set->IsElementChecked(b), b == clicked) << "clicked " << clicked << " box " << b;
    }
}

TEST(Options, OkStoresEverythingAndSavesBothFiles) {
    MenuEnv env("options_ok");
    env.AddPlayers({"p"});
    COptions options;
    Owner owner;
    options.Init(&owner, 0);
    env.Run(1.0);
    options.set->SetElementValue(COptions::ELEMENT_SOUND, 0.625);
    // Setting a slider's value does not tell the dialog, so the message is sent by hand as a drag
    // would do.
    options.OnMessage(COptions::ELEMENT_SOUND, options.set);
    options.set->SetElementValue(COptions::ELEMENT_MUSIC, 0.25);
    options.OnMessage(COptions::ELEMENT_MUSIC, options.set);
    // No message follows for these two boxes, so OK has to read their state from the set itself.
    // An unchecked hints box is stored the other way round, as hints being off.
    options.set->SetElementChecked(COptions::ELEMENT_CURSOR, false);
    options.set->SetElementChecked(COptions::ELEMENT_HINTS, false);
    options.OnMessage(COptions::ELEMENT_MODE_TIMED, options.set);
    options.OnMessage(COptions::ELEMENT_OK, options.set);

    EXPECT_EQ(env.settings.SoundVol, 63);
    EXPECT_EQ(env.settings.MusicVol, 25);
    EXPECT_EQ(env.settings.CustomCursor, 0);
    EXPECT_TRUE(env.profiles.IsTimedMode());
    EXPECT_FALSE(env.profiles.IsMovesLimitMode());
    EXPECT_TRUE(env.profiles.AreHintsOff());
    EXPECT_EQ(options.ModeChanged, 1);
    // Both files exist right after OK, before the fade-out has run.
    EXPECT_TRUE(env.FileExists("Settings.dat"));
    EXPECT_TRUE(env.FileExists("Profiles.dat"));
    env.Run(1.0);
    EXPECT_EQ(owner.codes, std::vector<int>{MSG_OPTIONS_CLOSED});
    // The set is gone once the dialog has closed, so results must be read from the settings, the
    // profile or ModeChanged.
    EXPECT_EQ(options.set, nullptr);
}

// Choosing the mode that is already active must not count as a change, so ModeChanged stays 0 and
// the profile stays timed.
TEST(Options, OkWithTheSameModeLeavesTheModeAlone) {
    MenuEnv env("options_same");
    env.AddPlayers({"p"});
    env.profiles.SetTimedMode(true);
    COptions options;
    Owner owner;
    options.Init(&owner, 0);
    options.OnMessage(COptions::ELEMENT_MODE_TIMED, options.set);
    options.OnMessage(COptions::ELEMENT_OK, options.set);
    EXPECT_EQ(options.ModeChanged, 0);
    EXPECT_TRUE(env.profiles.IsTimedMode());
}

// Moves a slider and picks another mode before cancelling. The stored volume must be 70 again and
// not the 10 that the slider stood for, and neither file may be written.
TEST(Options, CancelStoresNothing) {
    MenuEnv env("options_cancel");
    env.AddPlayers({"p"});
    env.settings.SoundVol = 70;
    env.settings.MusicVol = 30;
    COptions options;
    Owner owner;
    options.Init(&owner, 0);
    options.set->SetElementValue(COptions::ELEMENT_SOUND, 0.1);
    options.OnMessage(COptions::ELEMENT_SOUND, options.set);
    options.OnMessage(COptions::ELEMENT_MODE_MOVES, options.set);
    options.OnMessage(COptions::ELEMENT_CANCEL, options.set);
    EXPECT_EQ(env.settings.SoundVol, 70);
    EXPECT_EQ(env.settings.MusicVol, 30);
    EXPECT_FALSE(env.profiles.IsMovesLimitMode());
    EXPECT_EQ(options.ModeChanged, 0);
    EXPECT_FALSE(env.FileExists("Settings.dat"));
    EXPECT_FALSE(env.FileExists("Profiles.dat"));
}

TEST(Options, FullScreenOffIsRefusedWhereNoWindowIsAllowed) {
    MenuEnv env("options_window");
    env.AddPlayers({"p"});
    // Not windowed means full screen, so the dialog opens with the box checked.
    env.pyx->boolStates[PYX_WINDOWED] = false;
    COptions options;
    Owner owner;
    options.Init(&owner, 0);
    ASSERT_TRUE(options.set->IsElementChecked(COptions::ELEMENT_FULLSCREEN));

    // With windows not allowed, the click is undone and a message explains the refusal. The box is
    // therefore checked again although the click had cleared it.
    g_CanWorkInWindowedMode = 0;
    options.set->SetElementChecked(COptions::ELEMENT_FULLSCREEN, false);   // the click
    options.OnMessage(COptions::ELEMENT_FULLSCREEN, options.set);
    EXPECT_TRUE(options.set->IsElementChecked(COptions::ELEMENT_FULLSCREEN));
    ASSERT_NE(options.refusal, nullptr);
    env.Run(1.0);
    options.OnMessage(2, options.refusal);
    env.Run(1.0);
    EXPECT_EQ(options.refusal, nullptr);

    // The same click is now accepted without a message. The setting is checked only after OK,
    // which stores the cleared box as 0.
    g_CanWorkInWindowedMode = 1;
    options.set->SetElementChecked(COptions::ELEMENT_FULLSCREEN, false);
    options.OnMessage(COptions::ELEMENT_FULLSCREEN, options.set);
    EXPECT_FALSE(options.set->IsElementChecked(COptions::ELEMENT_FULLSCREEN));
    EXPECT_EQ(options.refusal, nullptr);
    options.OnMessage(COptions::ELEMENT_OK, options.set);
    EXPECT_EQ(env.settings.Fullscreen, 0);
}

}  // namespace
