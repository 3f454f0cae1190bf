// The splash runs its nested loop inside System_Initiate and gives the game's callbacks back.
#include "engine/PYX_Impl.h"
#include "engine/PyxMisc.h"

#include <gtest/gtest.h>

namespace {
bool GameFrame() { return true; }
bool GameRender() { return false; }
}  // namespace

TEST(SplashGL, RunsToTheEndAndRestoresTheCallbacks) {
    PYX_Impl* pyx = static_cast<PYX_Impl*>(pyxCreate(PYX_VERSION));
    ASSERT_NE(pyx, nullptr);
    pyx->System_SetStateBool(PYX_WINDOWED, true);
    pyx->System_SetStateBool(PYX_USESOUND, false);
    pyx->System_SetStateBool(PYX_SHOWSPLASH, true);
    pyx->System_SetStateInt(PYX_SCREENWIDTH, 640);
    pyx->System_SetStateInt(PYX_SCREENHEIGHT, 480);
    pyx->System_SetStateFunc(PYX_FRAMEFUNC, GameFrame);
    pyx->System_SetStateFunc(PYX_RENDERFUNC, GameRender);
    ASSERT_TRUE(pyx->System_Initiate()) << pyx->System_GetErrorMessage();
    EXPECT_GE(pyx->misc->splashClock, 1.25f);          // the splash ran its whole time
    EXPECT_NE(pyx->misc->splashQuad.tex, 0u);           // the embedded picture decoded
    EXPECT_EQ(pyx->misc->splashTex, 0u);                // and was freed afterwards
    EXPECT_EQ(pyx->misc->splashQuad.v[0].x, 320.0f - 64.0f);
    EXPECT_EQ(pyx->misc->splashQuad.v[2].y, 240.0f + 64.0f);
    EXPECT_EQ(pyx->System_GetStateFunc(PYX_FRAMEFUNC), &GameFrame);
    EXPECT_EQ(pyx->System_GetStateFunc(PYX_RENDERFUNC), &GameRender);
    pyx->System_Shutdown();
    pyx->Release();
}
