/*
 * Drives a widget window and its manager through a fake engine, whose files, picture sizes and
 * screen size the tests fill in memory. Input sent through the environment goes to the manager,
 * which hands it to the main window and on to the widgets; probe widgets and a recording sink
 * write to a log whose order the tests compare. The later tests load windows from XML text and
 * check what is left after success or failure. Lifetime is the recurring theme: widgets and
 * windows are deleted or replaced while a pass over them is still running, and a replaced window
 * lives on until the retired windows are deleted.
 */
#include "tests/framework/widget_env.h"

#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CLabelWidget.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Gives each test an empty main window with id 7. Widgets and sink write to the same log, so one
// comparison shows both what happened and in which order.
class WidgetWindow : public ::testing::Test {
protected:
    GuiEnv env;
    Log log;
    RecordingSink sink;
    CWidgetMainWnd* wnd = nullptr;

    void SetUp() override {
        env.pyx->files["dialogs\\empty.txt"] = "<window w=\"1024\" h=\"768\" id=\"7\"/>";
        // A fatal failure in SetUp keeps the test body from running, so the tests can use wnd
        // without a null check.
        ASSERT_TRUE(env.manager.LoadMainWindow("dialogs\\empty.txt", &sink, nullptr));
        wnd = env.manager.GetMainWindow();
        sink.log = &log;
    }
    // The window takes over the new probe unless the test sets notOwned, so callers don't delete
    // it. The rectangle covers the points (5, 5) and (10, 10) used for clicks, and equal z values
    // leave the order of adding as the expected order.
    ProbeWidget* Add(int id, int z = 100) {
        auto* p = new ProbeWidget(&log, id);
        p->z = z;
        p->SetRect(0, 0, 100, 100);
        wnd->AddWidget(p);
        return p;
    }
};

TEST_F(WidgetWindow, EventsReachTheRightHandlers) {
    Add(1);
    Add(2);
    struct Case {
        const char* name;
        int type, key, flags;
        Log want;
    };
    // Each want is the complete log, so it also rules out extra calls: a left double click must
    // give "1 dbl" and no "1 down". For Enter the sink's "cmd 1000" has to come before both
    // widgets' "key 13".
    const Case cases[] = {
        {"press", PYX_INPUT_MBUTTONDOWN, 1, 0, {"1 down", "2 down"}},
        {"double click only as double click", PYX_INPUT_MBUTTONDOWN, 1, PYX_INP_REPEAT, {"1 dbl", "2 dbl"}},
        {"release", PYX_INPUT_MBUTTONUP, 1, 0, {"1 up", "2 up"}},
        {"right press", PYX_INPUT_MBUTTONDOWN, 2, 0, {"1 rdown", "2 rdown"}},
        {"right double click is a right press", PYX_INPUT_MBUTTONDOWN, 2, PYX_INP_REPEAT, {"1 rdown", "2 rdown"}},
        {"right release reaches nobody", PYX_INPUT_MBUTTONUP, 2, 0, {}},
        {"move", PYX_INPUT_MOUSEMOVE, 0, 0, {"1 move", "2 move"}},
        {"key", PYX_INPUT_KEYDOWN, 65, 0, {"1 key 65", "2 key 65"}},
        {"Enter goes to the sink first", PYX_INPUT_KEYDOWN, 13, 0, {"cmd 1000", "1 key 13", "2 key 13"}},
        {"Escape goes to the sink first", PYX_INPUT_KEYDOWN, 27, 0, {"cmd 1001", "1 key 27", "2 key 27"}},
        {"key up reaches nobody", PYX_INPUT_KEYUP, 65, 0, {}},
        {"caption double click reaches nobody", PYX_INPUT_CAPTIONDBLCLICK, 0, 0, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        sink.cmds.clear();
        // True is expected even where want is empty: the main window takes the event whether or
        // not a widget handles it.
        EXPECT_TRUE(env.Send(c.type, c.key, 10, 10, 0, c.flags));
        EXPECT_EQ(log, c.want) << c.name;
    }
    // The last case cleared the commands and expects an empty log, so the single command counted
    // below comes from this key press.
    env.Send(PYX_INPUT_KEYDOWN, 13);
    ASSERT_EQ(sink.cmds.size(), 1u);
    // The 7 is the window id from the file in SetUp.
    EXPECT_EQ(sink.cmds[0], (RecordingSink::Cmd{7, WIDGET_ID_ENTER, 0}));
}

TEST_F(WidgetWindow, WheelAndPositionsArePassedOnMappedIntoTheLogicalScreen) {
    // The -1 start values lie outside the expected results, so a handler that was not called shows
    // up as a failure.
    struct PosProbe : CWidget {
        double x = -1, y = -1;
        int wheel = 0;
        void OnLButtonDown(double px, double py) override { x = px; y = py; }
        void OnMouseWheel(int w) override { wheel = w; }
        void Render() override {}
    };
    auto* p = new PosProbe;
    wnd->AddWidget(p);
    // Screen positions lose the offset first and are then divided by the scale: x is (300 - 100) /
    // 2 = 100. Only the x offset is set, so y is 500 / 2 = 250. Dividing before subtracting would
    // give x = 50.
    env.pyx->screenToGameScale = 2.0f;
    env.pyx->screenToGameDX = 100;
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 300, 500);
    EXPECT_DOUBLE_EQ(p->x, 100);
    EXPECT_DOUBLE_EQ(p->y, 250);
    env.Send(PYX_INPUT_MOUSEWHEEL, 0, 0, 0, 0, 0, -2);
    EXPECT_EQ(p->wheel, -2);
}

// The two flags are independent: disabled stops input and updates but not drawing, while hidden
// stops drawing but neither input nor updates.
TEST_F(WidgetWindow, DisabledWidgetsAreDrawnButGetNothingHiddenOnesTheReverse) {
    ProbeWidget* disabled = Add(1);
    ProbeWidget* hidden = Add(2);
    disabled->disabled = 1;
    hidden->hidden = 1;
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 5, 5);
    env.manager.Update(0.1f);
    env.renderList.RenderAll();
    EXPECT_EQ(log, (Log{"2 down", "2 update", "1 render"}));
}

TEST_F(WidgetWindow, WithoutAMainWindowEventsAreNotTaken) {
    env.manager.RetireMainWindow();
    EXPECT_FALSE(env.Send(PYX_INPUT_MBUTTONDOWN, 1, 5, 5));
}

TEST_F(WidgetWindow, AWidgetDeletingItselfFromItsOwnClickIsNeverTouchedAgain) {
    env.AddPicture("n.png", 50, 20);
    env.AddPicture("l.png", 50, 20);
    env.AddPicture("p.png", 50, 20);
    // The button joins before probe 6, so when it deletes itself the window's update pass still
    // has a widget to visit.
    auto* button = new CButtonWidget;
    button->id = 5;
    ASSERT_TRUE(button->SetPictures("n.png", "l.png", "p.png"));
    wnd->AddWidget(button);
    ProbeWidget* after = Add(6);
    // Runs inside the button's own update, so the delete destroys an object whose method is still
    // on the call stack. After sending the command, neither the button nor the window's loop may
    // touch it.
    sink.onCommand = [&](int widget, int code, CWidgetWnd*) {
        if (widget == 5 && code == WIDGET_CMD_CLICK) delete wnd->FindWidget(5);
    };
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 10, 10);
    log.clear();
    // The press alone sends no command. The first update logs just "6 update"; the second sends
    // the click, so "cmd 5" stands before that pass's "6 update".
    env.manager.Update(0.1f);
    env.manager.Update(0.1f);   // the click: the button deletes itself
    EXPECT_EQ(wnd->FindWidget(5), nullptr);
    EXPECT_EQ(wnd->widgets.size(), 1u);
    EXPECT_EQ(log, (Log{"6 update", "cmd 5", "6 update"}));
    log.clear();
    // The deleted button must have left the render list as well as the window's vector, or this
    // would draw a dead widget.
    env.renderList.RenderAll();
    EXPECT_EQ(log, (Log{"6 render"}));
    EXPECT_EQ(after->owner, wnd);
}

TEST_F(WidgetWindow, WidgetsRemovedOrAddedDuringAPassAreSkippedUntilTheNext) {
    ProbeWidget* a = Add(1);
    ProbeWidget* b = Add(2);
    Add(3);
    ProbeWidget* added = nullptr;
    a->hook = [&](ProbeWidget*, const std::string& what) {
        // The hook acts on the first update only; without the check on added, the second pass
        // would delete b again.
        if (what != "update" || added) return;
        delete b;                                  // a later widget dies mid-pass
        added = new ProbeWidget(&log, 4);
        wnd->AddWidget(added);                     // a new one joins mid-pass
    };
    env.manager.Update(0.1f);
    // Widget 2 died before its turn and 4 joined too late for this pass, yet 3 is still reached
    // although the vector changed on both counts.
    EXPECT_EQ(log, (Log{"1 update", "3 update"}));
    log.clear();
    env.manager.Update(0.1f);
    EXPECT_EQ(log, (Log{"1 update", "3 update", "4 update"}));
}

TEST_F(WidgetWindow, LoadingANewWindowRetiresTheOldOneUntilTheEndOfTheFrame) {
    Add(1);
    // Taken after Add, so the count includes the old window's probe: it stays at this value while
    // the window is retired and drops by one when the window is deleted.
    const int before = ProbeWidget::alive;
    env.pyx->files["dialogs\\next.txt"] = "<window w=\"1024\" h=\"768\" id=\"8\"/>";
    bool transition = true;
    // Replaces the main window from within its own key handling. The old window therefore can't be
    // deleted on the spot; it is only retired, and DeleteRetiredWindows frees it once no handler
    // is running.
    sink.onCommand = [&](int widget, int, CWidgetWnd*) {
        if (widget == WIDGET_ID_ENTER) env.manager.LoadMainWindow("dialogs\\next.txt", &sink, &transition);
    };
    env.Send(PYX_INPUT_KEYDOWN, 13);
    // The load clears the flag it was given a pointer to.
    EXPECT_FALSE(transition);
    EXPECT_EQ(log, (Log{"cmd 1000"}));   // the retired window hands the key on to nobody
    log.clear();
    // A retired window still exists but takes no part in updating or drawing, and the new window
    // has no widgets, so the log stays empty.
    env.manager.Update(0.1f);
    env.renderList.RenderAll();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ProbeWidget::alive, before);
    env.manager.DeleteRetiredWindows();
    EXPECT_EQ(ProbeWidget::alive, before - 1);
    EXPECT_EQ(env.renderList.Size(), 0u);
    EXPECT_EQ(env.manager.GetMainWindow()->windowId, 8);
}

// Deleting this widget deletes its partner, which leaves the window by itself.
struct ChainWidget : ProbeWidget {
    ProbeWidget* partner;
    ChainWidget(Log* l, ProbeWidget* p) : ProbeWidget(l, 502), partner(p) {}
    // The partner is deleted unconditionally, so it must still be alive here. The test adds the
    // partner first, which means a front-to-back clearing would delete it twice; the chain widget
    // has to go before it.
    ~ChainWidget() override { delete partner; }
};

TEST_F(WidgetWindow, ClearingDeletesEveryOwnedWidgetAndLeavesTheOthersToTheirOwners) {
    const int before = ProbeWidget::alive;
    for (int i = 0; i < 150; ++i) Add(i);   // more than a bounded number of rounds
    ProbeWidget* partner = Add(500);
    wnd->AddWidget(new ChainWidget(&log, partner));
    auto* notOwned = new ProbeWidget(&log, 600);
    notOwned->notOwned = 1;
    wnd->AddWidget(notOwned);

    // Of the 153 probes in the window, 152 are owned: 150 from the loop, the partner and the chain
    // widget. The clearing has to cope with the vector losing a second entry while one widget is
    // being deleted.
    wnd->ClearWidgets();
    EXPECT_TRUE(wnd->widgets.empty());
    EXPECT_EQ(env.renderList.Size(), 0u);
    EXPECT_EQ(ProbeWidget::alive, before + 1);   // only the not-owned one
    EXPECT_EQ(notOwned->owner, nullptr);
    delete notOwned;                             // its owner's delete no longer reaches the window
    EXPECT_EQ(ProbeWidget::alive, before);
}

TEST(WidgetWindowLifetime, DestroyingAWindowLeavesNotOwnedWidgetsToTheirOwners) {
    GuiEnv env;
    const int before = ProbeWidget::alive;
    auto* owned = new ProbeWidget(nullptr, 1);
    auto* screenSet = new ProbeWidget(nullptr, 2);
    screenSet->notOwned = 1;
    {
        CWidgetWnd window;
        // The widgets go straight into the vector, bypassing AddWidget, so this checks that the
        // window's destructor itself tells owned from not owned.
        window.widgets.push_back(owned);
        window.widgets.push_back(screenSet);
    }   // the window goes without being cleared first
    EXPECT_EQ(ProbeWidget::alive, before + 1);   // the owned widget went with it, the other did not
    delete screenSet;
    EXPECT_EQ(ProbeWidget::alive, before);
}

TEST_F(WidgetWindow, RescaleFollowsTheScreenScale) {
    struct Case {
        int w, h;
        double kx, ky;
    };
    // The scale is the screen size over 1024 by 768, separately for each axis: 1280 / 1024 = 1.25,
    // while a height of 768 stays at 1.
    const Case cases[] = {{1024, 768, 1.0, 1.0}, {2048, 1536, 2.0, 2.0}, {1024, 600, 1.0, 600.0 / 768.0},
                          {1280, 768, 1.25, 1.0}};
    for (const Case& c : cases) {
        env.pyx->intStates[PYX_SCREENWIDTH] = c.w;
        env.pyx->intStates[PYX_SCREENHEIGHT] = c.h;
        double kx, ky;
        GetScreenScale(&kx, &ky);
        EXPECT_DOUBLE_EQ(kx, c.kx);
        EXPECT_DOUBLE_EQ(ky, c.ky);
    }
    env.pyx->intStates[PYX_SCREENWIDTH] = 1280;
    env.pyx->intStates[PYX_SCREENHEIGHT] = 960;
    ProbeWidget* p = Add(1);
    // The arguments are left, top, width and height in logical units; at 1280 by 960 both scales
    // are 1.25. Right and bottom start from the already floored left and top: 8.75 + 13 = 21.75
    // gives 21, whereas the unrounded 13.75 would lead to 22.5 and so 22.
    p->SetRect(10, 11, 33, 7);
    env.manager.OnResolutionChanged();
    EXPECT_DOUBLE_EQ(p->left, 12);               // floor(12.5)
    EXPECT_DOUBLE_EQ(p->top, 13);                // floor(13.75)
    EXPECT_DOUBLE_EQ(p->right, 53);              // floor(41.25 + 12)
    EXPECT_DOUBLE_EQ(p->bottom, 21);             // floor(8.75 + 13)
}

class WindowFile : public ::testing::Test {
protected:
    GuiEnv env;
    void SetUp() override {
        env.AddFont();
        env.AddPicture("img.png", 40, 30);
    }
    // Each call overwrites the same file entry and loads it as the new main window, retiring the
    // one before. There is no sink, so commands have no receiver.
    bool Load(const std::string& body) {
        env.pyx->files["dialogs\\t.txt"] = body;
        return env.manager.LoadMainWindow("dialogs\\t.txt", nullptr, nullptr);
    }
    // Asks the manager each time, since a pointer kept from before a load would refer to a retired
    // window.
    CWidgetMainWnd* W() { return env.manager.GetMainWindow(); }
};

TEST_F(WindowFile, Failures) {
    struct Case {
        const char* name;
        const char* body;
        bool ok;
        size_t widgets;   // in the window's vector afterwards
        size_t drawn;     // entries in the render list
    };
    // A failed load still leaves a main window, holding the widgets read before the error. With
    // duplicate label ids the first label stays in the vector, but nothing reaches the render
    // list: 1 widget, 0 drawn. Images may share an id.
    const Case cases[] = {
        {"good", "<window w='1024' h='768' id='1'><label x='1' y='2' id='3' font='f' text='hi'/></window>", true, 1, 1},
        {"window without id", "<window w='1024' h='768'/>", false, 0, 0},
        {"window without h", "<window w='1024' id='1'/>", false, 0, 0},
        {"no window element", "<dialog w='1' h='1' id='1'/>", false, 0, 0},
        {"malformed", "<window w='1024' h='768' id='1'><label", false, 0, 0},
        {"duplicate label ids",
         "<window w='1' h='1' id='1'><label x='0' y='0' id='3' font='f' text='a'/>"
         "<label x='0' y='0' id='3' font='f' text='b'/></window>",
         false, 1, 0},
        {"duplicate image ids load",
         "<window w='1' h='1' id='1'><image x='0' y='0' id='3'/><image x='0' y='0' id='3' tex='img.png'/></window>",
         true, 2, 2},
        {"unknown elements are skipped",
         "<window w='1' h='1' id='1'><sparkle x='0'/><image x='0' y='0' id='3'/></window>", true, 1, 1},
        {"label without its font", "<window w='1' h='1' id='1'><label x='0' y='0' id='3' font='g' text='a'/></window>",
         false, 0, 0},
        {"widget without id", "<window w='1' h='1' id='1'><image x='0' y='0'/></window>", false, 0, 0},
        {"missing picture", "<window w='1' h='1' id='1'><image x='0' y='0' id='2' tex='none.png'/></window>", false, 0, 0},
        {"button needs all three pictures",
         "<window w='1' h='1' id='1'><button x='0' y='0' id='2' normal='img.png' light='img.png'/></window>", false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.body), c.ok) << c.name;
        // Must come before the counts, so that the render list holds entries of the new window
        // alone.
        env.manager.DeleteRetiredWindows();   // the previous case's window
        ASSERT_NE(W(), nullptr) << c.name;
        EXPECT_EQ(W()->widgets.size(), c.widgets) << c.name;
        EXPECT_EQ(env.renderList.Size(), c.drawn) << c.name;
    }
    EXPECT_FALSE(env.manager.LoadMainWindow("dialogs\\missing.txt", nullptr, nullptr));
}

// Window files are Windows-1252 text: behind an XML declaration a label ending in e-acute keeps
// the quote after it (read as UTF-8 the byte would swallow it and the file would not load).
TEST_F(WindowFile, KeepsWindows1252Text) {
    // In UTF-8 the byte E9 opens a three-byte sequence, which would take in the closing quote and
    // the slash after it.
    ASSERT_TRUE(Load("<?xml version=\"1.0\" ?>\n<window w='1' h='1' id='1'>"
                     "<label x='0' y='0' id='3' font='f' text='Caf\xE9'/></window>"));
    ASSERT_EQ(W()->widgets.size(), 1u);
    auto* label = dynamic_cast<CLabelWidget*>(W()->widgets[0]);
    ASSERT_NE(label, nullptr);
    // The text keeps its four bytes; a conversion to UTF-8 would have made it five.
    EXPECT_EQ(label->text, "Caf\xE9");
}

TEST_F(WindowFile, ReadsTheWindowAndTheCommonAttributes) {
    RecordingSink sink;
    // The first image gives no size and takes its picture's 40 by 30, so its right is 5 + 40 = 45
    // and its bottom 6 + 30 = 36. The second has a size but no z, which then defaults to 100.
    env.pyx->files["dialogs\\t.txt"] =
        "<window w='400' h='300' id='42' morphtime='2'>"
        "<image x='5' y='6' id='1' z='7' tex='img.png'/>"
        "<image x='1' y='2' w='3' h='4' id='2'/></window>";
    ASSERT_TRUE(env.manager.LoadMainWindow("dialogs\\t.txt", &sink, nullptr));
    CWidgetMainWnd* w = W();
    EXPECT_EQ(w->windowId, 42);
    EXPECT_EQ(w->sink, &sink);
    EXPECT_DOUBLE_EQ(w->morphTime, 2.0);
    EXPECT_DOUBLE_EQ(w->scaledRight, 400);
    EXPECT_DOUBLE_EQ(w->scaledBottom, 300);
    CWidget* a = w->FindWidget(1);
    CWidget* b = w->FindWidget(2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->z, 7);
    EXPECT_EQ(b->z, 100);
    EXPECT_DOUBLE_EQ(a->right, 45);   // the picture's size
    EXPECT_DOUBLE_EQ(a->bottom, 36);
    EXPECT_DOUBLE_EQ(b->right, 4);
    EXPECT_EQ(a->owner, w);
    // The render list holds them by z: b (100) after a (7).
    ASSERT_EQ(env.renderList.Size(), 2u);
    EXPECT_EQ(env.renderList.Entries().front().param, a);
}

TEST_F(WindowFile, AWindowAwayFromTheOriginShiftsInputAndDrawing) {
    struct PosProbe : CWidget {
        double x = -1, y = -1;
        void OnLButtonDown(double px, double py) override { x = px; y = py; }
        void Render() override { g_pPyx->Gfx_RenderLine(0, 0, 1, 1); }
    };
    ASSERT_TRUE(Load("<window x='100' y='50' w='200' h='100' id='1'/>"));
    auto* p = new PosProbe;
    W()->AddWidget(p);
    // Widgets see positions relative to the window's corner: 130 - 100 = 30 and 70 - 50 = 20.
    env.Send(PYX_INPUT_MBUTTONDOWN, 1, 130, 70);
    EXPECT_DOUBLE_EQ(p->x, 30);
    EXPECT_DOUBLE_EQ(p->y, 20);
    env.renderList.RenderAll();
    EXPECT_EQ(env.pyx->lines.size(), 1u);
}

}  // namespace

namespace {

// The game's own window files load with the fonts and pictures they name.
TEST(WidgetContent, TheGamesWindowFilesLoad) {
    GuiEnv env;
    // The window files come from the real content folder, while the fonts and pictures are
    // registered as stand-alone fakes below, so only the names have to match.
    env.pyx->fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
    std::string glyphs(2048, '\0');
    glyphs[4] = 10;
    glyphs[6] = 20;
    env.pyx->files["fonts\\t.fnt"] = glyphs;
    env.pyx->textureSizes["fonts\\t.png"] = {64, 32};
    // A label whose font is not registered makes its window fail to load, so a new font name used
    // in a window file has to be added here. The same goes for the pictures below.
    for (const char* f : {"FONT_title", "FONT_header", "FONT_button", "FONT_text", "FONT_text_dark",
                          "FONT_text_italic", "FONT_small", "FONT_digits", "username", "HogFiguresOn",
                          "HogFiguresOff"})
        env.resources.AddFont(f, "t.png", "t.fnt", 1, 1);
    for (const char* p : {"IFACE_dialog_panel.png", "IFACE_button_normal.png", "IFACE_button_glow.png",
                          "IFACE_button_press.png", "IFACE_checkbox_box.png", "IFACE_checkbox_tick.png",
                          "IFACE_slider_knob.png", "IFACE_slider_bar.png", "IFACE_edit_field.png",
                          "IFACE_list_down.png", "IFACE_list_marker.png"})
        env.AddPicture(std::string("graph\\iface\\") + p, 40, 40);
    // The number is the count of widgets in each window; adding or removing one in a window file
    // means changing it here.
    const std::pair<const char*, size_t> files[] = {
        {"dialogs\\game.txt", 0}, {"dialogs\\loading.txt", 0}, {"dialogs\\logogui.txt", 1},
        {"dialogs\\widgets_demo.txt", 13}, {"dialogs\\fonts_demo.txt", 14}};
    for (auto [file, count] : files) {
        EXPECT_TRUE(env.manager.LoadMainWindow(file, nullptr, nullptr)) << file;
        EXPECT_EQ(env.manager.GetMainWindow()->widgets.size(), count) << file;
        env.manager.DeleteRetiredWindows();
    }
}

}  // namespace
