// The game widget: everything the player sees after loading hangs below it. It owns the city view
// and either the main menu or, while no player exists, the first-name dialog.
#pragma once

#include "framework/gui/CMessage.h"
#include "framework/gui/CWidget.h"

class CMainMenu;
class CEnterName;
class CPicturesSet;

// Ends the program: the frame callback asks TakeQuitPost at the end of every frame and returns
// its answer, so the engine leaves its loop after the frame in which PostQuit was called. The
// code is only logged. The game posts it when its menu asks to quit.
void PostQuit(int code);
// True once after PostQuit (the request is used up, so a later run of the loop starts clean).
bool TakeQuitPost();

class CGame : public CWidget, public CMessage {
public:
    enum { WIDGET_ID = 110, WIDGET_Z = 100, BACKGROUND_Z = 10 };

    CGame() = default;
    ~CGame() override;

    void OnKeyDown(int key, int chr) override { OnKey(key, chr); }
    void OnLButtonDblClick(double x, double y) override;
    void OnLButtonDown(double x, double y) override;
    void OnLButtonUp(double x, double y) override;
    void OnMouseMove(double x, double y) override;
    void Update(float dt, bool active) override { Update(dt); }
    void Render() override;

    void OnKey(int key, int chr);
    void Update(double dt);
    void CreateScreens();
    void OnMessage(int code, void* sender) override;

    CMainMenu* menu = nullptr;
    CEnterName* enterName = nullptr;
    // Drawn behind the menu while the game has no city view of its own.
    CPicturesSet* background = nullptr;

private:
    void DeleteScreens();
};

extern CGame* g_pGame;
