// Owns the current main window, the retired ones (deleted at the end of the frame) and the
// modal-window facility (which the game never starts).
#pragma once

#include "framework/gui/CMessage.h"
#include "engine/pyx.h"

#include <vector>

class CWidgetMainWnd;

class CWidgetManager : public CRenderable {
public:
    CWidgetManager() = default;
    CWidgetManager(const CWidgetManager&) = delete;
    CWidgetManager& operator=(const CWidgetManager&) = delete;
    virtual ~CWidgetManager();

    void Render(int layer, void* param) override;
    virtual void EndTransition();

    // Retires the current main window and loads a new one from file. *transition is cleared.
    bool LoadMainWindow(const char* file, CGUICommandSink* sink, bool* transition);
    // The current main window moves to the retired list; there is none until one is set.
    void RetireMainWindow();
    // Makes window the main window (retiring the current one).
    void SetMainWindow(CWidgetMainWnd* window);
    CWidgetMainWnd* GetMainWindow() const { return m_mainWindow; }
    void DeleteRetiredWindows();

    // True when a main window took the event.
    bool OnInputEvent(const pyxInputEvent& event);
    bool OnInputEvent(const pyxInputEvent* event) { return event && OnInputEvent(*event); }
    void Update(float dt);
    void OnResolutionChanged();
    // Shutdown: destroys the retired windows and the main window.
    void CloseAll();

    // The transition and modal facility: nothing starts them, so these find nothing to do.
    void WaitFirstFrame() { m_waitFirstFrame = 1; }
    void UpdateModalFades();
    void PurgeClosedModal();

    // Destroying a window: clear its widgets, delete what is left, free it.
    static void DestroyWindow(CWidgetMainWnd* window);

private:
    unsigned char m_waitFirstFrame = 0;
    unsigned char m_transitionRunning = 0;
    double m_transitionTimer = 0;
    CWidgetMainWnd* m_mainWindow = nullptr;
    std::vector<CWidgetMainWnd*> m_modalWindows;
    std::vector<CWidgetMainWnd*> m_retired;
};
