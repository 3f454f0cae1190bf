// Binary scenes and the lightning bolt drawn by the real GL device (offscreen driver), pixels
// read back.
#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/GLDevice.h"
#include "framework/Globals.h"
#include "framework/effects/CLightningFX.h"
#include "framework/scene/CScene2D.h"
#include "framework/scene/CSprite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

PYX* g_engine = nullptr;

// Reads one pixel of the back buffer as 0xAARRGGBB. The buffer is bound first because ReadPixels
// takes no surface of its own. Call it after Gfx_EndScene, when the batched drawing has been
// carried out.
uint32_t ReadBack(int x, int y)
{
    plat::GLDevice* d = g_pPyxImpl->gfx->dev;
    d->BindSurface(d->BackBuffer());
    uint32_t p = 0;
    d->ReadPixels(x, y, 1, 1, &p);
    return p;
}

::testing::AssertionResult Near(uint32_t got, uint32_t want, int tol = 3)
{
    // Compares red, green and blue and leaves out alpha in the top byte. Each channel may be off
    // by the tolerance, which absorbs rounding in blending, for example when 0xFF is halved to
    // 0x7F or 0x80.
    for (int s : {16, 8, 0}) {
        int a = (int)((got >> s) & 0xFF), b = (int)((want >> s) & 0xFF);
        if (std::abs(a - b) > tol) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "got 0x%08x, want 0x%08x", got, want);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

pyxTexture Solid(uint32_t argb)
{
    pyxTexture t = g_engine->Texture_Create(8, 8);
    uint32_t* p = g_engine->Texture_Lock(t, false);
    // Uses the size the engine reports, since a texture may be larger than the 8 x 8 asked for.
    // This way no texel stays unfilled.
    int n = g_engine->Texture_GetWidth(t) * g_engine->Texture_GetHeight(t);
    for (int i = 0; i < n; ++i)
        p[i] = argb;
    g_engine->Texture_Unlock(t);
    return t;
}

struct Bytes {
    std::string b;
    void U32(uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
    void F32(float v) { b.append(reinterpret_cast<const char*>(&v), 4); }
    void F64(double v) { b.append(reinterpret_cast<const char*>(&v), 8); }
    void Mat(float tx, float tz)
    {
        // The translation stands in the fourth row. Only x and z are taken, because the view drops
        // the scene's y.
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, 0, tz, 1};
        b.append(reinterpret_cast<const char*>(m), 64);
    }
};

// One square of side 40 around the origin; two frames, the second moved 100 right; the
// texture's alpha is 1 then 0.5.
std::string SquareScene()
{
    Bytes w;
    w.U32(2);
    // The mode field, present because the scene is parsed as version 2. With mode 0 each track is
    // drawn in each frame.
    w.U32(0);
    w.Mat(0, 0);
    w.Mat(0, 0);
    w.U32(1);
    w.U32(2);
    w.F64(1.0);
    w.F64(0.5);
    w.U32(3);
    w.b += "sq!";
    w.U32(1);
    w.U32(4);
    // Corners as x and z. Scene z points up on the screen, so the corners with positive z get v =
    // 0, the top of the picture.
    const float xz[4][2] = {{-20, 20}, {20, 20}, {20, -20}, {-20, -20}};
    for (const auto& p : xz) {
        w.F32(p[0]);
        w.F32(0);
        w.F32(p[1]);
        w.U32(0xFF0000FF);   // ignored: colour comes from the picture
        w.F32(p[0] > 0 ? 1.0f : 0.0f);
        w.F32(p[1] > 0 ? 0.0f : 1.0f);
    }
    w.U32(6);
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    w.b.append(reinterpret_cast<const char*>(idx), sizeof idx);
    // The mesh uses texture 0. What follows is one track with two keys, then the index of the mesh
    // it moves.
    w.U32(0);
    w.U32(1);
    w.U32(2);
    w.Mat(0, 0);
    w.Mat(100, 0);
    w.U32(0);
    return w.b;
}

class SceneGL : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_engine = pyxCreate(PYX_VERSION);
        ASSERT_NE(g_engine, nullptr);
        // The states are set before System_Initiate, which creates the window and device from
        // them.
        g_engine->System_SetStateInt(PYX_SCREENWIDTH, 1024);
        g_engine->System_SetStateInt(PYX_SCREENHEIGHT, 768);
        g_engine->System_SetStateBool(PYX_WINDOWED, true);
        g_engine->System_SetStateBool(PYX_SHOWSPLASH, false);
        g_engine->System_SetStateBool(PYX_USESOUND, false);
        ASSERT_TRUE(g_engine->System_Initiate()) << g_engine->System_GetErrorMessage();
        g_pPyx = g_engine;
    }
    static void TearDownTestSuite()
    {
        // Set-up may have failed before an engine existed, and then there is nothing to shut down.
        if (!g_engine)
            return;
        // Cleared before the engine is released, so that the framework's global pointer does not
        // refer to a dead engine.
        g_pPyx = nullptr;
        g_engine->System_Shutdown();
        g_engine->Release();
        g_engine = nullptr;
    }
};

}  // namespace

TEST_F(SceneGL, DrawsFramesWithAlphaScaleAndFlip)
{
    pyxTexture red = Solid(0xFFFF2000);
    CSprite picture(red);
    CScene2D scene;
    std::string bytes = SquareScene();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t left = bytes.size();
    ASSERT_EQ(0, scene.Parse(&p, &left, 2));
    // Parse reads only the texture's name. The test supplies the picture itself, so no resource
    // cache is needed.
    scene.textures[0]->picture = &picture;
    pyxDirectDevice* dev = nullptr;
    // The device pointer is available only between the begin and end of direct access, and the
    // scene's buffers must be created there.
    ASSERT_TRUE(g_engine->Gfx_BeginDirectAccess(&dev, nullptr));
    ASSERT_EQ(0, scene.CreateTextures(dev));
    g_engine->Gfx_EndDirectAccess();

    ASSERT_TRUE(g_engine->Gfx_BeginScene());
    g_engine->Gfx_Clear(0xFF000000);
    scene.Render(0, 1.0, 200, 300, 0, false, 1.0);   // 180..220 x 280..320
    scene.Render(1, 1.0, 200, 500, 0, false, 1.0);   // frame 1: moved right, half alpha
    scene.Render(0, 1.0, 600, 300, 0, true, 2.0);    // 560..640 x 260..340
    // A quad through the batch afterwards still draws normally.
    pyxQuad q{};
    // This quad has no texture. It comes out plain white only if the scene drawing left the
    // batch's render state intact.
    const float qx[4] = {900, 950, 950, 900}, qy[4] = {100, 100, 150, 150};
    for (int i = 0; i < 4; ++i)
        q.v[i] = {qx[i], qy[i], 0.5f, 0xFFFFFFFF, 0, 0};
    q.blend = PYX_BLEND_DEFAULT;
    g_engine->Gfx_RenderQuad(&q);
    g_engine->Gfx_EndScene();

    // Points 2 pixels inside the square's edges must be red, points 4 pixels outside black. Frame
    // 1 is centred at 200 + 100 = 300 with half of 0xFF2000, which is 0x801000, and its unshifted
    // place at 200 stays black.
    struct Probe {
        int x, y;
        uint32_t colour;
    } probes[] = {
        {200, 300, 0xFFFF2000}, {182, 282, 0xFFFF2000}, {218, 318, 0xFFFF2000},
        {176, 300, 0xFF000000}, {200, 324, 0xFF000000},
        {300, 500, 0xFF801000}, {200, 500, 0xFF000000},
        {565, 265, 0xFFFF2000}, {635, 335, 0xFFFF2000}, {550, 300, 0xFF000000},
        {925, 125, 0xFFFFFFFF},
    };
    for (const Probe& pr : probes)
        EXPECT_TRUE(Near(ReadBack(pr.x, pr.y), pr.colour)) << pr.x << "," << pr.y;

    // The picture is a local of this test and not the scene's to give back, so the pointer is
    // cleared before the scene lets go of its objects.
    scene.textures[0]->picture = nullptr;
    scene.ReleaseDeviceObjects();
    g_engine->Texture_Free(red);
}

TEST_F(SceneGL, LightningBoltLightsItsPath)
{
    pyxTexture white = Solid(0xFFFFFFFF);
    CSprite brush(white);
    CLightningFX fx;
    CLightningFXParams& p = fx.params;
    p.brushPointStep = 1;
    p.stepPerLength = 10;
    p.baseAlpha = 1;
    p.thickness = 6;
    p.colour = 0xFF0000;   // stamps overlap and add up: a channel at 0 stays 0
    p.initialBranchCount = 1;
    p.bigHarmonicWavelengthMultiplier = 1;
    p.thicknessFadePoint1 = 1;
    p.alphaFadePoint1 = 1;
    p.brush = &brush;
    p.valid = true;
    // A fixed seed gives the same bolt in each run, so the probed pixels are repeatable.
    g_engine->Random_Seed(5);
    fx.Start(300, 400, 700, 400, 0);
    fx.Update(0.5);

    ASSERT_TRUE(g_engine->Gfx_BeginScene());
    g_engine->Gfx_Clear(0xFF000000);
    fx.Render(1.0);
    g_engine->Gfx_EndScene();

    // The points lie on the straight line from 300 to 700, two of them 10 pixels from its ends.
    for (int x : {310, 450, 500, 690})
        EXPECT_TRUE(Near(ReadBack(x, 400), 0xFFFF0000)) << x;
    // A bolt of thickness 6 around y = 400 must not reach 10 pixels up or down. The probe below
    // checks 50 pixels before the start.
    for (int y : {390, 410})
        EXPECT_TRUE(Near(ReadBack(500, y), 0xFF000000)) << y;
    EXPECT_TRUE(Near(ReadBack(250, 400), 0xFF000000));
    g_engine->Texture_Free(white);
}
