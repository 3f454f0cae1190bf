// The logo screen: extra logos in name order, then the maker logo, timed by stepping the frame
// time; clicks and Escape by state.
#include "app/CLogoGUI.h"
#include "framework/scene/CSprite.h"
#include "tests/framework/widget_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

const float kDt = 0.05f;   // every state length is a whole number of these frames

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Splits an extra logo in two: the real temporary folder supplies the file names, the fake engine
// the pictures. Both must be in place before MakeLogo, which reads the folder once and picks the
// first state from the result.
struct LogoEnv : GuiEnv {
    CLogoGUI gui;
    CWidgetMainWnd* window = new CWidgetMainWnd();
    CLogoWidget* logo = nullptr;
    std::string folder;

    LogoEnv() {
        // With the gui as sink, the widget's closing command clears gui.running. Tests that want
        // to see the command itself put a RecordingSink here instead.
        window->sink = &gui;
        manager.SetMainWindow(window);
        folder = TestTempDir("logo_screen") + "/";
        AddPicture("graph\\logo\\maker_logo.png", 1024, 768);
    }
    // The widget as CLogoGUI::Start builds it, but over the test's own logo folder.
    void MakeLogo() {
        logo = new CLogoWidget();
        logo->folder = folder;
        logo->SetRect(0, 0, 1024, 768);
        logo->makerLogo = resources.GetSprite("graph\\logo\\maker_logo.png");
        // Needs the folder set above, and has to come before the state is chosen, because an empty
        // list means starting straight with the maker logo.
        logo->LoadLogoFolder();
        logo->state = logo->logos.empty() ? CLogoWidget::STATE_MAKER_IN : CLogoWidget::STATE_LOGO_IN;
        window->AddWidget(logo);
        // Start is not called here, so the flag is raised by hand; otherwise a screen that never
        // ended would look ended.
        gui.running = 1;
    }
    void Step() { manager.Update(kDt); }
};

TEST(LogoScreen, ExtraLogosAreTakenInNameOrderSkippingFoldersAndUnloadablePictures) {
    LogoEnv env;
    // Made in the reverse of the expected order, so that the order of creation cannot pass for
    // name order.
    Touch(env.folder + "b.jpg");
    Touch(env.folder + "a.png");
    Touch(env.folder + "notes.txt");
    Touch(env.folder + "broken.png");   // no picture behind it: not an entry
    // The opposite of broken.png: a picture is registered for this name below, so being a folder
    // is what must keep it out.
    mkdir((env.folder + "dir.png").c_str(), 0700);
    env.AddPicture("logo\\a.png", 800, 600);
    env.AddPicture("logo\\b.jpg", 800, 600);
    env.AddPicture("logo\\dir.png", 800, 600);
    env.MakeLogo();
    ASSERT_EQ(env.logo->logos.size(), 2u);
    EXPECT_EQ(env.logo->logos[0]->file, "logo\\a.png");
    EXPECT_EQ(env.logo->logos[1]->file, "logo\\b.jpg");
    EXPECT_EQ(env.logo->state, CLogoWidget::STATE_LOGO_IN);
}

TEST(LogoScreen, TwoLogosThenTheMakerLogoLastNineSixtyFiveSeconds) {
    LogoEnv env;
    RecordingSink probe;
    Touch(env.folder + "b.jpg");
    Touch(env.folder + "a.png");
    env.AddPicture("logo\\a.png", 800, 600);
    env.AddPicture("logo\\b.jpg", 800, 600);
    env.MakeLogo();
    env.window->sink = &probe;

    // (state, index) each time it changes.
    std::vector<std::pair<int, int>> seen{{env.logo->state, env.logo->index}};
    int frames = 0;
    // The limit of 1000 frames turns a screen that never sends its command into a failed count
    // instead of an endless loop.
    while (probe.cmds.empty() && frames < 1000) {
        env.Step();
        ++frames;
        if (seen.back() != std::make_pair(env.logo->state, env.logo->index))
            seen.push_back({env.logo->state, env.logo->index});
    }
    // Each extra logo runs through states 0, 1 and 2 under its own index. The maker logo's states
    // follow with index 2, one past the last extra logo, and 6 is the state reached when the
    // command arrives.
    const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1},
                                                    {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 2}};
    EXPECT_EQ(seen, expected);
    // In frames of 0.05 s that is 58 + 58 + 77, so one frame gained or lost at any change of state
    // shows up here.
    EXPECT_EQ(frames, 193);   // 2 x 2.9 s + 3.85 s
    ASSERT_EQ(probe.cmds.size(), 1u);
    EXPECT_EQ(probe.cmds[0].widget, CLogoWidget::WIDGET_ID);
    EXPECT_EQ(probe.cmds[0].code, 1);
    // Another second of frames after the end must not send the command again.
    for (int i = 0; i < 20; ++i) env.Step();
    EXPECT_EQ(probe.cmds.size(), 1u) << "the finished screen stays quiet";
}

TEST(LogoScreen, WithoutExtraLogosOnlyTheMakerLogoShows) {
    LogoEnv env;
    RecordingSink probe;
    env.MakeLogo();
    env.window->sink = &probe;
    EXPECT_EQ(env.logo->state, CLogoWidget::STATE_MAKER_IN);
    int frames = 0;
    while (probe.cmds.empty() && frames < 1000) {
        env.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 77);   // 3.85 s
}

TEST(LogoScreen, FadesOverBlackWithTheCurrentPicture) {
    LogoEnv env;
    Touch(env.folder + "a.png");
    env.AddPicture("logo\\a.png", 800, 600);
    env.MakeLogo();
    for (int i = 0; i < 9; ++i) env.Step();   // 0.45 s of the 1 s fade-in
    ASSERT_NEAR(env.logo->alpha, 0.45, 1e-6);
    env.pyx->ResetDrawing();
    env.logo->Render();
    ASSERT_EQ(env.pyx->quads.size(), 2u);
    const pyxQuad& picture = env.pyx->quads[0];
    EXPECT_EQ(picture.tex, env.logo->logos[0]->sprite->texture);
    // The picture is drawn at full strength even in mid-fade; the fade comes entirely from the
    // black quad laid over it.
    EXPECT_EQ(picture.v[0].col, 0xFFFFFFFFu);
    // The 800 x 600 picture is stretched to the widget's 1024 x 768.
    EXPECT_EQ(picture.v[2].x, 1024.0f);
    EXPECT_EQ(picture.v[2].y, 768.0f);
    EXPECT_EQ(picture.blend, PYX_BLEND_DEFAULT);
    const pyxQuad& black = env.pyx->quads[1];
    EXPECT_EQ(black.tex, 0u);
    // The cover is as opaque as the fade is unfinished: 1 - 0.45 = 0.55. The 140.75 is cut to 140,
    // which is 8C in the top byte.
    EXPECT_EQ(black.v[0].col, 0x8C000000u);   // 0.55 x 255 + 0.5 = 140.75

    // Holding: the picture alone.
    for (int i = 0; i < 12; ++i) env.Step();
    // The 21 frames so far make 1.05 s, just past the fade-in of 1 s.
    ASSERT_EQ(env.logo->state, CLogoWidget::STATE_LOGO_HOLD);
    env.pyx->ResetDrawing();
    env.logo->Render();
    EXPECT_EQ(env.pyx->quads.size(), 1u);

    // The maker logo once the extra one has gone.
    while (env.logo->state != CLogoWidget::STATE_MAKER_IN) env.Step();
    env.pyx->ResetDrawing();
    env.logo->Render();
    // The number of quads is left open because this logo is itself fading in; the picture comes
    // first, under any black.
    ASSERT_FALSE(env.pyx->quads.empty());
    EXPECT_EQ(env.pyx->quads[0].tex, env.logo->makerLogo->texture);
}

// Clicks and Escape by state: only a click during a hold, or Escape outside the first fade-in,
// ends the screen.
TEST(LogoScreen, ClicksAndEscapeByState) {
    struct Case {
        int state;
        bool escape;
        bool ends;
    };
    const Case cases[] = {
        {CLogoWidget::STATE_LOGO_IN, false, false},    {CLogoWidget::STATE_LOGO_HOLD, false, true},
        {CLogoWidget::STATE_LOGO_OUT, false, false},   {CLogoWidget::STATE_MAKER_IN, false, false},
        {CLogoWidget::STATE_MAKER_HOLD, false, true},  {CLogoWidget::STATE_MAKER_OUT, false, false},
        {CLogoWidget::STATE_LOGO_IN, true, false},     {CLogoWidget::STATE_LOGO_HOLD, true, true},
        {CLogoWidget::STATE_MAKER_IN, true, true},     {CLogoWidget::STATE_MAKER_OUT, true, true},
    };
    for (const Case& c : cases) {
        LogoEnv env;
        Touch(env.folder + "a.png");
        env.AddPicture("logo\\a.png", 800, 600);
        env.MakeLogo();
        // The state is forced and no frame is stepped afterwards, so the input alone decides the
        // result, and it has to do so within Send.
        env.logo->state = c.state;
        if (c.escape) env.Send(PYX_INPUT_KEYDOWN, 27);
        else env.Send(PYX_INPUT_MBUTTONDOWN, 1, 500, 400);
        EXPECT_EQ(env.gui.running == 0, c.ends) << "state " << c.state << (c.escape ? " escape" : " click");
    }
}

TEST(LogoScreen, StartMakesTheLogoWindowAndKeepsTheEngineRunning) {
    // A plain GuiEnv, because Start builds the window and the logo widget itself.
    GuiEnv env;
    env.AddPicture("graph\\logo\\maker_logo.png", 1024, 768);
    env.pyx->files["dialogs\\logogui.txt"] =
        "<window w=\"1024\" h=\"768\" id=\"3\"><image x=\"0\" y=\"0\" w=\"1024\" h=\"768\" id=\"10\" z=\"1\" "
        "color=\"FF000000\"/></window>";
    CLogoGUI gui;
    gui.Start();
    EXPECT_EQ(gui.running, 1);
    EXPECT_TRUE(env.pyx->boolStates[PYX_DONTSUSPEND]);
    CWidgetMainWnd* window = env.manager.GetMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->sink, &gui);
    EXPECT_NE(window->FindWidget(10), nullptr);
    auto* logo = dynamic_cast<CLogoWidget*>(window->FindWidget(CLogoWidget::WIDGET_ID));
    ASSERT_NE(logo, nullptr);
    EXPECT_NE(logo->makerLogo, nullptr);
    // Start uses the widget's own logo folder, but only the maker logo has a picture in this
    // engine, so no extra logo can come before it.
    EXPECT_EQ(logo->state, CLogoWidget::STATE_MAKER_IN);
    EXPECT_EQ(logo->right, 1024.0);
    EXPECT_EQ(logo->bottom, 768.0);

    // The maker logo goes back to the cache with the window.
    const int freed = env.pyx->texturesFreed;
    // Retiring takes the window off the screen and the next call deletes it. Exactly one texture
    // is freed, since the window's other image is a plain colour without a picture.
    env.manager.RetireMainWindow();
    env.manager.DeleteRetiredWindows();
    EXPECT_EQ(env.pyx->texturesFreed, freed + 1);
}

}  // namespace
