// The splash's fade, its embedded picture, and the engine sound path with its library absent.
#include "engine/PYX_Impl.h"
#include "engine/PyxMisc.h"

#include <gtest/gtest.h>

#include <cstring>

// The alpha climbs from 0 to 255 over the first quarter second, holds until 1.0 and falls again
// over the next quarter. Halfway along a ramp 0.125 / 0.25 * 255 gives 127.5, which truncates to
// 127.
TEST(Splash, AlphaOverTheSplashsTime) {
    struct Case {
        float t;
        int alpha;
    };
    const Case cases[] = {
        {0.0f, 0}, {0.125f, 127}, {0.25f, 255}, {0.5f, 255}, {0.999f, 255}, {1.0f, 255}, {1.125f, 127},
    };
    for (const Case& c : cases) {
        int a = -1;
        ASSERT_TRUE(SplashAlpha(c.t, &a)) << c.t;
        EXPECT_EQ(a, c.alpha) << c.t;
    }
    int a = -1;
    // The end is exclusive: at exactly 1.25 s the call already reports that the splash is over.
    EXPECT_FALSE(SplashAlpha(1.25f, &a));
    EXPECT_FALSE(SplashAlpha(3.0f, &a));
}

TEST(Splash, EmbeddedPictureIsA128SquarePng) {
    // The 8-byte signature and the whole IHDR chunk (4 + 4 + 13 + 4) make 33 bytes, so the fixed
    // offsets read below stay inside the array.
    ASSERT_GT(kSplashPngSize, 33u);
    EXPECT_EQ(memcmp(kSplashPng, "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_EQ(memcmp(kSplashPng + 12, "IHDR", 4), 0);
    // PNG stores its sizes high byte first. The first byte is widened to uint32_t so that a shift
    // by 24 cannot run into the sign bit of an int.
    auto be32 = [](const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; };
    EXPECT_EQ(be32(kSplashPng + 16), 128u);
    EXPECT_EQ(be32(kSplashPng + 20), 128u);
    EXPECT_EQ(memcmp(kSplashPng + kSplashPngSize - 8, "IEND", 4), 0);
}

// Without the library the handle's value makes no difference: loads and plays give 0, numeric
// queries give -1, and Music_GetPos leaves its outputs as they were.
TEST(EngineSound, LibraryNotLoadedResults) {
    PYX* pyx = pyxCreate(PYX_VERSION);
    ASSERT_NE(pyx, nullptr);
    for (uint32_t h : {0u, 1u, 12345u}) {
        EXPECT_EQ(pyx->Effect_Load("sound\\a.ogg"), 0u);
        EXPECT_EQ(pyx->Effect_Play(h), 0u);
        EXPECT_EQ(pyx->Effect_PlayEx(h, 50, 10, 1.5f, true), 0u);
        EXPECT_EQ(pyx->Music_Load("m.xm"), 0u);
        EXPECT_EQ(pyx->Music_Play(h, true), 0u);
        EXPECT_EQ(pyx->Music_GetAmplification(h), -1);
        EXPECT_EQ(pyx->Music_GetLength(h), -1);
        EXPECT_EQ(pyx->Music_GetInstrVolume(h, 2), -1);
        EXPECT_EQ(pyx->Music_GetChannelVolume(h, 2), -1);
        int order = 7, row = 8;
        EXPECT_FALSE(pyx->Music_GetPos(h, &order, &row));
        EXPECT_EQ(order, 7);
        EXPECT_EQ(row, 8);
        EXPECT_EQ(pyx->Stream_Load("s.ogg"), 0u);
        EXPECT_EQ(pyx->Stream_Play(h, false), 0u);
        EXPECT_FALSE(pyx->Channel_IsPlaying(h));
        EXPECT_FALSE(pyx->Channel_IsSliding(h));
        EXPECT_EQ(pyx->Channel_GetLength(h), -1.0f);
        EXPECT_EQ(pyx->Channel_GetPos(h), -1.0f);
    }
    pyx->Release();
}

// With sound switched off _SoundInit succeeds without needing the library; only the second call,
// with it on, has to fail and leave a message.
TEST(EngineSound, StartWithEngineSoundOnFailsWithTheLibraryError) {
    PYX_Impl* pyx = static_cast<PYX_Impl*>(pyxCreate(PYX_VERSION));
    ASSERT_NE(pyx, nullptr);
    pyx->bUseSound = false;
    EXPECT_TRUE(pyx->_SoundInit());
    pyx->bUseSound = true;
    EXPECT_FALSE(pyx->_SoundInit());
    EXPECT_STREQ(pyx->System_GetErrorMessage(), "Can't load SNDEXT.DLL");
    pyx->Release();
}
