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

// Ends the program: the frame callback asks TakeQuitPost at the end of every frame and returns
// its answer, so the engine leaves its loop after the frame in which PostQuit was called. The
// code is only logged.
void PostQuit(int code);
// True once after PostQuit (the request is used up, so a later run of the loop starts clean).
bool TakeQuitPost();
