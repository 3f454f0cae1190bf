// Shared set-up for the menu, name, options and game tests: a fake engine reading the game's own
// dialog files from content/, every picture they name at a fixed size, the fonts they use with
// 10-pixel glyphs, a main window, and settings and profiles kept in a fresh folder.
#pragma once

#include "app/CProfiles.h"
#include "app/CSettings.h"
#include "framework/Globals.h"
#include "framework/gui/CRenderList.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CPicturesSet.h"
#include "tests/support/FakePyx.h"

#include <dirent.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

struct MenuEnv {
    ScopedFakePyx pyx;
    CRenderList renderList;
    CResourceManager resources;
    CWidgetManager manager;
    GuiFlags flags;
    CProfiles profiles;
    CSettings settings;
    std::string folder;
    SettingsValues savedValues = g_SettingsValues;
    uint8_t savedWindowed = g_CanWorkInWindowedMode;

    explicit MenuEnv(const std::string& name) {
        folder = TestTempDir(name) + "/";
        g_pRenderList = &renderList;
        g_pResourceManager = &resources;
        g_pWidgetManager = &manager;
        g_pGuiFlags = &flags;
        g_pProfiles = &profiles;
        g_pSettings = &settings;
        g_pSoundManager = nullptr;
        profiles.SetFolder(folder);
        settings.SetFolder(folder);
        settings.MakePath();
        manager.SetMainWindow(new CWidgetMainWnd());
        pyx->fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
        RegisterPictures(std::string(BM_TEST_SOURCE_DIR) + "/content/dialogs");
        for (const char* font : {"FONT_title", "FONT_header", "FONT_button", "FONT_text", "FONT_text_dark",
                                 "FONT_small", "username"})
            AddFont(font);
    }
    ~MenuEnv() {
        manager.CloseAll();
        resources.Clear();
        g_pRenderList = nullptr;
        g_pResourceManager = nullptr;
        g_pWidgetManager = nullptr;
        g_pGuiFlags = nullptr;
        g_pProfiles = nullptr;
        g_pSettings = nullptr;
        g_SettingsValues = savedValues;
        g_CanWorkInWindowedMode = savedWindowed;
    }

    // Every "graph\...png" a dialog file names gets a picture of 40 x 40.
    void RegisterPictures(const std::string& dir) {
        DIR* d = opendir(dir.c_str());
        if (!d) return;
        const std::regex picture(R"re("(graph\\[^"]+\.png)")re");
        while (dirent* e = readdir(d)) {
            std::string file = dir + "/" + e->d_name;
            if (file.size() < 4 || file.substr(file.size() - 4) != ".xml") continue;
            std::ifstream in(file);
            std::stringstream ss;
            ss << in.rdbuf();
            const std::string text = ss.str();
            for (std::sregex_iterator it(text.begin(), text.end(), picture), end; it != end; ++it)
                pyx->textureSizes[(*it)[1].str()] = {40, 40};
        }
        closedir(d);
    }

    // A font whose printable ASCII glyphs are all 10 wide and 20 high.
    void AddFont(const char* name) {
        std::string glyphs(2048, '\0');
        for (int c = 33; c < 127; ++c) {
            const size_t at = (size_t)(c - 33) * 8;
            glyphs[at + 4] = 10;
            glyphs[at + 6] = 20;
        }
        const std::string base = std::string("menu_test_") + name;
        pyx->files["fonts\\" + base + ".fnt"] = glyphs;
        pyx->textureSizes["fonts\\" + base + ".png"] = {256, 32};
        resources.AddFont(name, (base + ".png").c_str(), (base + ".fnt").c_str(), 1.0, 1.0);
    }

    // Players by name, the first one current.
    void AddPlayers(std::initializer_list<const char*> names) {
        for (const char* n : names) profiles.AddProfile(n, false);
        profiles.SelectProfile(0);
    }

    // Runs the window's widgets (picture-set fades and their messages) for `seconds`.
    void Run(double seconds, double step = 0.05) {
        for (double t = 0; t < seconds; t += step) manager.Update((float)step);
    }

    bool FileExists(const std::string& name) const { return std::ifstream(folder + name).good(); }
};
