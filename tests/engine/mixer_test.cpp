/*
 * Checks the mixer's arithmetic by filling 16-bit buffers with known samples, pulling frames by
 * hand through Mix and comparing them with values worked out in the test. Samples go in through
 * Lock and Unlock, and the cursor is read back in bytes, so a stereo frame counts four. Mixing by
 * hand keeps the results exact; only the last test opens the audio device and lets its thread do
 * the pulling. The mixers are local to their tests, but the audio focus is set by a free function
 * and outlives them, so a test that takes it away must give it back.
 */
#include "engine/platform/Mixer.h"

#include <gtest/gtest.h>
#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The test for __has_feature is nested because a compiler without it could not parse the call,
// even behind a defined() in the same condition.
#define BM_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BM_SANITIZED_HEAP 1
#endif
#if BM_SANITIZED_HEAP
extern "C" size_t __sanitizer_get_current_allocated_bytes();   // the sanitizer's runtime
#endif

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using plat::Mixer;
using plat::MixerBuffer;

namespace {

// A buffer filled with the given interleaved samples.
MixerBuffer* MakeBuffer(Mixer& mixer, int channels, int rate, const std::vector<int16_t>& samples) {
    // The size is in bytes: two for a sample, whatever the number of channels.
    MixerBuffer* b = mixer.CreateBuffer(channels, rate, (uint32_t)(samples.size() * 2));
    if (!b) return nullptr;
    void* p1 = nullptr;
    uint32_t n1 = 0;
    // A lock of the whole buffer starts at 0 and cannot wrap, so no second part is asked for. n1
    // comes back as the buffer's full length, which is also the length of the samples.
    if (!b->Lock(0, 0, &p1, &n1, nullptr, nullptr, true)) return nullptr;
    std::memcpy(p1, samples.data(), n1);
    b->Unlock();
    return b;
}

// Neighbouring samples differ, so output shifted by a sample shows up. The ramps used here stay
// within 16 bits; the longest ends at -10000 + 399 * 73 = 19127.
std::vector<int16_t> Ramp(size_t n, int start, int step) {
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = (int16_t)(start + (int)i * step);
    return v;
}

std::vector<int16_t> MixFrames(Mixer& mixer, int frames) {
    // Filled with a value that is not silence, so samples Mix fails to write cannot pass for
    // zeros.
    std::vector<int16_t> out((size_t)frames * 2, 12345);
    mixer.Mix(out.data(), frames);
    return out;
}

uint32_t Position(MixerBuffer* b) {
    // Starts at a value no small buffer can report, so an unwritten result is not mistaken for
    // position 0.
    uint32_t p = 0xFFFFFFFF;
    EXPECT_TRUE(b->GetPosition(&p));
    return p;
}

}  // namespace

TEST(MixerTest, GainFollowsHundredthsOfADecibel) {
    // The gain is 10^(mb / 2000): -600 is -6 dB, 10^-0.3 = 0.501187.
    struct { int mb; float gain; } cases[] = {
        {0, 1.0f}, {-2000, 0.1f}, {-6000, 0.001f}, {-1000, 0.316228f}, {-600, 0.501187f}, {-10000, 0.0f},
    };
    for (auto& c : cases) EXPECT_NEAR(Mixer::GainOf(c.mb), c.gain, 1e-5) << c.mb;
}

TEST(MixerTest, RefusesBuffersItCannotPlay) {
    Mixer mixer;
    // A buffer needs one or two channels, a rate above zero and a whole, non-zero number of
    // frames. Three bytes of stereo are refused because a frame takes four.
    struct { int channels, rate; uint32_t bytes; bool ok; } cases[] = {
        {1, 22050, 2, true},   {2, 44100, 4, true},  {2, 8000, 100, true},
        {0, 44100, 100, false}, {3, 44100, 120, false}, {2, 0, 100, false},
        {1, 44100, 0, false},  {2, 44100, 3, false},
    };
    for (auto& c : cases) {
        MixerBuffer* b = mixer.CreateBuffer(c.channels, c.rate, c.bytes);
        EXPECT_EQ(b != nullptr, c.ok) << c.channels << " ch, " << c.rate << " Hz, " << c.bytes << " bytes";
        // For the refused cases b is null, so ReleaseBuffer has to accept null.
        mixer.ReleaseBuffer(b);
    }
}

TEST(MixerTest, StereoAtOutputRateIsScaledByItsVolumeAndSummed) {
    Mixer mixer;
    std::vector<int16_t> a = Ramp(400, -10000, 73);   // 200 frames
    std::vector<int16_t> b(400, 30000);
    MixerBuffer* ba = MakeBuffer(mixer, 2, 44100, a);
    MixerBuffer* bb = MakeBuffer(mixer, 2, 44100, b);
    ASSERT_TRUE(ba && bb);
    ASSERT_TRUE(ba->SetVolume(-2000));
    ba->Play(false);

    std::vector<int16_t> out = MixFrames(mixer, 100);
    // The expected value is rounded to nearest, not cut off: a[1] is -9927, scaled to -992.7 and
    // expected as -993.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], (int16_t)std::nearbyint(a[i] * Mixer::GainOf(-2000))) << i;
    EXPECT_EQ(Position(ba), 100u * 4);
    EXPECT_EQ(Position(bb), 0u);   // not playing: its cursor stays

    // A second buffer at full volume adds in; the sum is clipped to 16 bits.
    ba->SetVolume(0);
    bb->Play(false);
    out = MixFrames(mixer, 50);
    // The first buffer goes on at sample 200, the second starts at its beginning. Even the
    // smallest sum, 4600 + 30000 = 34600, is over the limit, so the whole stretch comes out as
    // 32767.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], std::min(32767, a[200 + i] + 30000)) << i;
}

TEST(MixerTest, MonoPlaysOnBothChannels) {
    Mixer mixer;
    std::vector<int16_t> m = Ramp(64, -3000, 97);
    MixerBuffer* b = MakeBuffer(mixer, 1, 44100, m);
    ASSERT_TRUE(b);
    b->Play(false);
    std::vector<int16_t> out = MixFrames(mixer, 64);
    for (size_t i = 0; i < 64; ++i) {
        ASSERT_EQ(out[i * 2], m[i]) << i;
        ASSERT_EQ(out[i * 2 + 1], m[i]) << i;
    }
    EXPECT_EQ(Position(b), 0u);   // played to its end: stopped, cursor back at the start
}

TEST(MixerTest, HalfRateBufferIsInterpolatedAndAdvancesAtItsOwnRate) {
    Mixer mixer;
    std::vector<int16_t> m = {0, 1000, 3000, 3000, -2000, 0, 0, 0};
    MixerBuffer* b = MakeBuffer(mixer, 1, 22050, m);
    ASSERT_TRUE(b);
    b->Play(false);
    std::vector<int16_t> out = MixFrames(mixer, 8);
    // At half the output rate the cursor moves half a source frame per output frame. Odd outputs
    // are midpoints: (1000 + 3000) / 2 = 2000, and the last is (3000 - 2000) / 2 = 500.
    const int16_t expect[] = {0, 500, 1000, 2000, 3000, 3000, 3000, 500};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i * 2], expect[i]) << i;
    EXPECT_EQ(Position(b), 4u * 2);   // four source frames of 2 bytes
    EXPECT_TRUE(b->IsPlaying());
}

TEST(MixerTest, OnceStopsAtTheEndAndLoopWraps) {
    Mixer mixer;
    std::vector<int16_t> s = Ramp(200, 100, 50);   // 100 stereo frames
    MixerBuffer* once = MakeBuffer(mixer, 2, 44100, s);
    ASSERT_TRUE(once);
    once->Play(false);
    std::vector<int16_t> out = MixFrames(mixer, 150);
    for (size_t i = 0; i < 200; ++i) ASSERT_EQ(out[i], s[i]) << i;
    for (size_t i = 200; i < 300; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_EQ(Position(once), 0u);
    mixer.ReleaseBuffer(once);

    MixerBuffer* loop = MakeBuffer(mixer, 2, 44100, s);
    ASSERT_TRUE(loop);
    loop->Play(true);
    out = MixFrames(mixer, 250);
    // 250 frames are two and a half passes over the 100, so the wrap happens twice inside a single
    // Mix call and leaves the cursor at frame 50.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], s[i % 200]) << i;
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_TRUE(loop->IsLooping());
    EXPECT_EQ(Position(loop), 50u * 4);

    // Stop keeps the cursor; Play goes on from it.
    loop->Stop();
    out = MixFrames(mixer, 10);
    for (int16_t v : out) ASSERT_EQ(v, 0);
    EXPECT_EQ(Position(loop), 50u * 4);
    loop->Play(true);
    out = MixFrames(mixer, 1);
    // Byte 200 is sample 100, the left sample of frame 50; a restart from the beginning would give
    // s[0].
    EXPECT_EQ(out[0], s[100]);
}

TEST(MixerTest, VolumeOutsideTheRangeIsRefusedAndTheOldOneKept) {
    Mixer mixer;
    MixerBuffer* b = mixer.CreateBuffer(2, 44100, 400);
    ASSERT_TRUE(b);
    // The cases run in order on one buffer, so the refused calls must leave the -1266 set by the
    // first. Both ends, 0 and -10000, belong to the range.
    struct { int mb; bool ok; int after; } cases[] = {
        {-1266, true, -1266}, {1, false, -1266}, {-10001, false, -1266}, {0, true, 0}, {-10000, true, -10000},
    };
    for (auto& c : cases) {
        EXPECT_EQ(b->SetVolume(c.mb), c.ok) << c.mb;
        EXPECT_EQ(b->GetVolume(), c.after) << c.mb;
    }
}

TEST(MixerTest, LockHandsOutTheRegionSplitWhereItWrapsAndUnlockWritesIt) {
    Mixer mixer;
    MixerBuffer* b = MakeBuffer(mixer, 2, 44100, std::vector<int16_t>(50, 7));   // 100 bytes
    ASSERT_TRUE(b);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // 80 + 40 runs past the end at 100: the first part is bytes 80 to 99, the second bytes 0 to
    // 19.
    ASSERT_TRUE(b->Lock(80, 40, &p1, &n1, &p2, &n2));
    EXPECT_EQ(n1, 20u);
    EXPECT_EQ(n2, 20u);
    ASSERT_TRUE(p2);
    EXPECT_EQ(static_cast<int16_t*>(p1)[0], 7);   // the old contents come with the lock
    // One lock at a time.
    void* q = nullptr;
    uint32_t qn = 0;
    EXPECT_FALSE(b->Lock(0, 4, &q, &qn, nullptr, nullptr));
    // Two different patterns show which part was written to which end of the buffer.
    std::memset(p1, 0x11, n1);
    std::memset(p2, 0x22, n2);
    ASSERT_TRUE(b->Unlock());
    EXPECT_FALSE(b->Unlock());

    ASSERT_TRUE(b->Lock(0, 0, &p1, &n1, &p2, &n2, true));
    ASSERT_EQ(n1, 100u);
    EXPECT_EQ(n2, 0u);
    const uint8_t* d = static_cast<const uint8_t*>(p1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(d[i], 0x22) << i;
    EXPECT_EQ(d[20], 7);
    for (int i = 80; i < 100; ++i) EXPECT_EQ(d[i], 0x11) << i;
    // The lock must be given up here, or the refusals below would prove only that a second lock is
    // turned down.
    b->Unlock();

    // In turn: longer than the buffer, starting at its end, empty without the whole-buffer flag,
    // and wrapping with nowhere to return the second part.
    struct { uint32_t offset, bytes; bool withSecond; } refused[] = {
        {0, 101, true}, {100, 4, true}, {0, 0, true}, {90, 20, false},
    };
    for (auto& r : refused)
        EXPECT_FALSE(b->Lock(r.offset, r.bytes, &p1, &n1, r.withSecond ? &p2 : nullptr, r.withSecond ? &n2 : nullptr))
            << r.offset << "+" << r.bytes;
    EXPECT_FALSE(b->SetPosition(101));
    EXPECT_TRUE(b->SetPosition(40));
    EXPECT_EQ(Position(b), 40u);
}

// What the heap holds in use, large blocks included (the sanitizers keep a heap of their own).
size_t HeapInUse() {
#if BM_SANITIZED_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 mi = mallinfo2();
    // glibc counts blocks it maps separately, as it may do for large ones, in hblkhd and not in
    // uordblks.
    return mi.uordblks + mi.hblkhd;
#endif
}

TEST(MixerTest, AWholeSoundLockedAndUnlockedIsHeldOnce) {
    // One long sound, and many short ones (smaller than the copy a stream keeps for its pieces).
    const struct {
        uint32_t bytes;
        int count;
    } cases[] = {{8u << 20, 1}, {16u << 10, 200}};   // 8 MB: some 47 s of 16-bit stereo at 44.1 kHz
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        Mixer mixer;
        // Taken after the mixer is built, so that only what the sounds add is counted.
        const size_t before = HeapInUse();
        std::vector<MixerBuffer*> sounds;
        for (int i = 0; i < c.count; ++i) {
            // The temporary vector is freed at the end of this statement and does not weigh on the
            // measurement.
            sounds.push_back(MakeBuffer(mixer, 2, 44100, std::vector<int16_t>(c.bytes / 2, 3)));
            ASSERT_TRUE(sounds.back());
        }
        const size_t total = size_t(c.bytes) * c.count;
        const size_t held = HeapInUse() - before;
        EXPECT_GE(held, total);
        // A copy kept beside the sound would bring the total to twice its size; half as much again
        // leaves room for bookkeeping.
        EXPECT_LT(held, total * 3 / 2) << "the lock's copy outlives the unlock";
        // And what a sound holds is what was written.
        MixerBuffer* b = sounds.back();
        void* p1 = nullptr;
        uint32_t n1 = 0;
        ASSERT_TRUE(b->Lock(c.bytes - 4, 4, &p1, &n1, nullptr, nullptr));
        EXPECT_EQ(static_cast<int16_t*>(p1)[1], 3);
        b->Unlock();
    }
}

TEST(MixerTest, NoFocusMutesTheOutputWhileTheCursorsGoOn) {
    Mixer mixer;
    MixerBuffer* b = MakeBuffer(mixer, 2, 44100, std::vector<int16_t>(400, 5000));
    ASSERT_TRUE(b);
    b->Play(true);
    plat::SetAudioFocus(false);
    std::vector<int16_t> out = MixFrames(mixer, 20);
    // Restored before the first ASSERT, which would leave the test on failure and keep later tests
    // muted.
    plat::SetAudioFocus(true);
    for (int16_t v : out) ASSERT_EQ(v, 0);
    EXPECT_EQ(Position(b), 20u * 4);
    out = MixFrames(mixer, 1);
    EXPECT_EQ(out[0], 5000);
}

TEST(MixerTest, DeviceCallbackMixesThePlayingBuffers) {
    // The 0 keeps a driver already chosen in the environment; the dummy one needs no sound
    // hardware. It has to be set before Open.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Mixer mixer;
    ASSERT_TRUE(mixer.Open());
    MixerBuffer* b = mixer.CreateBuffer(2, 44100, 44100 * 4);
    ASSERT_TRUE(b);
    b->Play(true);
    // The device pulls audio on its own thread; wait (bounded) until the cursor has moved.
    uint32_t pos = 0;
    // At most 500 waits of 10 ms, about five seconds, before the test gives up.
    for (int i = 0; i < 500 && pos == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        b->GetPosition(&pos);
    }
    EXPECT_GT(pos, 0u);
    mixer.Close();
    EXPECT_FALSE(mixer.IsOpen());
}
