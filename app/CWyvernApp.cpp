#include "app/CWyvernApp.h"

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
                m_game.Start();
            }
            break;
        default:
            break;
    }
    return true;
}

bool CWyvernApp::CSoundVolumeSetter::Update(float) {
    if (g_pUpdater) g_pUpdater->Remove(this);
    return true;
}
