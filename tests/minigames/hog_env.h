// Shared set-up for the hidden-object and find-the-difference tests: a fake engine with a main
// window, the cache, the two list fonts (glyphs 10 pixels wide), small screen files with the
// elements the scenes drive, pictures painted from ASCII rows, and an owner that records the
// scene's result and deletes the scene on it as the main menu does.
#pragma once

#include "app/CHint.h"
#include "framework/Globals.h"
#include "framework/effects/CPsParam.h"
#include "framework/gui/CRenderList.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "tests/support/FakePyx.h"

#include <functional>
#include <string>
#include <vector>

struct ResultOwner : CMessage {
    std::vector<int> codes;
    std::function<void()> onResult;   // deletes the scene, as the main menu does
    void OnMessage(int code, void*) override {
        codes.push_back(code);
        if (onResult) onResult();
    }
};

struct MiniGameEnv {
    ScopedFakePyx pyx;
    CRenderList renderList;
    CResourceManager resources;
    CWidgetManager manager;
    GuiFlags flags;
    ResultOwner owner;

    MiniGameEnv() {
        g_pRenderList = &renderList;
        g_pResourceManager = &resources;
        g_pWidgetManager = &manager;
        g_pGuiFlags = &flags;
        g_pSoundManager = nullptr;
        manager.SetMainWindow(new CWidgetMainWnd());
        std::string glyphs(2048, '\0');
        for (int c = 33; c < 127; ++c) {
            glyphs[(size_t)(c - 33) * 8 + 4] = 10;
            glyphs[(size_t)(c - 33) * 8 + 6] = 20;
        }
        pyx->files["fonts\\f.fnt"] = glyphs;
        pyx->textureSizes["fonts\\f.png"] = {256, 32};
        for (const char* name : {"HogFiguresOn", "HogFiguresOff", "FONT_digits"})
            resources.AddFont(name, "f.png", "f.fnt", 1.0, 1.0);
        pyx->textureSizes["gauge.png"] = {100, 100};
        pyx->textureSizes["back.png"] = {512, 610};
        pyx->files["particles\\charge.psi"] = ChargePsi();
        pyx->files["particles\\to_sunduk_green.psi"] = ChargePsi();
        pyx->textureSizes["particles\\dot.png"] = {8, 8};
    }
    ~MiniGameEnv() {
        manager.CloseAll();
        resources.Clear();
        CPsParam::ForgetFailures();
        g_pRenderList = nullptr;
        g_pResourceManager = nullptr;
        g_pWidgetManager = nullptr;
        g_pGuiFlags = nullptr;
    }

    // A particle description with every value the reader needs.
    static std::string ChargePsi() {
        return "<ps Tex=\"particles\\dot.png\" BlendMode=\"0\" ParticleHotX=\"4\" ParticleHotY=\"4\" "
               "ParticleWidth=\"8\" ParticleHeight=\"8\" nEmission=\"10\" Lifetime=\"-1\" ParticleLifeMin=\"1\" "
               "ParticleLifeMax=\"1\" Direction=\"0\" Spread=\"1\" bRelative=\"0\" SpeedMin=\"1\" SpeedMax=\"2\" "
               "GravityMin=\"0\" GravityMax=\"0\" RadialAccelMin=\"0\" RadialAccelMax=\"0\" TangentialAccelMin=\"0\" "
               "TangentialAccelMax=\"0\" OriginXAmplitude=\"2\" OriginYAmplitude=\"2\" InitialDistMin=\"0\" "
               "InitialDistMax=\"0\" FadeIn=\"0\" FadeOut=\"0\" SizeStart=\"1\" SizeEnd=\"1\" SizeVar=\"0\" "
               "SpinStart=\"0\" SpinEnd=\"0\" SpinVar=\"0\" ColorStartR=\"1\" ColorStartG=\"1\" ColorStartB=\"1\" "
               "ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"1\" ColorEndB=\"1\" ColorEndA=\"1\" ColorVar=\"0\" "
               "AlphaVar=\"0\" bRandomAngle=\"0\" />";
    }

    // The screen file of a scene: the buttons (3 leave or skip, 4 hint), the gauge (5), the
    // charging effect (8), the backgrounds and the count text.
    void AddScreen(const char* file) {
        pyx->textureSizes["button.png"] = {60, 40};
        pyx->files[file] =
            "<ElementsList>"
            "<Texture id=\"100\" x=\"0\" y=\"0\" /><Texture id=\"101\" x=\"512\" y=\"0\" />"
            "<Button id=\"3\" fname=\"button.png\" x=\"10\" y=\"700\" />"
            "<Button id=\"4\" fname=\"button.png\" x=\"930\" y=\"700\" />"
            "<Texture id=\"5\" fname=\"gauge.png\" x=\"900\" y=\"650\" />"
            "<Ps id=\"8\" fname=\"particles\\charge.psi\" x=\"952\" y=\"752\" />"
            "<Text id=\"38\" font=\"FONT_digits\" x=\"300\" y=\"700\" txt=\"\" />"
            "<Text id=\"39\" font=\"FONT_digits\" x=\"400\" y=\"700\" txt=\"\" />"
            "</ElementsList>";
    }

    // Registers a picture of w x h pixels (by default the size of the rows) whose texture pixels
    // are given as rows ('#' opaque, anything else clear). The texture is the next power of two
    // in each direction, so rows may reach into its padding beyond the picture. The pixels are
    // painted once the scene has loaded the picture (PaintPictures).
    void AddPicture(const std::string& name, const std::vector<std::string>& rows, int w = -1, int h = -1) {
        pyx->textureSizes[name] = {w > 0 ? w : (int)rows[0].size(), h > 0 ? h : (int)rows.size()};
        painted.push_back({name, rows});
    }
    void PaintPictures() {
        for (auto& t : pyx->textures) {
            for (const auto& p : painted) {
                if (t.second.name != p.first) continue;
                for (size_t y = 0; y < p.second.size(); ++y)
                    for (size_t x = 0; x < p.second[y].size(); ++x)
                        t.second.pixels[y * (size_t)t.second.texW + x] = p.second[y][x] == '#' ? 0xFF000000u : 0u;
            }
        }
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> painted;

    // A filled rectangle of w x h pixels.
    static std::vector<std::string> Solid(int w, int h) { return std::vector<std::string>((size_t)h, std::string((size_t)w, '#')); }

    void Run(const std::function<void(double)>& update, double seconds, double dt = 0.02) {
        for (double t = 0; t < seconds - 1e-9; t += dt) {
            update(dt);
            manager.Update((float)dt);
        }
    }
};

// The live hint pop-up's set is the newest one; a click on it is a click on its own elements.
inline CPicturesSet* NewestSet() { return g_PicturesSets.empty() ? nullptr : g_PicturesSets.back(); }
