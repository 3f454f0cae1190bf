// What the two scene targets (hog_layouts, ftd_layouts) share: the fake engine of the scene tests
// with its screen file, a few pictures of every folder a layout may name (all opaque, so clicks
// find them), and a run of a scene from its start until it reports or a minute has passed, with
// clicks where the layout put its pictures and on the buttons.
#pragma once

#include "engine/platform/Platform.h"
#include "fuzz/fuzz_check.h"
#include "tests/minigames/hog_env.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace scenefuzz {

inline void Quiet(const char*, const char*) {}

// The pictures a layout may use: "<folder>\<n>\<p>.png" for n 0..11 and p a, b, c, and the
// backgrounds "<folder>\back.png" and "<folder>\<n>\back.png".
struct Env : MiniGameEnv {
    explicit Env(const char* folder, const char* screenFile) {
        plat::SetMessageBoxHook(Quiet);
        AddScreen(screenFile);
        const std::string f = folder;
        pyx->textureSizes[f + "\\back.png"] = {1024, 610};
        for (int n = 0; n <= 11; ++n) {
            const std::string dir = f + "\\" + std::to_string(n) + "\\";
            pyx->textureSizes[dir + "back.png"] = {512, 610};
            pyx->textureSizes[dir + "a.png"] = {20, 10};
            pyx->textureSizes[dir + "b.png"] = {40, 30};
            pyx->textureSizes[dir + "c.png"] = {1, 1};
        }
    }
    // Every picture the scene has loaded is opaque all over.
    void PaintAll() {
        for (auto& t : pyx->textures) std::fill(t.second.pixels.begin(), t.second.pixels.end(), 0xFF000000u);
    }
    // One input's leftovers go: what the fake recorded, and the scene's pictures (released).
    void EndInput() {
        FUZZ_CHECK(g_PicturesSets.empty());   // the scene took every picture set with it
        pyx->ResetDrawing();
        pyx->log.clear();
        pyx->loadedFiles.clear();
        owner.codes.clear();
        owner.onResult = nullptr;
    }
};

// The level the first byte asks for: 0 to 12, so that both ends of every clamp are tried.
inline int Level(uint8_t b) { return b % 13; }

// One input: `layoutsFile` is the input after its first byte, which picks the level. The scene
// starts, is checked, runs with frames of 1/20 s until it reports (its owner then deletes it, as
// the main menu does) or a minute has passed, `click`(scene, step) being called every fourth
// frame, and is checked again before it goes.
template <class Scene, class Check, class Click>
int OneInput(Env& env, const char* layoutsFile, const uint8_t* data, size_t size, Check check, Click click) {
    if (size == 0) return 0;
    env.pyx->files[layoutsFile] = std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    Scene* scene = new Scene();
    env.owner.onResult = [&scene] {
        delete scene;
        scene = nullptr;
    };
    scene->Start(&env.owner, Level(data[0]));
    env.PaintAll();
    check(*scene);
    for (int frame = 0; scene && frame < 60 * 20; ++frame) {
        if (frame % 4 == 3) click(*scene, frame / 4);
        if (!scene) break;
        scene->Update(0.05);
        env.manager.Update(0.05f);
    }
    if (scene) {
        check(*scene);
        delete scene;
    }
    env.EndInput();
    return 0;
}

}  // namespace scenefuzz
