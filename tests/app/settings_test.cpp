/*
 * Exercises CSettings against a fake engine and a temporary folder, following values between
 * Settings.dat, g_SettingsValues and the engine state. Loading has to push normalised values to
 * both the global and the engine, and saving is judged by parsing the file again. A mode change
 * takes two steps: an input event or SetVideoMode raises dirty, then ApplyIfChanged resets the
 * mode and clears it. Key-driven changes reach the disk at once, while the setters leave the file
 * alone until Save. The fixture puts the shared globals into a known state before a test body
 * runs.
 */
#include "app/CSettings.h"
#include "engine/IniFile.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CFont.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps the bytes as they are on disk, so offsets found in the text are real file
// positions. A file that cannot be opened gives an empty string, which makes the searches in the
// tests fail.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces whatever the file held. The stream is closed on return, so the text is on disk before
// the settings load it.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Members are built in this order and destroyed in reverse, so the fake engine exists before
// settings is constructed and outlives it.
class SettingsTest : public ::testing::Test {
protected:
    ScopedFakePyx pyx;
    std::string dir;
    std::string file;
    uint8_t savedPermission = 1;
    CSettings settings;

    // Runs before each test. Windowed mode is permitted by default here, and g_SettingsValues is
    // reset so that values applied by one test cannot satisfy the checks of the next. The folder
    // takes the test's name, which keeps the files of different tests apart.
    void SetUp() override {
        savedPermission = g_CanWorkInWindowedMode;
        g_CanWorkInWindowedMode = 1;
        g_SettingsValues = SettingsValues();
        dir = TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        file = dir + "/Settings.dat";
        settings.SetFolder(dir);
    }
    void TearDown() override { g_CanWorkInWindowedMode = savedPermission; }

    // Parses the file afresh on each call, so a test sees what reached the disk and not what
    // settings holds in memory. A failed load is recorded without stopping the test.
    IniFile Written() {
        IniFile ini;
        EXPECT_TRUE(ini.Load(file));
        return ini;
    }
};

TEST_F(SettingsTest, FirstRunWritesTheDefaultsInOrder) {
    settings.LoadAndApply();
    EXPECT_EQ(settings.path, file);
    ASSERT_TRUE(settings.Save());

    // The fallback of -1 is outside the expected values, so a missing key fails its check and
    // cannot pass as a default.
    IniFile ini = Written();
    EXPECT_EQ(ini.GetInt("Audio", "SoundVol", -1), 99);
    EXPECT_EQ(ini.GetInt("Audio", "MusicVol", -1), 62);
    EXPECT_EQ(ini.GetInt("Graphics", "VideoModeW", -1), 1024);
    EXPECT_EQ(ini.GetInt("Graphics", "VideoModeH", -1), 768);
    EXPECT_EQ(ini.GetInt("Graphics", "Fullscreen", -1), 1);
    EXPECT_EQ(ini.GetInt("Graphics", "Widescreen", -1), 1);
    EXPECT_EQ(ini.GetInt("Graphics", "CustomCursor", -1), 1);

    const std::string text = ReadFile(file);
    size_t last = 0;
    // Each name must start no earlier than the one before it. Only the first occurrence counts,
    // and a missing name stops the test before its position is used.
    for (const char* key : {"[Audio]", "SoundVol", "MusicVol", "[Graphics]", "VideoModeW", "VideoModeH",
                            "Fullscreen", "Widescreen", "CustomCursor"}) {
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GE(at, last) << key << " out of order";
        last = at;
    }
    // Written through a temporary file that is renamed: nothing else is left in the folder.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    // The engine starts full screen at 1024 x 768 x 32 with wide-screen fitting.
    EXPECT_FALSE(pyx->System_GetStateBool(PYX_WINDOWED));
    EXPECT_TRUE(pyx->System_GetStateBool(PYX_WIDESCREEN));
    EXPECT_EQ(pyx->System_GetStateInt(PYX_SCREENWIDTH), 1024);
    EXPECT_EQ(pyx->System_GetStateInt(PYX_SCREENHEIGHT), 768);
    EXPECT_EQ(pyx->System_GetStateInt(PYX_SCREENBPP), 32);
}

TEST_F(SettingsTest, ReadsNormalisesAndKeepsUnknownKeys) {
    WriteFile(file,
              "; my notes\n"
              "[Audio]\n"
              "SoundVol=150\n"
              "MusicVol=-5\n"
              "[Graphics]\n"
              "VideoModeW=800\n"
              "VideoModeH=600\n"
              "Fullscreen=5\n"
              "Widescreen=0\n"
              "CustomCursor=0\n"
              "Gamma=3\n"
              "[Extra]\n"
              "Name=kept\n");
    // Out-of-range input is corrected, not rejected: volume 150 becomes 100 and -5 becomes 0, 800
    // x 600 is raised to 1024 x 768, and a Fullscreen of 5 becomes 1.
    settings.LoadAndApply();
    EXPECT_EQ(settings.SoundVol, 100);
    EXPECT_EQ(settings.MusicVol, 0);
    EXPECT_EQ(settings.VideoModeW, 1024);
    EXPECT_EQ(settings.VideoModeH, 768);
    EXPECT_EQ(settings.Fullscreen, 1);
    EXPECT_EQ(settings.Widescreen, 0);
    EXPECT_EQ(settings.CustomCursor, 0);
    EXPECT_EQ(pyx->System_GetStateInt(PYX_SCREENWIDTH), 1024);
    EXPECT_FALSE(pyx->System_GetStateBool(PYX_WINDOWED));
    EXPECT_FALSE(pyx->System_GetStateBool(PYX_WIDESCREEN));

    // The framework sees the same values.
    EXPECT_EQ(g_SettingsValues.soundVolume, 100);
    EXPECT_EQ(g_SettingsValues.musicVolume, 0);
    EXPECT_TRUE(g_SettingsValues.fullscreen);
    EXPECT_FALSE(g_SettingsValues.widescreen);
    EXPECT_FALSE(g_SettingsValues.customCursor);

    // Saving must write the corrected numbers back and still carry over the Gamma key, the Extra
    // section and the comment line.
    ASSERT_TRUE(settings.Save());
    IniFile ini = Written();
    EXPECT_EQ(ini.GetInt("Graphics", "Fullscreen", -1), 1);
    EXPECT_EQ(ini.GetInt("Graphics", "VideoModeW", -1), 1024);
    EXPECT_EQ(ini.GetInt("Graphics", "VideoModeH", -1), 768);
    EXPECT_EQ(ini.GetInt("Audio", "SoundVol", -1), 100);
    EXPECT_EQ(ini.GetInt("Audio", "MusicVol", -1), 0);
    EXPECT_EQ(ini.GetInt("Graphics", "Gamma", -1), 3);
    EXPECT_EQ(ini.GetString("Extra", "Name", ""), "kept");
    EXPECT_NE(ReadFile(file).find("; my notes"), std::string::npos);
}

TEST_F(SettingsTest, FullScreenKeysAndCaptionDoubleClick) {
    // One input event with the state before and after it. The saved field stands for two results,
    // the dirty flag and a written file, since a key-driven change must produce both. An event can
    // be consumed and change nothing: Alt+Enter in full screen without permission stays at 1 and
    // writes no file.
    struct Case {
        const char* what;
        bool permitted;
        uint8_t fullscreenBefore;
        pyxInputEvent ev;
        bool consumed;
        uint8_t fullscreenAfter;
        bool saved;
    } cases[] = {
        {"Alt+Enter to a window", true, 1, {PYX_INPUT_KEYDOWN, 13, PYX_INP_ALT, 0, 0, 0, 0}, true, 0, true},
        {"Alt+Enter to full screen", true, 0, {PYX_INPUT_KEYDOWN, 13, PYX_INP_ALT, 0, 0, 0, 0}, true, 1, true},
        {"auto-repeated Alt+Enter", true, 1, {PYX_INPUT_KEYDOWN, 13, PYX_INP_ALT | PYX_INP_REPEAT, 0, 0, 0, 0}, true, 0, true},
        {"Alt+Enter without windowed permission", false, 1, {PYX_INPUT_KEYDOWN, 13, PYX_INP_ALT, 0, 0, 0, 0}, true, 1, false},
        {"Alt+Enter from a window without permission", false, 0, {PYX_INPUT_KEYDOWN, 13, PYX_INP_ALT, 0, 0, 0, 0}, true, 1, true},
        {"caption double click", true, 0, {PYX_INPUT_CAPTIONDBLCLICK, 0, 0, 0, 0, 0, 0}, true, 1, true},
        {"plain Enter", true, 1, {PYX_INPUT_KEYDOWN, 13, 0, 0, 0, 0, 0}, false, 1, false},
        {"Alt+Enter released", true, 1, {PYX_INPUT_KEYUP, 13, PYX_INP_ALT, 0, 0, 0, 0}, false, 1, false},
        {"Alt+A", true, 1, {PYX_INPUT_KEYDOWN, 'A', PYX_INP_ALT, 0, 0, 0, 0}, false, 1, false},
        {"click", true, 1, {PYX_INPUT_MBUTTONDOWN, PYXM_LBUTTON, 0, 0, 0, 10, 10}, false, 1, false},
    };
    for (const Case& c : cases) {
        // Removed first, so that the file's existence later shows whether this case wrote it.
        std::filesystem::remove(file);
        g_CanWorkInWindowedMode = c.permitted;
        CSettings s;
        s.SetFolder(dir);
        s.MakePath();
        // Set directly, with no load beforehand, so the starting mode comes from the table alone.
        s.Fullscreen = c.fullscreenBefore;
        EXPECT_EQ(s.OnInputEvent(c.ev), c.consumed) << c.what;
        EXPECT_EQ(s.Fullscreen, c.fullscreenAfter) << c.what;
        EXPECT_EQ(s.dirty, c.saved ? 1 : 0) << c.what;
        EXPECT_EQ(std::filesystem::exists(file), c.saved) << c.what;
        if (c.saved) {
            IniFile ini = Written();
            EXPECT_EQ(ini.GetInt("Graphics", "Fullscreen", -1), c.fullscreenAfter) << c.what;
        }
    }
}

TEST_F(SettingsTest, ApplyIfChangedResetsTheModeOncePerFrame) {
    settings.LoadAndApply();
    settings.ApplyIfChanged();   // nothing changed yet
    EXPECT_EQ(pyx->device.evictions, 0);

    const pyxInputEvent altEnter{PYX_INPUT_KEYDOWN, 13, PYX_INP_ALT, 0, 0, 0, 0};
    EXPECT_TRUE(settings.OnInputEvent(altEnter));
    EXPECT_TRUE(settings.OnInputEvent(altEnter));   // twice in one frame: back to full screen
    // Two toggles take Fullscreen from 1 to 0 and back to 1, so the engine would already look
    // right. Forcing the opposite state makes the reset visible.
    pyx->System_SetStateBool(PYX_WINDOWED, true);
    settings.ApplyIfChanged();
    EXPECT_EQ(settings.dirty, 0);
    EXPECT_EQ(pyx->device.evictions, 1);
    EXPECT_FALSE(pyx->System_GetStateBool(PYX_WINDOWED));
    EXPECT_TRUE(IsFullscreen());
    // With dirty cleared, another call must not evict the device again.
    settings.ApplyIfChanged();
    EXPECT_EQ(pyx->device.evictions, 1);

    EXPECT_TRUE(settings.OnInputEvent(altEnter));
    settings.ApplyIfChanged();
    EXPECT_TRUE(pyx->System_GetStateBool(PYX_WINDOWED));
    EXPECT_FALSE(IsFullscreen());
    EXPECT_EQ(pyx->device.evictions, 2);
}

TEST_F(SettingsTest, ApplyIfChangedAppliesTheModeAndTheFontScale) {
    pyx->files["fonts\\f.fnt"] = std::string(2048, '\0');
    pyx->textureSizes["fonts\\f.png"] = {64, 64};
    CResourceManager cache;
    CResourceManager* previous = g_pResourceManager;
    // The font under test lives in this local cache, so the cache serves as the global manager
    // while the mode is applied.
    g_pResourceManager = &cache;
    CFont* font = cache.AddFont("F", "f.png", "f.fnt", 1.0, 1.0);
    ASSERT_NE(font, nullptr);

    g_CanWorkInWindowedMode = 0;
    // Asks for a window while windowed mode is forbidden, so applying must turn the request into
    // full screen.
    settings.SetVideoMode(2048, 1536, false, false);
    EXPECT_EQ(settings.dirty, 1);
    EXPECT_FALSE(std::filesystem::exists(file));   // nothing saved
    settings.ApplyIfChanged();
    g_pResourceManager = previous;

    EXPECT_EQ(settings.Fullscreen, 1);   // a window is not allowed here
    EXPECT_FALSE(pyx->System_GetStateBool(PYX_WINDOWED));
    EXPECT_FALSE(pyx->System_GetStateBool(PYX_WIDESCREEN));
    EXPECT_EQ(pyx->System_GetStateInt(PYX_SCREENWIDTH), 2048);
    EXPECT_EQ(pyx->System_GetStateInt(PYX_SCREENHEIGHT), 1536);
    // The scale follows from the 1024 x 768 base: 2048 / 1024 = 2 and 1536 / 768 = 2.
    EXPECT_EQ(font->xScale, 2.0);
    EXPECT_EQ(font->yScale, 2.0);
    EXPECT_EQ(pyx->device.evictions, 1);
}

TEST_F(SettingsTest, SettersUpdateTheFrameworkValuesWithoutSaving) {
    settings.MakePath();
    settings.SetVolumes(40, 70);
    settings.SetCustomCursor(false);
    EXPECT_EQ(g_SettingsValues.soundVolume, 40);
    EXPECT_EQ(g_SettingsValues.musicVolume, 70);
    EXPECT_FALSE(g_SettingsValues.customCursor);
    // Volumes and the cursor need no mode reset, so dirty stays at 0 even though the global values
    // have changed.
    EXPECT_EQ(settings.dirty, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(Written().GetInt("Audio", "SoundVol", -1), 40);
    EXPECT_EQ(Written().GetInt("Graphics", "CustomCursor", -1), 0);
}

}  // namespace
