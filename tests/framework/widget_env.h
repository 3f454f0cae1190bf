// Shared set-up for the widget tests: a fake engine, the render list, the cache and the widget
// manager installed as the globals, plus a recording command sink and a probe widget.
#pragma once

#include "framework/Globals.h"
#include "framework/gui/CRenderList.h"
#include "framework/gui/CWidget.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/resources/CResourceManager.h"
#include "tests/support/FakePyx.h"

#include <functional>
#include <string>
#include <vector>

// Declare it before anything that uses the globals. Members are destroyed in reverse order, so the
// fake engine, being first, outlives the manager, the resources and the render list.
struct GuiEnv {
    ScopedFakePyx pyx;
    CRenderList renderList;
    CResourceManager resources;
    CWidgetManager manager;
    GuiFlags flags;
    // These initialisers run before the constructor body, so they still read the old globals. The
    // settings are kept as a full copy, which lets a test change them freely; the others are just
    // pointers.
    SettingsValues savedSettings = g_SettingsValues;
    CRenderList* savedList = g_pRenderList;
    CResourceManager* savedRes = g_pResourceManager;
    CWidgetManager* savedMgr = g_pWidgetManager;
    GuiFlags* savedFlags = g_pGuiFlags;

    GuiEnv() {
        g_pRenderList = &renderList;
        g_pResourceManager = &resources;
        g_pWidgetManager = &manager;
        g_pGuiFlags = &flags;
    }
    // Closing windows and clearing resources comes first, while the globals still point at this
    // environment. Restoring the pointers earlier would let that clean-up work on the previous
    // objects.
    ~GuiEnv() {
        manager.CloseAll();
        resources.Clear();
        g_pRenderList = savedList;
        g_pResourceManager = savedRes;
        g_pWidgetManager = savedMgr;
        g_pGuiFlags = savedFlags;
        g_SettingsValues = savedSettings;
    }
    // A font "f" whose printable ASCII glyphs are all 10 wide and 20 high.
    void AddFont() {
        // Zero-filled table of 8-byte glyph records, the first one for character 33. For 'A' (65)
        // the record starts at (65 - 33) * 8 = 256, with its width at 260 and height at 262.
        std::string glyphs(2048, '\0');
        for (int c = 33; c < 127; ++c) {
            const size_t at = (size_t)(c - 33) * 8;
            glyphs[at + 4] = 10;   // w
            glyphs[at + 6] = 20;   // h
        }
        pyx->files["fonts\\f.fnt"] = glyphs;
        // Both files are registered under fonts\, whereas AddFont below takes the bare names.
        pyx->textureSizes["fonts\\f.png"] = {256, 32};
        resources.AddFont("f", "f.png", "f.fnt", 1.0, 1.0);
    }
    void AddPicture(const std::string& name, int w, int h) { pyx->textureSizes[name] = {w, h}; }
    // Sends one event through the manager.
    bool Send(int type, int key = 0, float x = 0, float y = 0, int chr = 0, int flags = 0, int wheel = 0) {
        // The fields are positional and their order differs from the parameters: flags and chr
        // come before wheel, and the position is last. The parameter flags hides the member of the
        // same name here.
        pyxInputEvent e{type, key, flags, chr, wheel, x, y};
        return manager.OnInputEvent(e);
    }
};

struct RecordingSink : CGUICommandSink {
    struct Cmd {
        int window, widget, code;
        bool operator==(const Cmd& o) const { return window == o.window && widget == o.widget && code == o.code; }
    };
    std::vector<Cmd> cmds;
    // Not owned, and may stay null. Sharing one log with ProbeWidget puts commands and widget
    // calls into a single sequence.
    std::vector<std::string>* log = nullptr;
    std::function<void(int widget, int code, CWidgetWnd* wnd)> onCommand;
    void OnCommand(int window, int widget, int code, CWidgetWnd* wnd) override {
        cmds.push_back({window, widget, code});
        if (log) log->push_back("cmd " + std::to_string(widget));
        // Runs last, so the hook already finds this command in cmds and in the log.
        if (onCommand) onCommand(widget, code, wnd);
    }
};

// Records every call as "<id> <what>" and runs an optional hook on each.
struct ProbeWidget : CWidget {
    std::vector<std::string>* log;
    std::function<void(ProbeWidget*, const std::string&)> hook;
    // Goes up in the constructor and down in the destructor, so a test can tell whether widgets
    // were really deleted.
    static int alive;
    ProbeWidget(std::vector<std::string>* l, int wid) : log(l) { id = wid; ++alive; }
    ~ProbeWidget() override { --alive; }
    // The entry is written before the hook runs, so whatever the hook triggers appears after it in
    // the log.
    void Note(const std::string& what) {
        if (log) log->push_back(std::to_string(id) + " " + what);
        if (hook) hook(this, what);
    }
    void OnMouseWheel(int wheel) override { Note("wheel " + std::to_string(wheel)); }
    void OnKeyDown(int key, int) override { Note("key " + std::to_string(key)); }
    void OnLButtonDblClick(double, double) override { Note("dbl"); }
    void OnLButtonDown(double, double) override { Note("down"); }
    void OnRButtonDown(double, double) override { Note("rdown"); }
    void OnLButtonUp(double, double) override { Note("up"); }
    void OnMouseMove(double, double) override { Note("move"); }
    void Update(float, bool) override { Note("update"); }
    void Render() override { Note("render"); }
};
// inline lets several test files include this header and still share one counter.
inline int ProbeWidget::alive = 0;
