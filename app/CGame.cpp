/*
 * Builds and tears down the screens behind the game widget and passes input and frames on to them.
 * CreateScreens makes the city view, or a plain background without one, and then the menu if a
 * player exists or the first-name dialog if not. Child screens report back through OnMessage with
 * a null sender, which can rebuild everything, post the quit request or replace the name dialog
 * with the menu.
 */
#include "app/CGame.h"

#include "app/Activities.h"
#include "app/CEnterName.h"
#include "app/CMainMenu.h"
#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CPicturesSet.h"

CGame* g_pGame = nullptr;

namespace {
bool s_quitPosted = false;
}

void PostQuit(int code) {
    s_quitPosted = true;
}

bool TakeQuitPost() {
    // Reading clears the request, so one PostQuit gives one true answer, however often it was
    // posted before.
    const bool posted = s_quitPosted;
    s_quitPosted = false;
    return posted;
}

CGame::~CGame() {
    DeleteScreens();
    if (g_pGame == this) g_pGame = nullptr;
}

void CGame::DeleteScreens() {
    delete menu;
    menu = nullptr;
    // The city view is reached through a global, but its lifetime is managed here: made in
    // CreateScreens, deleted here.
    delete g_pHouse;
    g_pHouse = nullptr;
    delete enterName;
    enterName = nullptr;
    delete background;
    background = nullptr;
}

void CGame::CreateScreens() {
    g_pGame = this;
    g_pHouse = CreateCity();
    if (g_pHouse) {
        g_pHouse->Init(this);
    } else {
        background = new CPicturesSet(nullptr, BACKGROUND_Z);
        background->Load("dialogs\\menu_back.xml");
        background->Show(0.0);
    }
    if (g_pProfiles && g_pProfiles->GetProfileCount() > 0) {
        menu = new CMainMenu();
        menu->Init(this);
    } else {
        enterName = new CEnterName();
        enterName->Show(this, true);
    }
    // Done last, after the menu or the name dialog has been set up.
    if (g_pHouse) g_pHouse->ApplyProgress();
}

void CGame::OnKey(int key, int chr) {
    if (menu) menu->OnKey(key, chr);
    if (enterName) enterName->OnKey(key, chr);
}

void CGame::OnLButtonDblClick(double x, double y) {
    if (menu) menu->OnLButtonDblClick(x, y);
}

void CGame::OnLButtonDown(double x, double y) {
    if (menu) menu->OnLButtonDown(x, y);
}

void CGame::OnLButtonUp(double x, double y) {
    if (menu) menu->OnLButtonUp(x, y);
}

void CGame::OnMouseMove(double x, double y) {
    if (menu) menu->OnMouseMove(x, y);
}

void CGame::Update(double dt) {
    if (menu) menu->Update(dt);
    if (g_pHouse) g_pHouse->Update(dt);
    if (enterName) enterName->Update(dt);
}

void CGame::Render() {
    if (menu) menu->Render();
}

void CGame::OnMessage(int code, void* sender) {
    if (sender) return;
    if (code == MSG_RESTART_SCREENS) {
        // Every pointer is null after the deletion, so CreateScreens starts as it did the first
        // time and chooses menu or name dialog anew.
        DeleteScreens();
        CreateScreens();
    } else if (code == MSG_QUIT_REQUESTED) {
        PostQuit(0);
    } else if (code == MSG_ENTER_NAME_CLOSED && enterName) {
        // The first player is made whether the name was accepted or the dialog closed.
        const std::string name = enterName->FinalName();
        if (g_pProfiles) {
            g_pProfiles->AddProfile(name.c_str(), false);
            // The name dialog opens only when there are no profiles, so the player just added has
            // index 0.
            g_pProfiles->SelectProfile(0);
            g_pProfiles->Save();
        }
        g_FirstMenuShow = false;
        // The name was copied out above, and the dialog touches nothing of itself after sending
        // this message, so it can be deleted here.
        delete enterName;
        enterName = nullptr;
        menu = new CMainMenu();
        menu->Init(this);
    }
}
