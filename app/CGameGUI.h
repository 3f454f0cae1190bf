// The game screen as the application object sees it: loads the game's main window and puts the
// game widget on it.
#pragma once

#include "framework/gui/CMessage.h"

class CGameGUI : public CGUICommandSink {
public:
    // Loads "dialogs\game.txt", creates the game widget with its screens and adds it to the window.
    bool Start();
    void OnCommand(int windowId, int widgetId, int code, CWidgetWnd* window) override {}

    bool started = false;
};
