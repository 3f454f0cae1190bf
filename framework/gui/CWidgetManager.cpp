/*
 * Keeps one current main window and passes it input, updates and resolution changes. A replaced
 * window is not freed on the spot: it is flagged retired and queued, so that a pass still running
 * over its widgets can stop, and DeleteRetiredWindows frees the queue later. Ownership of a window
 * handed to SetMainWindow moves to the manager.
 */
#include "framework/gui/CWidgetManager.h"

#include "framework/gui/CWidgetMainWnd.h"

CWidgetManager::~CWidgetManager() {
    CloseAll();
}

void CWidgetManager::DestroyWindow(CWidgetMainWnd* window) {
    if (!window) return;
    window->ClearWidgets();
    window->DestroyWidgets();
    delete window;
}

void CWidgetManager::Render(int layer, void* param) {
    // Would draw the modal windows; there never are any.
}

void CWidgetManager::EndTransition() {
    m_transitionRunning = 0;
    m_transitionTimer = 0;
}

bool CWidgetManager::LoadMainWindow(const char* file, CGUICommandSink* sink, bool* transition) {
    if (transition) *transition = false;
    RetireMainWindow();
    m_mainWindow = new CWidgetMainWnd();
    // The old window is already retired here, and after a failed load the new one stays current,
    // without a sink.
    if (!m_mainWindow->LoadFromFile(file)) return false;
    m_mainWindow->sink = sink;
    return true;
}

void CWidgetManager::RetireMainWindow() {
    if (!m_mainWindow) return;
    m_mainWindow->retired = 1;
    m_retired.push_back(m_mainWindow);
    m_mainWindow = nullptr;
}

void CWidgetManager::SetMainWindow(CWidgetMainWnd* window) {
    // Without this test the same window would end up both queued for deletion and current.
    if (window == m_mainWindow) return;
    RetireMainWindow();
    m_mainWindow = window;
    if (window) window->retired = 0;
}

void CWidgetManager::DeleteRetiredWindows() {
    // A window's widgets may retire windows while they die; take the list first.
    while (!m_retired.empty()) {
        std::vector<CWidgetMainWnd*> batch;
        batch.swap(m_retired);
        for (CWidgetMainWnd* w : batch) DestroyWindow(w);
    }
}

bool CWidgetManager::OnInputEvent(const pyxInputEvent& event) {
    if (!m_mainWindow) return false;
    m_mainWindow->OnInputEvent(event);
    return true;
}

void CWidgetManager::Update(float dt) {
    if (m_mainWindow) m_mainWindow->UpdateWidgets(dt, true);
}

void CWidgetManager::OnResolutionChanged() {
    if (m_mainWindow) m_mainWindow->Rescale();
}

void CWidgetManager::CloseAll() {
    DeleteRetiredWindows();
    // The member is cleared before the window dies, so its widgets find no current window; the
    // second DeleteRetiredWindows frees what they retired meanwhile.
    CWidgetMainWnd* w = m_mainWindow;
    m_mainWindow = nullptr;
    DestroyWindow(w);
    DeleteRetiredWindows();
    for (CWidgetMainWnd* m : m_modalWindows) DestroyWindow(m);
    m_modalWindows.clear();
}

void CWidgetManager::UpdateModalFades() {
    // No modal window is ever opened, so there is nothing to fade.
}

void CWidgetManager::PurgeClosedModal() {
    // Likewise nothing to purge.
}
