/*
 * Brings up the game screen: loads the main window, then builds the game widget, sizes it to the
 * video mode and adds it to that window.
 */
#include "app/CGameGUI.h"

#include "app/CGame.h"
#include "app/CSettings.h"
#include "framework/Globals.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/gui/CWidgetManager.h"

bool CGameGUI::Start() {
    bool transition = false;
    if (g_pWidgetManager) g_pWidgetManager->LoadMainWindow("dialogs\\game.txt", this, &transition);
    CGame* game = new CGame();
    g_pGame = game;
    game->CreateScreens();
    game->id = CGame::WIDGET_ID;
    game->z = CGame::WIDGET_Z;
    // Without settings the widget covers 1024 by 768.
    const int w = g_pSettings ? g_pSettings->VideoModeW : 1024;
    const int h = g_pSettings ? g_pSettings->VideoModeH : 768;
    game->SetRect(0, 0, w, h);
    CWidgetMainWnd* window = g_pWidgetManager ? g_pWidgetManager->GetMainWindow() : nullptr;
    if (window) window->AddWidget(game);
    DiscardManagedResources();
    started = true;
    return true;
}
