// Levels whose data cannot be played, run through the main menu with the game's own activities:
// a solitaire deal without a card to play, a hidden-object or find-the-difference scene without a
// picture. Each ends on its first frame without counting as played: the player stays at the entry,
// the log says why, and the menu comes back as it does for a match-3 level that cannot be played.
#include "app/Activities.h"
#include "app/CMainMenu.h"
#include "engine/platform/Platform.h"
#include "game/GameCreators.h"
#include "tests/app/menu_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Entries: 1 match-3 #1, 2 solitaire 1, 3 hidden-object 1, 4 find-the-difference 1, 5-10 match-3.
const char* const kTable =
    "<Levels><Level number=\"1\"/><Solitaire number=\"1\"/><Hog number=\"1\"/><Ftd number=\"1\"/>"
    "<Level number=\"2\"/><Level number=\"3\"/><Level number=\"4\"/><Level number=\"5\"/>"
    "<Level number=\"6\"/><Level number=\"7\"/></Levels>";
enum { ENTRY_SOLITAIRE = 2, ENTRY_HOG = 3, ENTRY_FTD = 4 };

struct BrokenLevelFixture {
    MenuEnv env;
    CMainMenu* menu = nullptr;

    explicit BrokenLevelFixture(int entry) : env("broken_level") {
        // Loaders report what these scenes miss in message boxes: the hook keeps them off screen.
        plat::SetMessageBoxHook([](const char*, const char*) {});
        InstallGameCreators();
        EXPECT_TRUE(env.profiles.LoadLevelTableFromText(kTable));
        env.AddPlayers({"ada"});
        Player().InitStatus = 0;
        Player().level = entry;
        // Every card picture the solitaire asks for, so that only the layout decides.
        const char* const suits = "cdhs";
        const char* const ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
        for (int s = 0; s < 4; ++s)
            for (const char* r : ranks)
                env.pyx->textureSizes[std::string("graph\\Cards\\card_") + suits[s] + "_" + r + ".png"] = {100, 150};
        for (const char* n : {"cards_back", "card_JOKER", "cards_shadow", "cards_face", "cards_face_blocked",
                              "cards_glow"})
            env.pyx->textureSizes[std::string("graph\\Cards\\") + n + ".png"] = {100, 150};
        menu = new CMainMenu();
        menu->Init(nullptr);   // nothing here asks the owner for anything
        env.Run(1.5);
    }
    ~BrokenLevelFixture() {
        delete menu;
        ResetActivityCreators();
        plat::SetMessageBoxHook(nullptr);
    }
    CProfile& Player() { return *env.profiles.GetCurrentProfile(); }
    CActivity* Running() const { return menu->solitaire ? menu->solitaire : menu->hog ? menu->hog : menu->ftd; }
    // Play, as the player presses it: the logo menu fades out and its end starts the entry.
    void Play() {
        menu->OnMessage(CMainMenu::LOGO_PLAY, menu->logoMenu);
        for (int i = 0; i < 100 && !Running(); ++i) env.manager.Update(0.02f);
    }
    // Frames as the game runs them: the menu (and the activity through it), then the picture sets.
    void Frames(double seconds) {
        for (double t = 0; t < seconds; t += 0.02) {
            menu->Update(0.02);
            env.manager.Update(0.02f);
        }
    }
    bool Logged(const std::string& text) {
        return std::any_of(env.pyx->log.begin(), env.pyx->log.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

TEST(BrokenLevel, EndsAtOnceAndLeavesThePlayerAtTheEntry) {
    struct Case {
        const char* what;
        int entry;
        const char* file;   // the data file of the activity, as a broken copy
        const char* data;
        const char* reason; // what the log says
    };
    const Case cases[] = {
        {"a deal without table cards", ENTRY_SOLITAIRE, "graph\\Cards\\Layout.xml",
         "<layout level=\"1\"><deck><card val=\"H7\"/></deck></layout>", "Solitaire level 1 cannot be played"},
        {"a deal whose every card lies under another", ENTRY_SOLITAIRE, "graph\\Cards\\Layout.xml",
         "<layout level=\"1\"><card num=\"1\" x=\"0\"><blocked_with num=\"2\"/></card>"
         "<card num=\"2\" x=\"50\"><blocked_with num=\"1\"/></card></layout>",
         "Solitaire level 1 cannot be played"},
        {"a scene whose pictures cannot be loaded", ENTRY_HOG, "hog\\layouts.xml",
         "<layout level=\"1\" back=\"back.png\" dir=\"1\"><Hint hint=\"a\" display=\"A\" x=\"10\" y=\"650\"/>"
         "<picture hidden=\"gone.png\" x=\"5\" y=\"5\" xh=\"5\" yh=\"5\" hint=\"a\"/></layout>",
         "Hidden-object level 1 cannot be played"},
        {"a scene without its layouts file", ENTRY_HOG, nullptr, nullptr, "Hidden-object level 1 cannot be played"},
        {"a scene without pictures", ENTRY_FTD, "ftd\\layouts.xml", "<layout level=\"1\" back=\"back.png\"/>",
         "Find-the-difference level 1 cannot be played"},
        {"a layouts file that does not parse", ENTRY_FTD, "ftd\\layouts.xml", "<layout level=\"1\"",
         "Find-the-difference level 1 cannot be played"},
    };
    for (const Case& c : cases) {
        BrokenLevelFixture f(c.entry);
        if (c.file) f.env.pyx->files[c.file] = c.data;
        f.Play();
        ASSERT_NE(f.Running(), nullptr) << c.what << ": the menu starts the entry's activity";
        EXPECT_TRUE(f.Running()->CannotBePlayed()) << c.what;
        f.Frames(0.1);
        EXPECT_EQ(f.Running(), nullptr) << c.what << ": ended on its first frame";
        EXPECT_EQ(f.Player().level, c.entry) << c.what << ": not counted as played";
        EXPECT_EQ(f.Player().SolitaireCompleted, 0) << c.what;
        EXPECT_EQ(f.Player().HogCompleted, 0) << c.what;
        EXPECT_EQ(f.Player().SkipSolitairesCount, 0) << c.what << ": not counted as skipped either";
        EXPECT_TRUE(f.Logged(c.reason)) << c.what;
        // The menu comes back by itself, and nothing else is started in its place.
        f.Frames(1.5);
        EXPECT_FALSE(f.menu->slidOut) << c.what;
        EXPECT_DOUBLE_EQ(f.menu->logoMenu->alpha, 1.0) << c.what;
        EXPECT_FALSE(f.menu->IsBusy()) << c.what;
        EXPECT_EQ(f.menu->board, nullptr) << c.what;
        EXPECT_EQ(f.Player().level, c.entry) << c.what;
    }
}

// The same frames leave a scene that can be played running: the end above is the broken data's.
TEST(BrokenLevel, APlayableSceneKeepsRunning) {
    BrokenLevelFixture f(ENTRY_FTD);
    f.env.pyx->textureSizes["ftd\\1\\d.png"] = {30, 20};
    f.env.pyx->files["ftd\\layouts.xml"] =
        "<layout level=\"1\" back=\"back.png\"><picture hidden=\"d.png\" xh=\"100\" yh=\"200\"/></layout>";
    f.Play();
    ASSERT_NE(f.menu->ftd, nullptr);
    EXPECT_FALSE(f.menu->ftd->CannotBePlayed());
    f.Frames(1.6);
    EXPECT_NE(f.menu->ftd, nullptr);
    EXPECT_TRUE(f.menu->slidOut);
    EXPECT_EQ(f.Player().level, ENTRY_FTD);
}

}  // namespace
