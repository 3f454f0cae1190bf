// The widget-window reader on arbitrary bytes: the input is a window file loaded through the
// widget manager, with a few fonts and pictures available. A window that loads must hold one
// widget per widget element, under the window's own id, with no two non-image widgets sharing
// an id; it is then updated, drawn and sent some input, as the game does with it.
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CMessage.h"
#include "framework/gui/CRenderList.h"
#include "framework/gui/CWidget.h"
#include "framework/gui/CWidgetFactory.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "tests/support/FakePyx.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// Names the broken check in the crash report.
[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, line);
    std::abort();
}

void Quiet(const char*, const char*) {}

struct Sink : CGUICommandSink {
    int commands = 0;
    void OnCommand(int, int, int, CWidgetWnd*) override { ++commands; }
};

const char* const kPictures[] = {
    "graph\\iface\\IFACE_dialog_panel.png", "graph\\iface\\IFACE_checkbox_box.png",
    "graph\\iface\\IFACE_checkbox_tick.png", "graph\\iface\\IFACE_slider_bar.png",
    "graph\\iface\\IFACE_slider_knob.png",  "graph\\iface\\IFACE_edit_field.png",
    "graph\\iface\\IFACE_list_down.png",    "graph\\iface\\IFACE_list_marker.png",
    "graph\\iface\\IFACE_button_normal.png", "graph\\iface\\IFACE_button_glow.png",
    "graph\\iface\\IFACE_button_press.png", "a.png", "b.png",
};
const char* const kFonts[] = {"f", "FONT_title", "FONT_text_dark", "FONT_button"};

struct Env {
    FakePyx pyx;
    Env() {
        g_pPyx = &pyx;
        plat::SetMessageBoxHook(Quiet);
        std::string glyphs(2048, '\0');
        for (int c = 33; c < 127; ++c) {
            const size_t at = (size_t)(c - 33) * 8;
            glyphs[at] = (char)((c % 16) * 12);
            glyphs[at + 4] = 10;   // w
            glyphs[at + 6] = 20;   // h
        }
        pyx.files["fonts\\f.fnt"] = glyphs;
        pyx.textureSizes["fonts\\f.png"] = {256, 32};
        int size = 8;
        for (const char* p : kPictures) {
            pyx.textureSizes[p] = {size * 3, size};
            size += 5;
        }
        pyx.textureSizes["b.png"] = {1, 1};
    }
};

void Send(CWidgetManager& manager, int type, int key, float x, float y, int chr = 0, int flags = 0, int wheel = 0) {
    pyxInputEvent e{type, key, flags, chr, wheel, x, y};
    manager.OnInputEvent(e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env* env = new Env;
    FakePyx& pyx = env->pyx;
    const std::string text((const char*)data, size);
    pyx.files["dialogs\\fuzz.txt"] = text;

    CRenderList renderList;
    CResourceManager resources;
    CWidgetManager manager;
    GuiFlags flags;
    const SettingsValues savedSettings = g_SettingsValues;
    g_pRenderList = &renderList;
    g_pResourceManager = &resources;
    g_pWidgetManager = &manager;
    g_pGuiFlags = &flags;
    for (const char* name : kFonts) resources.AddFont(name, "f.png", "f.fnt", 1.0, 1.0);

    Sink sink;
    bool transition = true;
    const bool ok = manager.LoadMainWindow("dialogs\\fuzz.txt", &sink, &transition);
    if (transition) Fail(__LINE__);
    CWidgetMainWnd* wnd = manager.GetMainWindow();
    if (!wnd) Fail(__LINE__);   // even a failed load leaves an (empty) main window
    if (ok) {
        // What the file says, read on its own.
        TiXmlDocument doc;
        const bool parses = ParseXmlText(doc, text.c_str(), "dialogs\\fuzz.txt");
        const TiXmlElement* window = doc.FirstChildElement("window");
        int id = 0;
        if (!parses || !window || window->QueryIntAttribute("id", &id) != TIXML_SUCCESS) Fail(__LINE__);
        if (wnd->windowId != id || wnd->sink != &sink) Fail(__LINE__);
        size_t count = 0;
        for (const TiXmlElement* e = window->FirstChildElement(); e; e = e->NextSiblingElement())
            if (IsWidgetElement(e)) ++count;
        if (wnd->widgets.size() != count) Fail(__LINE__);
        std::set<int> ids;
        for (const CWidget* w : wnd->widgets) {
            if (!w || w->owner != wnd) Fail(__LINE__);
            if (!dynamic_cast<const CImageWidget*>(w) && !ids.insert(w->id).second) Fail(__LINE__);
        }

        // A few frames of what the game does with a window.
        const float points[][2] = {{0, 0}, {300, 260}, {512, 384}, {760, 300}, {1023, 767}, {-5, 9000}};
        for (int frame = 0; frame < 3; ++frame) {
            for (const auto& p : points) {
                Send(manager, PYX_INPUT_MOUSEMOVE, 0, p[0], p[1]);
                Send(manager, PYX_INPUT_MBUTTONDOWN, 1, p[0], p[1]);
                Send(manager, PYX_INPUT_MBUTTONUP, 1, p[0], p[1]);
            }
            Send(manager, PYX_INPUT_MBUTTONDOWN, 1, 300, 260, 0, PYX_INP_REPEAT);
            Send(manager, PYX_INPUT_MOUSEWHEEL, 0, 600, 300, 0, 0, frame ? -2 : 3);
            Send(manager, PYX_INPUT_KEYDOWN, 'A', 0, 0, 'a');
            Send(manager, PYX_INPUT_KEYDOWN, 8, 0, 0, 8);     // backspace
            Send(manager, PYX_INPUT_KEYDOWN, 40, 0, 0);       // down
            manager.Update(frame == 1 ? 0.5f : 0.02f);
            manager.DeleteRetiredWindows();
            if (!manager.GetMainWindow()) break;
            pyx.ResetDrawing();
            renderList.RenderAll();
        }
        pyx.ResetDrawing();
        manager.OnResolutionChanged();
        renderList.RenderAll();
    }
    manager.CloseAll();
    pyx.ResetDrawing();
    renderList.RenderAll();   // nothing of the window may be left in the list
    if (!pyx.quads.empty()) Fail(__LINE__);
    resources.Clear();
    if (!pyx.textures.empty()) Fail(__LINE__);   // every picture went back

    g_pRenderList = nullptr;
    g_pResourceManager = nullptr;
    g_pWidgetManager = nullptr;
    g_pGuiFlags = nullptr;
    g_SettingsValues = savedSettings;
    pyx.ResetDrawing();
    pyx.loadedFiles.clear();
    pyx.log.clear();
    return 0;
}
