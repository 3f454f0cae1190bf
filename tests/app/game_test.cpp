// The game widget: the first name of a new game, the menu for a known player, input forwarding.
#include "app/CEnterName.h"
#include "app/CGame.h"
#include "app/CGameGUI.h"
#include "app/CMainMenu.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "tests/app/menu_env.h"

#include <gtest/gtest.h>

namespace {

TEST(Game, FirstStartAsksForANameThenOpensTheMenu) {
    struct Case {
        const char* typed;   // keys typed over the proposed name; nullptr: accept the proposal
        bool clear;          // erase everything first
        const char* stored;
    };
    const Case cases[] = {{"ada", false, "ada"}, {nullptr, false, "Spieler1"}, {nullptr, true, "Spieler1"}};
    for (const Case& c : cases) {
        MenuEnv env("game_first");
        g_FirstMenuShow = true;
        CGame game;
        game.CreateScreens();
        ASSERT_NE(game.enterName, nullptr);
        EXPECT_EQ(game.menu, nullptr);
        ASSERT_NE(game.background, nullptr) << "the town's background without a city view";
        env.Run(1.0);
        if (c.clear)
            for (int i = 0; i < 12; ++i) game.OnKeyDown(8, 0);
        if (c.typed)
            for (const char* p = c.typed; *p; ++p) game.OnKeyDown(*p - 'a' + 'A', *p);
        game.OnKeyDown(13, 13);
        env.Run(1.0);
        EXPECT_EQ(game.enterName, nullptr);
        ASSERT_NE(game.menu, nullptr);
        ASSERT_EQ(env.profiles.GetProfileCount(), 1);
        EXPECT_STREQ(env.profiles.GetCurrentName(), c.stored);
        EXPECT_TRUE(env.FileExists("Profiles.dat"));
        EXPECT_DOUBLE_EQ(game.menu->logoMenu->GetElementAlpha(CMainMenu::LOGO_FIRST_SHOW), 0.0)
            << "no first-show fade after the first name";
    }
}

TEST(Game, KnownPlayerGoesStraightToTheMenu) {
    MenuEnv env("game_known");
    env.AddPlayers({"bo"});
    CGameGUI gui;
    EXPECT_TRUE(gui.Start());
    ASSERT_NE(g_pGame, nullptr);
    EXPECT_EQ(g_pGame->id, CGame::WIDGET_ID);
    EXPECT_EQ(g_pGame->w, 1024);
    EXPECT_EQ(g_pGame->h, 768);
    EXPECT_EQ(env.manager.GetMainWindow()->FindWidget(CGame::WIDGET_ID), g_pGame);
    ASSERT_NE(g_pGame->menu, nullptr);
    EXPECT_EQ(g_pGame->enterName, nullptr);
    EXPECT_EQ(g_pMainMenu, g_pGame->menu);

    // Mouse input reaches the menu: an idle menu that slid out comes back.
    g_pGame->Update(16.0);
    EXPECT_TRUE(g_pGame->menu->slidOut);
    g_pGame->OnMouseMove(5, 5);
    EXPECT_FALSE(g_pGame->menu->slidOut);

    g_pGame->OnMessage(MSG_RESTART_SCREENS, nullptr);
    ASSERT_NE(g_pGame->menu, nullptr);
    EXPECT_EQ(g_pMainMenu, g_pGame->menu);
    env.manager.CloseAll();   // the window owns the game widget
    EXPECT_EQ(g_pGame, nullptr);
    EXPECT_EQ(g_pMainMenu, nullptr);
}

// The exit confirmed in the menu reaches the game, which ends the program's loop once.
TEST(Game, TheMenusExitEndsTheLoop) {
    MenuEnv env("game_exit");
    env.AddPlayers({"bo"});
    TakeQuitPost();
    CGame game;
    game.CreateScreens();
    ASSERT_NE(game.menu, nullptr);
    env.Run(1.5);
    game.menu->OnMessage(CMainMenu::LOGO_EXIT, game.menu->logoMenu);
    ASSERT_NE(game.menu->exitDialog, nullptr);
    env.Run(1.0);
    EXPECT_FALSE(TakeQuitPost()) << "asking is not quitting";
    game.menu->OnMessage(1, game.menu->exitDialog);
    EXPECT_TRUE(TakeQuitPost());
    EXPECT_FALSE(TakeQuitPost()) << "the request is used up";
}

}  // namespace
