// The stock widgets and the game's fonts drawn by a live engine (real GL on the offscreen driver)
// from the game folder's own data: the demo windows "dialogs\widgets_demo.txt" and
// "dialogs\fonts_demo.txt" are loaded through the widget manager, a frame is drawn and read back.
// Each widget is judged by hiding it and comparing the two frames: what changes must lie in the
// widget's own rectangle and fill it. The frames are saved as PNG files beside the test's
// temporary folder for a look by eye.
#include "engine/CDataPack.h"
#include "engine/PYX_Impl.h"
#include "framework/Globals.h"
#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CCheckBoxWidget.h"
#include "framework/gui/CEditBoxWidget.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CRenderList.h"
#include "framework/gui/CSelectionListWidget.h"
#include "framework/gui/CSliderWidget.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CFont.h"

#include "tests/support/FakePyx.h"
#include "tests/support/LiveEngine.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;

struct Box {
    int l, t, r, b;   // right and bottom exclusive
    bool Empty() const { return r <= l || b <= t; }
    int Width() const { return r - l; }
    int Height() const { return b - t; }
};

Box RectOf(const CWidget* w) { return Box{(int)w->left, (int)w->top, (int)w->right, (int)w->bottom}; }
Box Union(Box a, Box b) { return Box{std::min(a.l, b.l), std::min(a.t, b.t), std::max(a.r, b.r), std::max(a.b, b.b)}; }

struct Frame {
    std::vector<uint32_t> px;   // ARGB, row 0 at the top
    uint32_t At(int x, int y) const { return px[(size_t)y * kW + x]; }
};

bool Differ(uint32_t a, uint32_t b, int tol) {
    for (int s : {16, 8, 0})
        if (std::abs((int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF)) > tol) return true;
    return false;
}

// Where two frames differ: the bounding box and the number of pixels.
struct Diff {
    Box box{kW, kH, 0, 0};
    long count = 0;
};
Diff Compare(const Frame& a, const Frame& b, int tol = 8) {
    Diff d;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (Differ(a.At(x, y), b.At(x, y), tol)) {
                ++d.count;
                d.box.l = std::min(d.box.l, x);
                d.box.t = std::min(d.box.t, y);
                d.box.r = std::max(d.box.r, x + 1);
                d.box.b = std::max(d.box.b, y + 1);
            }
    return d;
}

std::string Describe(const Box& b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%d, %d)-(%d, %d)", b.l, b.t, b.r, b.b);
    return buf;
}

class WidgetsGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_engine = StartLiveEngine(kW, kH);
        ASSERT_NE(s_engine, nullptr);
        s_savedPyx = g_pPyx;
        g_pPyx = s_engine;

        // The assembled game folder: data.bin beside the program.
        const std::string gameDir = BM_GAME_DIR;
        g_pPyxImpl->szAppPath = gameDir + "/";
        s_pack = new CDataPack();
        ASSERT_TRUE(s_pack->OpenFile(gameDir + "/data.bin"))
            << "no data.bin in " << gameDir << " (build the game_data target first)";
        s_savedPack = g_pDataPack;
        g_pDataPack = s_pack;

        s_savedList = g_pRenderList;
        s_savedRes = g_pResourceManager;
        s_savedMgr = g_pWidgetManager;
        s_savedFlags = g_pGuiFlags;
        g_pRenderList = new CRenderList();
        g_pResourceManager = new CResourceManager();
        g_pWidgetManager = new CWidgetManager();
        g_pGuiFlags = new GuiFlags();
        ASSERT_TRUE(g_pResourceManager->LoadFonts());
        s_out = TestTempDir("widgets_gl");
    }
    static void TearDownTestSuite() {
        if (g_pWidgetManager) g_pWidgetManager->CloseAll();
        delete g_pWidgetManager;
        delete g_pResourceManager;   // frees the fonts' and pictures' textures while the engine lives
        delete g_pRenderList;
        delete g_pGuiFlags;
        g_pWidgetManager = s_savedMgr;
        g_pResourceManager = s_savedRes;
        g_pRenderList = s_savedList;
        g_pGuiFlags = s_savedFlags;
        g_pDataPack = s_savedPack;
        delete s_pack;
        s_pack = nullptr;
        g_pPyx = s_savedPyx;
        if (s_engine) {
            s_engine->System_Shutdown();
            s_engine->Release();
            s_engine = nullptr;
        }
    }
    void SetUp() override {
        ASSERT_NE(s_engine, nullptr);
        ASSERT_NE(g_pDataPack, nullptr);
    }
    void TearDown() override {
        g_pWidgetManager->RetireMainWindow();
        g_pWidgetManager->DeleteRetiredWindows();
    }

    // Loads a window file as the main window with the recording sink.
    CWidgetMainWnd* Load(const char* file) {
        bool transition = true;
        if (!g_pWidgetManager->LoadMainWindow(file, &sink_, &transition)) return nullptr;
        g_pWidgetManager->DeleteRetiredWindows();
        return g_pWidgetManager->GetMainWindow();
    }
    static Frame Draw() {
        Frame f;
        f.px = DrawRenderList(s_engine, kW, kH);
        return f;
    }
    // The frame with one widget hidden, compared with the frame given.
    static Diff HideAndCompare(CWidget* w, const Frame& shown) {
        w->hidden = 1;
        const Frame without = Draw();
        w->hidden = 0;
        return Compare(shown, without);
    }
    static void Save(const char* name, const Frame& f) {
        const std::string path = s_out + "/" + name;
        EXPECT_TRUE(SaveFramePng(path, f.px.data(), kW, kH)) << path;
        std::printf("frame saved: %s\n", path.c_str());
    }
    bool Send(int type, int key, float x, float y, int chr = 0) {
        pyxInputEvent e{type, key, 0, chr, 0, x, y};
        return g_pWidgetManager->OnInputEvent(e);
    }

    struct Sink : CGUICommandSink {
        struct Cmd {
            int window, widget, code;
        };
        std::vector<Cmd> cmds;
        void OnCommand(int window, int widget, int code, CWidgetWnd*) override { cmds.push_back({window, widget, code}); }
        int Count(int widget, int code) const {
            return (int)std::count_if(cmds.begin(), cmds.end(),
                                      [&](const Cmd& c) { return c.widget == widget && c.code == code; });
        }
    };
    Sink sink_;

    static PYX* s_engine;
    static PYX* s_savedPyx;
    static CDataPack* s_pack;
    static CDataPack* s_savedPack;
    static CRenderList* s_savedList;
    static CResourceManager* s_savedRes;
    static CWidgetManager* s_savedMgr;
    static GuiFlags* s_savedFlags;
    static std::string s_out;
};

PYX* WidgetsGL::s_engine = nullptr;
PYX* WidgetsGL::s_savedPyx = nullptr;
CDataPack* WidgetsGL::s_pack = nullptr;
CDataPack* WidgetsGL::s_savedPack = nullptr;
CRenderList* WidgetsGL::s_savedList = nullptr;
CResourceManager* WidgetsGL::s_savedRes = nullptr;
CWidgetManager* WidgetsGL::s_savedMgr = nullptr;
GuiFlags* WidgetsGL::s_savedFlags = nullptr;
std::string WidgetsGL::s_out;

template <class T> T* Find(CWidgetMainWnd* wnd, int id) { return dynamic_cast<T*>(wnd->FindWidget(id)); }

}  // namespace

// ---- the widget demo ------------------------------------------------------------------------

// Every kind draws its picture in its own rectangle and covers it; nothing it draws lands
// elsewhere. The list is given rows first (the file format cannot fill it) and the edit box a
// typed name, so that both show text.
TEST_F(WidgetsGL, EveryWidgetKindDrawsWhereItsRectangleSays) {
    CWidgetMainWnd* wnd = Load("dialogs\\widgets_demo.txt");
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->windowId, 50);

    CSelectionListWidget* list = Find<CSelectionListWidget>(wnd, 19);
    CEditBoxWidget* edit = Find<CEditBoxWidget>(wnd, 17);
    CSliderWidget* slider = Find<CSliderWidget>(wnd, 16);
    ASSERT_TRUE(list && edit && slider);
    list->SetItems({"Oak Street", "Mill Lane", "Harbour", "Old Town", "Market Square", "Lighthouse", "Orchard"});
    for (char c : std::string("Brightmoor")) EXPECT_TRUE(Send(PYX_INPUT_KEYDOWN, 0, 0, 0, c));
    EXPECT_STREQ(edit->GetText(), "Brightmoor");
    EXPECT_EQ(sink_.Count(17, WIDGET_CMD_CLICK), 10);
    g_pWidgetManager->Update(0.5f);   // the caret fully shown

    const Frame all = Draw();
    Save("widgets_demo.png", all);

    // The slider's knob stands over the bar's edges; the list's thumb beside its rows.
    const int knobTop = (int)((slider->top + slider->bottom) / 2) - slider->scaledKnobH / 2 + 2;
    const Box knob{(int)slider->left, knobTop, (int)slider->right, knobTop + slider->scaledKnobH};
    const Box thumb{list->scaledThumbX, list->scaledThumbY1, list->scaledThumbX + list->scaledThumbW,
                    list->scaledThumbY2 + list->scaledThumbH};
    // The list's rows run from one step below its top (the band above row 1 holds no item).
    const Box rows{(int)list->left, (int)list->top + list->step, (int)list->right,
                   (int)list->top + (list->visibleRows + 1) * list->step};
    // The selection marker may reach past the list's sides by its offsets.
    const Box listArea{(int)list->left + std::min(0, list->scaledMarkerX1), (int)list->top,
                       (int)list->right + std::max(0, list->scaledMarkerX2), (int)list->bottom};
    struct Case {
        int id;
        const char* what;
        Box allowed;    // everything the widget draws lies in here
        Box filled;     // and its drawing spans at least this share of this box, across and down
        double share;
        long minPixels;
    };
    auto R = [&](int id) { return RectOf(wnd->FindWidget(id)); };
    const Case cases[] = {
        {1, "background image", R(1), R(1), 1.0, 100000},
        {2, "panel image", R(2), R(2), 0.95, 100000},
        {10, "title label", R(10), R(10), 0.2, 200},
        {11, "button", R(11), R(11), 0.75, 5000},   // the picture has room for its shadow
        {12, "button caption", R(12), R(12), 0.05, 50},
        {13, "check box frame", R(13), R(13), 0.8, 400},
        {14, "check box tick", R(14), R(14), 0.4, 100},
        {15, "check box label", R(15), R(15), 0.2, 200},
        {20, "slider track", R(20), R(20), 0.6, 1000},   // the bar is thinner than its picture
        {16, "slider", Union(RectOf(slider), knob), Union(RectOf(slider), knob), 0.5, 1000},
        {17, "edit box", RectOf(edit), RectOf(edit), 0.3, 200},
        {18, "edit field", R(18), R(18), 0.9, 5000},
        {19, "list", Union(listArea, thumb), Union(rows, thumb), 0.8, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWidget* w = wnd->FindWidget(c.id);
        ASSERT_NE(w, nullptr);
        const Diff d = HideAndCompare(w, all);
        ASSERT_GE(d.count, c.minPixels) << "drawn in " << Describe(d.box);
        EXPECT_GE(d.box.l, c.allowed.l) << Describe(d.box) << " outside " << Describe(c.allowed);
        EXPECT_GE(d.box.t, c.allowed.t) << Describe(d.box) << " outside " << Describe(c.allowed);
        EXPECT_LE(d.box.r, c.allowed.r) << Describe(d.box) << " outside " << Describe(c.allowed);
        EXPECT_LE(d.box.b, c.allowed.b) << Describe(d.box) << " outside " << Describe(c.allowed);
        EXPECT_GE(d.box.Width(), c.share * c.filled.Width()) << Describe(d.box) << " in " << Describe(c.filled);
        EXPECT_GE(d.box.Height(), c.share * c.filled.Height()) << Describe(d.box) << " in " << Describe(c.filled);
    }

    // Every kind of the file is there.
    EXPECT_NE(Find<CButtonWidget>(wnd, 11), nullptr);
    EXPECT_NE(Find<CCheckBoxWidget>(wnd, 14), nullptr);
    EXPECT_NE(Find<CImageWidget>(wnd, 2), nullptr);
    EXPECT_NE(Find<CLabelWidget>(wnd, 10), nullptr);
}

// A press inside the check box's press rectangle unchecks it: the tick goes and the frame is the
// one without the check box; a second press brings the same picture back.
TEST_F(WidgetsGL, CheckedAndUncheckedCheckBoxDiffer) {
    CWidgetMainWnd* wnd = Load("dialogs\\widgets_demo.txt");
    ASSERT_NE(wnd, nullptr);
    CCheckBoxWidget* box = Find<CCheckBoxWidget>(wnd, 14);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->checked, 1);
    const Frame checked = Draw();
    const Diff tick = HideAndCompare(box, checked);
    ASSERT_GT(tick.count, 0);

    const float cx = (float)(box->pressLeft + box->pressRight) / 2, cy = (float)(box->pressTop + box->pressBottom) / 2;
    EXPECT_TRUE(Send(PYX_INPUT_MBUTTONDOWN, 1, cx, cy));
    EXPECT_EQ(box->checked, 0);
    EXPECT_EQ(sink_.Count(14, WIDGET_CMD_CLICK), 1);
    const Frame unchecked = Draw();
    Save("checkbox_unchecked.png", unchecked);

    const Diff d = Compare(checked, unchecked);
    EXPECT_EQ(d.count, tick.count) << "unchecked should look like no check box at all";
    EXPECT_GE(d.box.l, (int)box->left);
    EXPECT_LE(d.box.r, (int)box->right);

    EXPECT_TRUE(Send(PYX_INPUT_MBUTTONDOWN, 1, cx, cy));
    EXPECT_EQ(box->checked, 1);
    EXPECT_EQ(Compare(checked, Draw()).count, 0);
}

// The pointer over the button lights it (cross-fade, then the glow picture); the light stays
// inside the button.
TEST_F(WidgetsGL, ButtonLightsUnderThePointer) {
    CWidgetMainWnd* wnd = Load("dialogs\\widgets_demo.txt");
    ASSERT_NE(wnd, nullptr);
    CButtonWidget* button = Find<CButtonWidget>(wnd, 11);
    ASSERT_NE(button, nullptr);
    // The edit box's caret blinks with every update: keep it still.
    wnd->FindWidget(17)->disabled = 1;
    const Frame normal = Draw();
    EXPECT_TRUE(Send(PYX_INPUT_MOUSEMOVE, 0, (float)(button->left + button->right) / 2,
                     (float)(button->top + button->bottom) / 2));
    g_pWidgetManager->Update(0.09f);
    const Frame fading = Draw();
    g_pWidgetManager->Update(0.1f);
    const Frame lit = Draw();
    Save("button_lit.png", lit);

    const Diff half = Compare(normal, fading, 3), full = Compare(normal, lit, 3);
    EXPECT_GT(half.count, 0);
    EXPECT_GT(full.count, half.count / 2);
    EXPECT_GT(Compare(fading, lit, 3).count, 0) << "the cross-fade should be part way at 0.09 s";
    const Box r = RectOf(button);
    EXPECT_GE(full.box.l, r.l);
    EXPECT_GE(full.box.t, r.t);
    EXPECT_LE(full.box.r, r.r);
    EXPECT_LE(full.box.b, r.b);
}

// ---- the font test screen -------------------------------------------------------------------

// Every font of "fonts\fonts.xml" has a label on the screen whose sample line (ASCII and
// Windows-1252 letters, all with glyphs) puts ink into its box and nowhere else.
TEST_F(WidgetsGL, FontScreenShowsEveryFont) {
    std::vector<std::string> names;
    {
        char* text = CResourceManager::LoadTextResource("fonts\\fonts.xml");
        ASSERT_NE(text, nullptr);
        TiXmlDocument doc;
        doc.Parse(text);
        free(text);
        ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
        for (const TiXmlElement* e = doc.FirstChildElement("font"); e; e = e->NextSiblingElement("font"))
            if (e->Attribute("name")) names.push_back(e->Attribute("name"));
    }
    ASSERT_FALSE(names.empty());

    CWidgetMainWnd* wnd = Load("dialogs\\fonts_demo.txt");
    ASSERT_NE(wnd, nullptr);
    const Frame all = Draw();
    Save("fonts_demo.png", all);

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CFont* font = g_pResourceManager->FindFont(name.c_str());
        ASSERT_NE(font, nullptr);
        CLabelWidget* label = nullptr;
        for (CWidget* w : wnd->widgets) {
            CLabelWidget* l = dynamic_cast<CLabelWidget*>(w);
            if (l && l->font == font) label = l;
        }
        ASSERT_NE(label, nullptr) << "no label in this font";

        bool high = false;
        for (unsigned char c : label->text) {
            high = high || c > 127;
            const int code = CFont::MapChar(c);
            if (code > 32) {
                EXPECT_NE(font->GlyphFor(code), nullptr) << "byte " << (int)c << " has no glyph";
            }
        }
        EXPECT_TRUE(high) << "the sample line has no Windows-1252 letters";

        const Box r = RectOf(label);
        const Diff d = HideAndCompare(label, all);
        EXPECT_GE(d.count, 300) << "drawn in " << Describe(d.box);
        EXPECT_GE(d.box.l, r.l) << Describe(d.box) << " outside " << Describe(r);
        EXPECT_GE(d.box.t, r.t) << Describe(d.box) << " outside " << Describe(r);
        EXPECT_LE(d.box.r, r.r) << Describe(d.box) << " outside " << Describe(r);
        EXPECT_LE(d.box.b, r.b) << Describe(d.box) << " outside " << Describe(r);
    }
}
