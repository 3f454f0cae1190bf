// The engine's system core: instance handling, states, random numbers, the main loop's timing.
#include "engine/PYX_Impl.h"
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

struct EngineRef {
    PYX_Impl* pyx;
    EngineRef() : pyx(static_cast<PYX_Impl*>(pyxCreate(PYX_VERSION))) {}
    ~EngineRef() { pyx->Release(); }
};

TEST(EngineInstance, VersionCheckAndReferenceCount) {
    EXPECT_EQ(pyxCreate(0x17F), nullptr);
    PYX* a = pyxCreate(PYX_VERSION);
    PYX* b = pyxCreate(PYX_VERSION);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(g_PyxRefCount, 2);
    b->Release();
    EXPECT_EQ(g_pPyxImpl, a);   // still alive after one of two releases
    a->Release();
    EXPECT_EQ(g_pPyxImpl, nullptr);
    EXPECT_EQ(g_PyxRefCount, 0);
}

TEST(EngineStates, Defaults) {
    EngineRef e;
    PYX* p = e.pyx;
    EXPECT_FALSE(p->System_GetStateBool(PYX_WINDOWED));
    EXPECT_FALSE(p->System_GetStateBool(PYX_ZBUFFER));
    EXPECT_TRUE(p->System_GetStateBool(PYX_TEXTUREFILTER));
    EXPECT_TRUE(p->System_GetStateBool(PYX_USESOUND));
    EXPECT_FALSE(p->System_GetStateBool(PYX_DONTSUSPEND));
    EXPECT_TRUE(p->System_GetStateBool(PYX_HIDEMOUSE));
    EXPECT_TRUE(p->System_GetStateBool(PYX_SHOWSPLASH));
    EXPECT_FALSE(p->System_GetStateBool(PYX_WIDESCREEN));
    EXPECT_TRUE(p->System_GetStateBool(PYX_ZENABLE));
    EXPECT_EQ(p->System_GetStateInt(PYX_SCREENWIDTH), 800);
    EXPECT_EQ(p->System_GetStateInt(PYX_SCREENHEIGHT), 600);
    EXPECT_EQ(p->System_GetStateInt(PYX_SCREENBPP), 32);
    EXPECT_EQ(p->System_GetStateInt(PYX_SAMPLERATE), 44100);
    EXPECT_EQ(p->System_GetStateInt(PYX_FXVOLUME), 100);
    EXPECT_EQ(p->System_GetStateInt(PYX_FPS), 0);
    EXPECT_EQ(p->System_GetStateInt(PYX_POWERSTATUS), -2);
    EXPECT_STREQ(p->System_GetStateString(PYX_TITLE), "PYX");
    EXPECT_EQ(p->System_GetStateString(PYX_INIFILE), nullptr);
    EXPECT_EQ(p->System_GetStateString(PYX_LOGFILE), nullptr);
    EXPECT_EQ(p->System_GetStateFunc(PYX_FRAMEFUNC), nullptr);
    // Selectors outside the table read as false / 0 / null.
    EXPECT_FALSE(p->System_GetStateBool(static_cast<pyxBoolState>(55)));
    EXPECT_EQ(p->System_GetStateInt(static_cast<pyxIntState>(99)), 0);
    EXPECT_STREQ(p->System_GetErrorMessage(), "");
}

TEST(EngineStates, FixedFrameTimeFollowsFps) {
    EngineRef e;
    e.pyx->System_SetStateInt(PYX_FPS, 50);
    EXPECT_EQ(e.pyx->nFixedDelta, 20u);
    e.pyx->System_SetStateInt(PYX_FPS, 30);
    EXPECT_EQ(e.pyx->nFixedDelta, 33u);   // truncated
    e.pyx->System_SetStateInt(PYX_FPS, PYX_FPS_VSYNC);
    EXPECT_EQ(e.pyx->nFixedDelta, 0u);
    EXPECT_EQ(e.pyx->System_GetStateInt(PYX_FPS), -1);
}

TEST(EngineStart, FailsWithoutWindowOrFrameFunction) {
    EngineRef e;
    EXPECT_FALSE(e.pyx->System_Start());
    EXPECT_STREQ(e.pyx->System_GetErrorMessage(), "System_Start: System_Initiate wasn't called");
    // Shutting down an engine that never started is harmless, twice.
    e.pyx->System_Shutdown();
    e.pyx->System_Shutdown();
}

struct RandomCase {
    int seed, min, max, expected;
};

TEST(EngineRandom, IntSequenceForFixedSeeds) {
    EngineRef e;
    // Expected values from the generator's definition (LCG 214013 / 2531011, r = (s >> 15) ^ s).
    const RandomCase cases[] = {
        {1, 0, 99, 79},
        {12345, 1, 6, 5},
        {777, 9, 2, 9},                          // swapped bounds
        {42, 5, 5, 5},                           // equal bounds
        {99, -10, 10, -4},
        {3, 0, 0x7FFFFFFF, 3173082},
        {1, INT32_MIN, INT32_MAX, -2144738669},  // the full range: no modulo by zero
    };
    for (const RandomCase& c : cases) {
        e.pyx->Random_Seed(c.seed);
        EXPECT_EQ(e.pyx->Random_Int(c.min, c.max), c.expected) << "seed " << c.seed;
    }
    // Equal bounds still advance the seed.
    e.pyx->Random_Seed(42);
    e.pyx->Random_Int(5, 5);
    int after = e.pyx->Random_Int(0, 1000000);
    e.pyx->Random_Seed(42);
    EXPECT_EQ(e.pyx->Random_Int(5, 5), 5);
    EXPECT_EQ(e.pyx->Random_Int(0, 1000000), after);
}

TEST(EngineRandom, FloatForFixedSeedsAndBounds) {
    EngineRef e;
    e.pyx->Random_Seed(1);
    EXPECT_FLOAT_EQ(e.pyx->Random_Float(0, 1), 0.0006256198976188898f);
    e.pyx->Random_Seed(5);
    EXPECT_FLOAT_EQ(e.pyx->Random_Float(1, 0), 0.0008239871822297573f);
    e.pyx->Random_Seed(1000);
    EXPECT_FLOAT_EQ(e.pyx->Random_Float(-3.5f, 3.5f), -3.1470894813537598f);
    e.pyx->Random_Seed(7);
    for (int i = 0; i < 2000; ++i) {
        float v = e.pyx->Random_Float(1, 0);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(EngineRandom, ConcurrentDrawsLoseNoUpdate) {
    EngineRef e;
    const int n = 200000;
    e.pyx->Random_Seed(2024);
    auto draw = [&] {
        for (int i = 0; i < n; ++i) e.pyx->Random_Int(0, 10);
    };
    std::thread a(draw), b(draw);
    a.join();
    b.join();
    uint32_t s = 2024;
    for (int i = 0; i < 2 * n + 1; ++i) s = s * 214013u + 2531011u;
    uint32_t r = (s >> 15) ^ s;
    EXPECT_EQ((uint32_t)e.pyx->Random_Int(0, 0x7FFFFFFE), r % 0x7FFFFFFFu);
}

TEST(EngineVector, AngleAndInvSqrt) {
    EXPECT_NEAR(InvSqrt(4.0f), 0.5f, 0.002f);
    pyxVector a(3, 0), b(6, 0), c(0, 2), d(-1, 0);
    float same = a.Angle(&b);
    EXPECT_FALSE(std::isnan(same));   // parallel vectors: the dot product may exceed 1 before clamping
    EXPECT_NEAR(same, 0.0f, 0.1f);   // one Newton step: coarse, but finite
    EXPECT_NEAR(a.Angle(&c), M_PI / 2, 0.01f);
    EXPECT_FALSE(std::isnan(a.Angle(&d)));
    EXPECT_NEAR(a.Angle(&d), M_PI, 0.1f);
    EXPECT_FLOAT_EQ(c.Angle(), atan2f(2, 0));
}

// A clock the test moves by hand.
struct ScriptedClock : PyxClock {
    uint32_t now = 1000;
    std::vector<uint32_t> sleeps;
    uint32_t Milliseconds() override { return now; }
    void Sleep(uint32_t ms) override { sleeps.push_back(ms); }
};

int g_frames = 0;
bool CountFrame() {
    ++g_frames;
    return false;
}

struct LoopFixture : ::testing::Test {
    EngineRef e;
    ScriptedClock clk;
    void SetUp() override {
        e.pyx->clock = &clk;
        e.pyx->procFrameFunc = CountFrame;
        e.pyx->bActive = true;
        e.pyx->t0 = e.pyx->t0fps = clk.now;
        g_frames = 0;
    }
    bool Turn() {
        bool ran = false;
        EXPECT_TRUE(e.pyx->_LoopTurn(&ran));
        return ran;
    }
};

TEST_F(LoopFixture, LongPauseCountsAsOneHundredth) {
    clk.now += 16;
    ASSERT_TRUE(Turn());
    EXPECT_FLOAT_EQ(e.pyx->Timer_GetDelta(), 0.016f);
    clk.now += 1000;   // a one-second stall
    ASSERT_TRUE(Turn());
    EXPECT_FLOAT_EQ(e.pyx->Timer_GetDelta(), 0.01f);
    EXPECT_NEAR(e.pyx->Timer_GetTime(), 0.026f, 1e-6);
    EXPECT_EQ(g_frames, 2);
}

TEST_F(LoopFixture, PacingWithFixedFrameTime) {
    e.pyx->System_SetStateInt(PYX_FPS, 50);   // 20 ms per frame
    clk.now += 16;                              // 4 ms to go: sleeps all but the last one
    EXPECT_FALSE(Turn());
    EXPECT_EQ(clk.sleeps, std::vector<uint32_t>{3});
    clk.now += 3;                               // 19 ms: only the last millisecond is spun
    EXPECT_FALSE(Turn());
    EXPECT_EQ(clk.sleeps.size(), 1u);
    clk.now += 1;                               // 20 ms: the frame runs
    EXPECT_TRUE(Turn());
    EXPECT_FLOAT_EQ(e.pyx->Timer_GetDelta(), 0.02f);
    clk.now += 500;                             // a stall with a fixed frame time counts as one frame
    EXPECT_TRUE(Turn());
    EXPECT_FLOAT_EQ(e.pyx->Timer_GetDelta(), 0.02f);
}

// A swap that returns at once (no display to wait for) must not leave the loop running flat out:
// the engine notices the pace and keeps 60 frames a second instead, by sleeping.
TEST_F(LoopFixture, VsyncWithANonBlockingSwapFallsBackToTheCap) {
    e.pyx->nFPS = PYX_FPS_VSYNC;
    e.pyx->nFixedDelta = 0;
    e.pyx->bVsyncCap = false;    // the driver took the swap interval
    e.pyx->nDisplayRefresh = 60;
    int frames = 0;
    while (!e.pyx->bVsyncCap && frames < 100) {
        clk.now += 2;            // each frame, swap included, takes 2 ms
        if (Turn()) ++frames;
    }
    ASSERT_TRUE(e.pyx->bVsyncCap);
    EXPECT_LE(frames, 40);       // found out within the probe, not after seconds of spinning
    EXPECT_TRUE(clk.sleeps.empty());

    // From now on a frame starts only every 17, 17, 16 ms, and the loop sleeps for the wait.
    const uint32_t start = clk.now;
    int capped = 0;
    while (clk.now - start < 1000) {
        clk.now += 1;
        if (Turn()) ++capped;
        // The loop only returns to the clock after a sleep or after at most 1 ms.
        if (!clk.sleeps.empty()) {
            clk.now += clk.sleeps.back();
            clk.sleeps.clear();
        }
    }
    EXPECT_GE(capped, 58);
    EXPECT_LE(capped, 61);
}

TEST_F(LoopFixture, VsyncCapsWhenTheSwapIntervalIsRefused) {
    // No device in this fixture: the swap interval cannot be set, so the cap holds at once.
    e.pyx->bInitiated = true;    // a running engine rebuilds the swap settings
    e.pyx->System_SetStateInt(PYX_FPS, PYX_FPS_VSYNC);
    EXPECT_TRUE(e.pyx->bVsyncCap);
    EXPECT_EQ(e.pyx->nFixedDelta, 0u);
    clk.now += 5;
    EXPECT_FALSE(Turn());
    ASSERT_EQ(clk.sleeps.size(), 1u);
    EXPECT_EQ(clk.sleeps[0], 11u);    // 17 - 5, less the last millisecond
    // Any other rate drops the cap.
    e.pyx->System_SetStateInt(PYX_FPS, 30);
    EXPECT_FALSE(e.pyx->bVsyncCap);
    e.pyx->bInitiated = false;
}

// A swap that does wait for the display keeps its own pace: no cap, no sleeping in the loop.
TEST_F(LoopFixture, VsyncKeepsABlockingSwap) {
    e.pyx->nFPS = PYX_FPS_VSYNC;
    e.pyx->nFixedDelta = 0;
    e.pyx->bVsyncCap = false;
    e.pyx->nDisplayRefresh = 60;
    for (int i = 0; i < 200; ++i) {
        clk.now += i % 3 == 2 ? 16 : 17;
        EXPECT_TRUE(Turn());
    }
    EXPECT_FALSE(e.pyx->bVsyncCap);
    EXPECT_TRUE(clk.sleeps.empty());
}

TEST_F(LoopFixture, InactiveWindowSuspendsUnlessAsked) {
    e.pyx->bActive = false;
    clk.now += 16;
    EXPECT_FALSE(Turn());
    EXPECT_EQ(clk.sleeps, std::vector<uint32_t>{1});
    e.pyx->System_SetStateBool(PYX_DONTSUSPEND, true);
    EXPECT_TRUE(Turn());
    EXPECT_EQ(g_frames, 1);
}

TEST_F(LoopFixture, FpsCountedOncePerSecond) {
    for (int i = 0; i < 60; ++i) {
        clk.now += 17;
        Turn();
    }
    EXPECT_EQ(e.pyx->Timer_GetFPS(), 58);   // 58 frames counted before the second boundary
}

bool EndLoop() { return true; }

TEST_F(LoopFixture, FrameFunctionTrueEndsTheLoop) {
    e.pyx->procFrameFunc = EndLoop;
    clk.now += 5;
    bool ran = false;
    EXPECT_FALSE(e.pyx->_LoopTurn(&ran));
    EXPECT_TRUE(ran);
}

}  // namespace

namespace {
bool s_allowExit = false;
int s_exitAsked = 0;
bool AskExit() {
    ++s_exitAsked;
    return s_allowExit;
}

int s_gained = 0, s_lost = 0;
bool Gained() { ++s_gained; return false; }
bool Lost() { ++s_lost; return false; }

// The callbacks count into these: every test starts them from nothing, whatever ran before.
struct EngineWindow : ::testing::Test {
    EngineRef e;
    void SetUp() override {
        s_allowExit = false;
        s_exitAsked = 0;
        s_gained = s_lost = 0;
    }
};

TEST_F(EngineWindow, CloseRequestAsksTheExitCallback) {
    plat::Event close;
    close.type = plat::EV_CLOSE_REQUEST;
    e.pyx->bActive = true;
    e.pyx->procExitFunc = AskExit;
    s_allowExit = false;
    e.pyx->_HandleEvent(close);
    EXPECT_EQ(s_exitAsked, 1);
    EXPECT_FALSE(e.pyx->bQuit);
    EXPECT_TRUE(e.pyx->bActive);
    s_allowExit = true;
    e.pyx->_HandleEvent(close);
    EXPECT_TRUE(e.pyx->bQuit);
    EXPECT_FALSE(e.pyx->bActive);
    // Without an exit callback the window simply closes.
    e.pyx->bQuit = false;
    e.pyx->procExitFunc = nullptr;
    e.pyx->_HandleEvent(close);
    EXPECT_TRUE(e.pyx->bQuit);
}

// A quit request from outside (SIGTERM, the session ending) is a close request like any other.
TEST_F(EngineWindow, QuitEventAsksTheExitCallback) {
    plat::Event quit;
    quit.type = plat::EV_QUIT;
    e.pyx->bActive = true;
    e.pyx->procExitFunc = AskExit;
    e.pyx->_HandleEvent(quit);
    EXPECT_EQ(s_exitAsked, 1);
    EXPECT_FALSE(e.pyx->bQuit);
    s_allowExit = true;
    e.pyx->_HandleEvent(quit);
    EXPECT_EQ(s_exitAsked, 2);
    EXPECT_TRUE(e.pyx->bQuit);
}

TEST_F(EngineWindow, FocusChangesCallTheCallbacksOnce) {
    e.pyx->procFocusGainFunc = Gained;
    e.pyx->procFocusLostFunc = Lost;
    e.pyx->bActive = true;
    plat::Event ev;
    ev.type = plat::EV_FOCUS_LOST;
    e.pyx->_HandleEvent(ev);
    ev.type = plat::EV_MINIMIZED;
    e.pyx->_HandleEvent(ev);   // already inactive: no second call
    ev.type = plat::EV_FOCUS_GAINED;
    e.pyx->_HandleEvent(ev);
    EXPECT_EQ(s_lost, 1);
    EXPECT_EQ(s_gained, 1);
    EXPECT_TRUE(e.pyx->bActive);
}
}  // namespace
