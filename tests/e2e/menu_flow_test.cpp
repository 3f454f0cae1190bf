// The whole game in this process on the offscreen driver, driven by scripted SDL input from the
// frame hook: logos -> loading -> first name -> main menu -> options -> help -> exit. A second run
// finds the player again. A screenshot of every screen is kept in the test's folder.
#include "app/CGame.h"
#include "app/CEnterName.h"
#include "app/CHelp.h"
#include "app/CMainMenu.h"
#include "app/COptions.h"
#include "app/CWyvernApp.h"
#include "framework/scene/CPicturesSet.h"
#include "tests/support/E2EScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ---- the script ------------------------------------------------------------------------------

struct Script : ScriptSteps {
    bool expectKnownPlayer = false;
    bool sawMenuForPlayer = false;
    bool optionsOpened = false, helpOpened = false, exitAsked = false;
};
Script* s_script = nullptr;

// The first run: the new player's intro up to the menu (with a screenshot of each screen), then
// one step per phase, each once the screen it needs is fully shown.
void FirstRun(int frame) {
    Script& s = *s_script;
    if (!s.Tick(frame, 30000)) return;
    if (s.phase <= kMenuShownPhase && !NewPlayerToMenu(s, frame, "ada", true)) return;
    CMainMenu* menu = g_pMainMenu;
    switch (s.phase) {
        case kMenuShownPhase:
            PushClick(512, 334);   // Options
            s.Next("options clicked");
            break;
        case 4:
            if (menu && menu->options && FullyShown(menu->options->set)) {
                s.optionsOpened = true;
                s.Shot("options");
                // The music slider: its track starts at 452 + 12 and is 296 long; put it at 25 %.
                PushClick(452 + 12 + 296 * 0.25, 292);
                s.Next("slider moved");
            }
            break;
        case 5:
            s.Shot("options_moved");
            PushClick(432, 566);   // OK
            s.Next("options ok", 5);
            break;
        case 6:
            if (menu && !menu->options) {
                PushMove(600, 600);   // any mouse input brings the menu back
                s.Next("options closed", 5);
            }
            break;
        case 7:
            if (menu && FullyShown(menu->logoMenu)) {
                PushClick(512, 410);   // Help
                s.Next("help clicked");
            }
            break;
        case 8:
            if (menu && menu->help && FullyShown(menu->help->iface)) {
                s.helpOpened = true;
                s.Shot("help");
                s.Next("help shown", 2);
            }
            break;
        case 9: {
            // Next page, then close, through the help's own buttons.
            CPicturesSet* iface = menu && menu->help ? menu->help->iface : nullptr;
            double x = 0, y = 0;
            if (FullyShown(iface) && iface->GetElementPosition(CHelp::ELEMENT_NEXT, &x, &y)) {
                ClickElement(iface, CHelp::ELEMENT_NEXT);
                s.Next("help next page", 20);
            }
            break;
        }
        case 10: {
            CPicturesSet* iface = menu && menu->help ? menu->help->iface : nullptr;
            if (FullyShown(iface)) {
                s.Shot("help_page2");
                ClickElement(iface, CHelp::ELEMENT_CLOSE);
                s.Next("help closed", 60);
            }
            break;
        }
        case 11:
            if (menu && menu->help && !menu->help->closing) {
                --s.phase;   // the click came while the page was still fading in: close again
                break;
            }
            if (menu && menu->help) break;   // closing: wait until it is gone
            if (menu && !menu->help) {
                PushMove(610, 610);
                s.Next("back in menu", 5);
            }
            break;
        case 12:
            if (menu && FullyShown(menu->logoMenu)) {
                PushClick(512, 486);   // Exit
                s.Next("exit clicked");
            }
            break;
        case 13:
            if (menu && FullyShown(menu->exitDialog)) {
                s.exitAsked = true;
                s.Shot("exit_confirm");
                PushClick(392, 470);   // Exit (button 1)
                s.Next("exit confirmed", 1000);
            }
            break;
        default:
            break;
    }
}

// The second run: the menu comes up for the known player; then leave through the exit dialog.
void SecondRun(int frame) {
    Script& s = *s_script;
    if (!s.Tick(frame, 30000)) return;
    if (g_pApp && g_pApp->GetState() != APP_STATE_GAME) {
        ClickToGoOn(frame);
        return;
    }
    CMainMenu* menu = g_pMainMenu;
    if (s.phase == 0 && menu && FullyShown(menu->logoMenu)) {
        s.sawMenuForPlayer = g_pGame && !g_pGame->enterName;
        s.Shot("second_start_menu");
        PushClick(512, 486);
        s.Next("exit clicked");
    } else if (s.phase == 1 && menu && FullyShown(menu->exitDialog)) {
        PushClick(392, 470);
        s.Next("exit confirmed", 1000);
    }
}

void FirstHook(int frame) { FirstRun(frame); }
void SecondHook(int frame) { SecondRun(frame); }

TEST(MenuFlow, NewPlayerThroughOptionsHelpAndExitThenKnownPlayer) {
    std::string home;
    ASSERT_NO_FATAL_FAILURE(PrepareGameRun("menu_flow", &home));
    const std::string user = home + "/Brightmoor/";

    Script first;
    first.folder = home + "/";
    EXPECT_EQ(RunScripted(first, s_script, FirstHook), 0);
    EXPECT_GE(first.phase, 14) << "stopped after: " << Joined(first.reached);
    EXPECT_TRUE(first.optionsOpened);
    EXPECT_TRUE(first.helpOpened);
    EXPECT_TRUE(first.exitAsked);

    const std::string profiles = ReadFile(user + "Profiles.dat");
    EXPECT_NE(profiles.find("name=\"ada\""), std::string::npos) << profiles;
    const std::string settings = ReadFile(user + "Settings.dat");
    // The music slider went to 25 %.
    EXPECT_NE(settings.find("MusicVol=25"), std::string::npos) << settings;

    Script second;
    second.folder = home + "/";
    second.shots = first.shots;
    EXPECT_EQ(RunScripted(second, s_script, SecondHook), 0);
    EXPECT_TRUE(second.sawMenuForPlayer) << "stopped after: " << Joined(second.reached);
    EXPECT_GE(second.phase, 2);
}

}  // namespace
