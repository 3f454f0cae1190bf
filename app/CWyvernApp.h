// The application object: logo screens, then the loading screen, then the game screen.
#pragma once

#include "app/CUpdater.h"
#include "app/CGameGUI.h"
#include "app/CLoadingGUI.h"
#include "app/CLogoGUI.h"

enum { APP_STATE_LOGO = 0, APP_STATE_LOADING = 1, APP_STATE_GAME = 5 };

class CWyvernApp {
public:
    // Sets the sound volumes once, on the first frame (the updater list runs before the app).
    class CSoundVolumeSetter : public CUpdatingObject {
    public:
        bool Update(float dt) override;
    };

    CWyvernApp();
    bool Update(float dt);
    int GetState() const { return m_state; }
    CUpdatingObject* VolumeSetter() { return &m_volumeSetter; }

    CLogoGUI& Logo() { return m_logo; }
    CLoadingGUI& Loading() { return m_loading; }
    CGameGUI& Game() { return m_game; }

private:
    CSoundVolumeSetter m_volumeSetter;
    int m_state = APP_STATE_LOGO;
    CLogoGUI m_logo;
    CGameGUI m_game;
    CLoadingGUI m_loading;
};

extern CWyvernApp* g_pApp;
