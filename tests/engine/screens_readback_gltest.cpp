// The game's own screens read back: the main menu, the boards of level 1 and of a late level, a
// solitaire deal, a hidden-object scene and a find-the-difference scene, each once it has come
// to rest, drawn from the same state as the engine draws them (pictures at their own size,
// opaque pictures unblended, unchanged draws kept from frame to frame, the window's own pixels
// reused where the swap kept them, or the kept picture copied whole), with every draw drawn as
// it comes, and as the engine drew before any of that (every batch blended, from pictures
// padded to powers of two, every quad whole). The kept draws give the same picture to the bit
// as the draws drawn as they come; against the engine before, only quads cut down to the texels
// they show may differ, by a rounding of their coordinates. Each screen really shows something,
// and the window's alpha is 1 everywhere (a compositing desktop shows nothing through it).
//
// The game runs on a clock of its own that lets no real time pass between frames (60 frames a
// second of game time, as fast as the machine draws them).
#include "app/CMainMenu.h"
#include "app/CWyvernApp.h"
#include "app/Spine.h"
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/GLDevice.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "game/GameCreators.h"
#include "match3/CM3.h"
#include "minigames/ftd/CFtd.h"
#include "minigames/hog/CHog.h"
#include "minigames/solitaire/CSolitaire.h"
#include "tests/support/E2EScript.h"
#include "engine/Matrix4.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

enum Screen { MENU, BOARD, SOLITAIRE, HOG, FTD };

// Game time without waiting for it: every sleep passes at once, every reading a millisecond on.
struct QuickClock : PyxClock {
    uint32_t now = 1000;
    uint32_t Milliseconds() override { return ++now; }
    void Sleep(uint32_t ms) override { now += ms; }
};
QuickClock s_clock;

PYX* QuickEngine(int version) {
    PYX* p = pyxCreate(version);
    if (p) {
        g_pPyxImpl->clock = &s_clock;
        g_pPyxImpl->gfx->keepPaddedTwins = true;
    }
    return p;
}

struct Way {
    const char* name;
    long long differing = 0;
    int worst = 0;
};

struct Script : ScriptSteps {
    Screen screen = MENU;
    int still = 0, reusedRun = 0;
    uint64_t lastOverKept = 0;
    bool compared = false;
    int width = 0, height = 0;
    int colours = 0, twins = 0;
    long long translucent = 0;   // window pixels of alpha below 1, in any of the three read-backs
    bool overWindow = false, overKept = false;
    Way ways[2] = {{"over the window's own pixels"}, {"over the kept picture copied whole"}};
    Way plain{"drawn as it comes, against the engine before its savings"};
};
Script* s_script = nullptr;

// The whole window as it was presented.
std::vector<uint32_t> Window(int* w, int* h) {
    plat::GLDevice* d = g_pPyxImpl->gfx->dev;
    d->BindSurface(d->BackBuffer());
    d->DrawableSize(w, h);
    std::vector<uint32_t> px(size_t(*w) * *h);
    d->ReadPixels(0, 0, *w, *h, px.data());
    return px;
}

void Compare(Script& s) {
    PyxGfx* g = g_pPyxImpl->gfx;
    plat::GLDevice* d = g->dev;
    std::vector<uint32_t> now[2];
    for (int k = 0; k < 2; ++k) {
        d->trustWindow = k == 0;
        const uint64_t kept = d->framesOverKept, window = d->framesOverWindow;
        RenderFunc();
        if (k == 0) s.overWindow = d->framesOverWindow > window;
        else s.overKept = d->framesOverKept > kept && d->framesOverWindow == window;
        now[k] = Window(&s.width, &s.height);
    }
    d->trustWindow = true;
    // Every draw drawn as it comes, as the engine draws it today, and as it drew before any of
    // the savings (every batch blended, from padded pictures, every quad whole).
    d->SetFrameReuse(false);
    RenderFunc();
    const std::vector<uint32_t> scratch = Window(&s.width, &s.height);
    g->plainBatches = true;
    d->cutQuads = false;
    RenderFunc();
    d->cutQuads = true;
    g->plainBatches = false;
    d->SetFrameReuse(true);
    int w = 0, h = 0;
    const std::vector<uint32_t> plain = Window(&w, &h);
    const std::vector<uint32_t>* all[] = {&now[0], &now[1], &scratch, &plain};
    for (const std::vector<uint32_t>* px : all)
        for (uint32_t p : *px) s.translucent += (p >> 24) != 0xFF;
    auto compare = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, Way* way) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < b.size(); ++i) {
            if (a[i] == b[i]) continue;
            ++way->differing;
            for (int shift : {16, 8, 0})
                way->worst = std::max(way->worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
        }
    };
    for (int k = 0; k < 2; ++k) compare(now[k], scratch, &s.ways[k]);
    compare(scratch, plain, &s.plain);
    std::set<uint32_t> seen;
    for (size_t i = 0; i < plain.size() && seen.size() < 64; i += 97) seen.insert(plain[i] | 0xFF000000u);
    s.colours = int(seen.size());
    for (const auto& t : g->textures) s.twins += t.second.paddedTwin != 0;
    s.compared = true;
}

// The screen's activity is up, and its frames have been drawn over kept draws for a while.
bool AtRest(Script& s) {
    bool up = true;
    switch (s.screen) {
        case BOARD: {
            std::string why;
            up = g_pM3 && RestingAndInteractive(g_pM3, &why);
            break;
        }
        case SOLITAIRE: up = g_pSolitaire != nullptr; break;
        case HOG: up = g_pHog != nullptr; break;
        case FTD: up = g_pFtd != nullptr; break;
        default: break;
    }
    const uint64_t overKept = g_pPyxImpl->gfx->dev->framesOverKept;
    s.reusedRun = overKept > s.lastOverKept ? s.reusedRun + 1 : 0;
    s.lastOverKept = overKept;
    s.still = up ? s.still + 1 : 0;
    return s.still >= 60 && s.reusedRun >= 20;
}

void Hook(int frame) {
    Script& s = *s_script;
    if (!s.Tick(frame, 30000)) return;
    switch (s.phase) {
        case 0:
            if (g_pApp && g_pApp->GetState() == APP_STATE_GAME && g_pMainMenu && FullyShown(g_pMainMenu->logoMenu)) {
                s.Next("menu shown", 30);
            } else if (!g_pApp || g_pApp->GetState() != APP_STATE_GAME) {
                ClickToGoOn(frame);
            }
            break;
        case 1:
            if (s.screen != MENU) ClickPlay();
            s.Next(s.screen == MENU ? "menu at rest" : "play clicked", 30);
            break;
        case 2:
            if (AtRest(s)) {
                Compare(s);
                s.Next("compared", 1);
            }
            break;
        case 3:
            s.Quit();
            break;
        default:
            break;
    }
}

int RunQuickly(Script& script) {
    s_script = &script;
    SpineOptions options;
    options.frameHook = Hook;
    options.factory = QuickEngine;
    const int status = RunGame(options);
    s_script = nullptr;
    return status;
}

struct Case {
    const char* name;
    Screen screen;
    int entry;   // the player's entry of the level table
};

}  // namespace

TEST(ScreensReadBack, EveryScreenDrawsTheSamePixelsAsEveryBatchBlendedFromPaddedPictures) {
    // Entries of "level\levels.xml": 1 level 1, 4 the first solitaire, 8 the first hidden-object
    // scene, 11 the first difference scene, 75 level 54 (the last of the regular levels).
    const Case cases[] = {{"menu", MENU, 1},     {"board", BOARD, 1}, {"late board", BOARD, 75},
                          {"solitaire", SOLITAIRE, 4}, {"hog", HOG, 8},     {"ftd", FTD, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string home;
        ASSERT_NO_FATAL_FAILURE(PrepareGameRun((std::string("readback_") + c.name).c_str(), &home));
        ASSERT_FALSE(WriteKnownPlayer(home, "name=\"ada\" level=\"" + std::to_string(c.entry) +
                                                "\" EnabledHints=\"0\" InitStatus=\"0\"")
                         .empty());
        InstallGameCreators();
        plat::SetWindowAlphaBits(8);   // a window whose alpha a compositor would use
        Script script;
        script.screen = c.screen;
        script.folder = home + "/";
        EXPECT_EQ(RunQuickly(script), 0);
        plat::SetWindowAlphaBits(0);
        ASSERT_TRUE(script.compared) << "stopped after: " << Joined(script.reached);
        EXPECT_GT(script.width, 0);
        EXPECT_GT(script.colours, 8);
        EXPECT_GT(script.twins, 20);
        EXPECT_TRUE(script.overWindow);
        EXPECT_TRUE(script.overKept);
        EXPECT_EQ(script.translucent, 0) << "the window's alpha must stay 1";
        for (const Way& w : script.ways)
            EXPECT_EQ(w.differing, 0) << w.name << ": of " << script.width << " x " << script.height
                                      << ", by up to " << w.worst;
        // Quads cut to the texels they show sample by coordinates rounded another way: a level
        // now and then, a few where cut quads lie over one another, on a few pixels.
        EXPECT_LE(script.plain.worst, 3) << script.plain.name;
        EXPECT_LE(script.plain.differing, (long long)script.width * script.height / 5000) << script.plain.name;
    }
}

namespace {

// A frame of its own: a background, a picture and a mesh placed at half pixels (their level edges
// on the centre lines of pixel rows, where the window and the kept picture, upside down, would
// give the row to opposite sides), and a corner that changes every frame.
struct HalfPixelScene {
    pyxTexture picture = 0;
    pyxBuffer vb = 0, ib = 0;   // the mesh, made once: a buffer made anew is another mesh
};

void HalfPixelFrame(PYX* e, HalfPixelScene* scene, int frame) {
    ASSERT_TRUE(e->Gfx_BeginScene());
    e->Gfx_Clear(0xFF000000);
    auto quad = [&](float x0, float y0, float x1, float y1, pyxTexture tex, uint32_t col) {
        pyxQuad q;
        q.v[0] = {x0, y0, 0.5f, col, 0, 0};
        q.v[1] = {x1, y0, 0.5f, col, 1, 0};
        q.v[2] = {x1, y1, 0.5f, col, 1, 1};
        q.v[3] = {x0, y1, 0.5f, col, 0, 1};
        q.tex = tex;
        q.blend = PYX_BLEND_DEFAULT;
        e->Gfx_RenderQuad(&q);
    };
    quad(0, 0, 1024, 768, 0, 0xFF203040);
    quad(300.5f, 200.5f, 364.5f, 264.5f, scene->picture, 0xFFFFFFFF);
    quad(0, 0, 32, 32, 0, 0xFF000000u | (uint32_t(frame) * 40503u & 0xFFFFFFu));
    pyxDirectDevice* dev = nullptr;
    ASSERT_TRUE(e->Gfx_BeginDirectAccess(&dev, nullptr));
    if (!scene->vb) {
        const pyxVertex verts[4] = {{0, 0, 0.5f, 0xFFFFFFFF, 0, 0}, {64, 0, 0.5f, 0xFFFFFFFF, 1, 0},
                                    {64, 64, 0.5f, 0xFFFFFFFF, 1, 1}, {0, 64, 0.5f, 0xFFFFFFFF, 0, 1}};
        const uint16_t idx[6] = {0, 1, 2, 2, 3, 0};
        scene->vb = dev->CreateVertexBuffer(verts, 4);
        scene->ib = dev->CreateIndexBuffer(idx, 6);
    }
    dev->SaveState();
    const pyxMatrix world = Matrix4::Translate(600.5f, 400.5f, 0).ToPyx();
    dev->SetTransform(PYX_TRANSFORM_WORLD, world);
    dev->SetTexture(scene->picture);
    dev->DrawIndexedTriangles(scene->vb, 4, scene->ib, 2);
    dev->RestoreState();
    e->Gfx_EndDirectAccess();
    e->Gfx_EndScene();
}

}  // namespace

TEST(ScreensReadBack, PicturesAndMeshesAtHalfPixelsDrawTheSameOverTheKeptPicture) {
    PYX* e = pyxCreate(PYX_VERSION);
    ASSERT_NE(e, nullptr);
    e->System_SetStateInt(PYX_SCREENWIDTH, 1024);
    e->System_SetStateInt(PYX_SCREENHEIGHT, 768);
    e->System_SetStateBool(PYX_WINDOWED, true);
    e->System_SetStateBool(PYX_SHOWSPLASH, false);
    e->System_SetStateBool(PYX_USESOUND, false);
    e->System_SetStateBool(PYX_ZBUFFER, true);   // the window's depth masks what is drawn over the kept draws
    e->System_SetStateBool(PYX_ZENABLE, false);
    ASSERT_TRUE(e->System_Initiate()) << e->System_GetErrorMessage();
    plat::GLDevice* d = g_pPyxImpl->gfx->dev;
    HalfPixelScene scene;
    scene.picture = e->Texture_Create(64, 64);
    uint32_t* p = e->Texture_Lock(scene.picture, false);
    ASSERT_NE(p, nullptr);
    const int pitch = e->Texture_GetWidth(scene.picture);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) p[y * pitch + x] = 0xFF0000C0u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8;
    e->Texture_Unlock(scene.picture);
    // Drawn until the frames go over the kept draws, then once over the kept picture copied
    // whole, and once plainly; the kept picture turned by the clip origin, and by the transform
    // alone as where the driver has no clip control.
    int frame = 0;
    for (bool clipControl : {true, false}) {
        SCOPED_TRACE(clipControl ? "clip control" : "no clip control");
        d->SetClipControl(clipControl);
        const uint64_t start = d->framesOverKept;
        for (int i = 0; i < 60 && d->framesOverKept < start + 5; ++i, ++frame)
            ASSERT_NO_FATAL_FAILURE(HalfPixelFrame(e, &scene, frame));
        ASSERT_GE(d->framesOverKept, start + 5);
        d->trustWindow = false;
        const uint64_t overKept = d->framesOverKept;
        ASSERT_NO_FATAL_FAILURE(HalfPixelFrame(e, &scene, frame));
        d->trustWindow = true;
        EXPECT_GT(d->framesOverKept, overKept);
        int w = 0, h = 0;
        const std::vector<uint32_t> kept = Window(&w, &h);
        d->SetFrameReuse(false);
        ASSERT_NO_FATAL_FAILURE(HalfPixelFrame(e, &scene, frame));
        d->SetFrameReuse(true);
        const std::vector<uint32_t> plain = Window(&w, &h);
        ASSERT_EQ(kept.size(), plain.size());
        long long differing = 0;
        for (size_t i = 0; i < plain.size(); ++i) differing += kept[i] != plain[i];
        EXPECT_EQ(differing, 0) << "of " << w << " x " << h;
        // The picture and the mesh show inside their first rows.
        EXPECT_NE(plain[size_t(201) * w + 320], 0xFF203040u);
        EXPECT_NE(plain[size_t(401) * w + 620], 0xFF203040u);
    }
    d->SetClipControl(true);
    pyxDirectDevice* dev = nullptr;
    if (e->Gfx_BeginScene() && e->Gfx_BeginDirectAccess(&dev, nullptr)) {
        dev->ReleaseBuffer(scene.vb);
        dev->ReleaseBuffer(scene.ib);
        e->Gfx_EndDirectAccess();
    }
    e->Gfx_EndScene();
    e->Texture_Free(scene.picture);
    e->System_Shutdown();
    e->Release();
}
