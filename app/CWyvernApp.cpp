#include "app/CWyvernApp.h"

#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/sound/CSoundManager.h"

CWyvernApp* g_pApp = nullptr;

CWyvernApp::CWyvernApp() {}

bool CWyvernApp::Update(float) {
    switch (m_state) {
        case APP_STATE_LOGO:
            if (!m_logo.running) {
                m_loading.Start();
                m_state = APP_STATE_LOADING;
            }
            break;
        case APP_STATE_LOADING:
            if (!m_loading.loading) {
                m_state = APP_STATE_GAME;
                if (g_pSoundManager) g_pSoundManager->ApplySettingsVolumes();
                m_game.Start();
                plat::ReturnFreeMemory(30);   // what the loading decoded and drew
            }
            break;
        default:
            break;
    }
    return true;
}

bool CWyvernApp::CSoundVolumeSetter::Update(float) {
    // Silence, then full, then the settings: the first two make sure the device takes the values.
    if (g_pSoundManager) {
        g_pSoundManager->ApplyVolumes(0, 0);
        g_pSoundManager->ApplyVolumes(1, 1);
        g_pSoundManager->ApplySettingsVolumes();
    }
    if (g_pUpdater) g_pUpdater->Remove(this);
    return true;
}
