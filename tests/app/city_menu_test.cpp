// The menu and the city together: a won match-3 level that completes a city element makes the
// city build it, the menu stays busy while it does, the element's story opens at the end, and
// afterwards the menu takes input again and goes on to the next level.
#include "app/Activities.h"
#include "app/CMainMenu.h"
#include "app/CPersonage.h"
#include "engine/platform/Platform.h"
#include "minigames/city/CHouse.h"
#include "tests/app/menu_env.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> s_boards;   // the level numbers boards were started with

struct TestBoard : CActivity {
    int element = 0;
    void Start(CMessage*, int number) override { s_boards.push_back(number); }
    int CompletedElement() const override { return element; }
    bool CoinTransferStarted() const override { return true; }
};
CActivity* MakeBoard(int) { return new TestBoard(); }

struct NullOwner : CMessage {
    void OnMessage(int, void*) override {}
};

}  // namespace

TEST(CityMenu, WonLevelBuildsTheElementThenTheStoryThenTheMenuGoesOn) {
    MenuEnv env("city_menu");
    plat::SetMessageBoxHook([](const char*, const char*) {});
    s_boards.clear();
    SetActivityCreator(ACTIVITY_M3, MakeBoard);
    ASSERT_TRUE(env.profiles.LoadLevelTableFromText(
        "<Levels><Level number=\"1\"/><Level number=\"2\"/><Level number=\"3\"/></Levels>"));
    env.AddPlayers({"player"});
    env.profiles.GetCurrentProfile()->InitStatus = 0;
    env.pyx->textureSizes["graph\\city\\t_pic.png"] = {80, 60};
    env.pyx->files["graph\\city\\city.xml"] =
        "<ElementsList><Texture id=\"310\" fname=\"graph\\city\\t_pic.png\" x=\"100\" y=\"100\"/>"
        "<Texture id=\"360\" fname=\"graph\\city\\t_pic.png\" x=\"100\" y=\"100\"/></ElementsList>";
    env.pyx->files["graph\\city\\changes.xml"] =
        "<ElementsList><Change num=\"3\" level=\"1\" title=\"The Old Bridge\" when_ready=\"Bridge\">"
        "<Trail><Object id=\"360\"/><Object id=\"310\"/></Trail>"
        "<Trail time=\"0.4\" x=\"500\" y=\"300\"><Object id=\"360\"/></Trail></Change></ElementsList>";

    NullOwner owner;
    auto* house = new CHouse();
    g_pHouse = house;
    house->Init(&owner);
    house->ApplyProgress();
    ASSERT_EQ(house->stage, 0);
    ASSERT_EQ(house->FindElementForLevel(1), 3);

    auto* menu = new CMainMenu();
    menu->Init(&owner);
    env.Run(1.5);
    auto frame = [&](double dt) {
        env.manager.Update((float)dt);
        menu->Update(dt);
        house->Update(dt);
    };

    menu->StartNextActivity();
    ASSERT_EQ(s_boards, std::vector<int>{1});
    auto* board = static_cast<TestBoard*>(menu->board);
    ASSERT_NE(board, nullptr);
    board->element = house->FindElementForLevel(env.profiles.GetCurrentLevel());
    env.profiles.AdvanceLevel();   // the board does this when the level is won
    menu->OnMessage(MSG_M3_FINISHED, nullptr);

    EXPECT_EQ(menu->board, nullptr);
    EXPECT_TRUE(house->IsMorphing());
    EXPECT_TRUE(menu->IsBusy());
    EXPECT_EQ(s_boards.size(), 1u) << "no level starts while the city builds";

    double t = 0;
    while (house->IsMorphing() && t < 30) {
        frame(0.05);
        t += 0.05;
        if (house->IsMorphing()) {
            EXPECT_TRUE(menu->IsBusy());
        }
    }
    EXPECT_FALSE(house->IsMorphing());
    EXPECT_GT(t, 0.5) << "the trails fly before the element stands";
    EXPECT_EQ(house->stage, 3);
    ASSERT_NE(menu->story, nullptr) << "the element's story opens";
    EXPECT_EQ(menu->story->count, 1);
    EXPECT_TRUE(menu->IsBusy());
    EXPECT_TRUE(menu->slidOut);

    // The player reads the story to its end.
    for (int i = 0; i < 100 && menu->story; ++i) {
        frame(0.05);
        if (menu->story && menu->story->pause < 0 && i % 10 == 0)
            menu->story->OnMessage(CPersonage::ELEMENT_NEXT, menu->story->set);
    }
    EXPECT_EQ(menu->story, nullptr);
    EXPECT_FALSE(menu->IsBusy());
    EXPECT_EQ(s_boards.size(), 1u) << "the city's story starts nothing";

    // The menu takes input again: a click brings the logo menu back, Play starts the next level.
    menu->OnLButtonDown(10, 10);
    EXPECT_FALSE(menu->slidOut);
    for (int i = 0; i < 40; ++i) frame(0.05);
    menu->OnMessage(CMainMenu::LOGO_PLAY, menu->logoMenu);
    for (int i = 0; i < 60 && s_boards.size() < 2; ++i) frame(0.05);
    EXPECT_EQ(s_boards, (std::vector<int>{1, 2}));

    delete menu;
    delete house;
    g_pHouse = nullptr;
    ResetActivityCreators();
    plat::SetMessageBoxHook(nullptr);
}
