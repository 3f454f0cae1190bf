// The music streamer, its thread stepped turn by turn by a clock of the test's own. Runs clean
// under ThreadSanitizer (-DBM_TSAN=ON).
#include "framework/sound/CSoundManager.h"

#include "engine/platform/Mixer.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Fixture(const char* name) {
    std::ifstream in(std::string(BM_TEST_SOURCE_DIR) + "/tests/framework/fixtures/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Fake milliseconds; the thread's 50 ms wait blocks until the test lets it take one more turn.
class StepClock : public CSoundManager::MusicClock {
public:
    uint32_t Now() override {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_now;
    }
    bool WaitForStop(CSoundManager::StopEvent& ev, uint32_t ms) override {
        std::unique_lock<std::mutex> l(m_mutex);
        // The count goes up before blocking and the test is woken, so a test that sees the new
        // count knows the turn's work is done and the thread is about to park.
        ++m_waits;
        m_cv.notify_all();
        // Blocks while fewer turns have been released than begun. With one wait and no release the
        // thread stays here; the first Step makes both 1 and lets it go. The stop event does not
        // signal this condition variable, so it is polled about once a millisecond, and a stop
        // seen here leaves without moving the clock.
        while (m_released < m_waits) {
            if (ev.IsSet()) return true;
            m_cv.wait_for(l, std::chrono::milliseconds(1));
        }
        m_now += ms;
        return ev.IsSet();
    }
    // Waits until the thread sits in its wait for the n-th time; false when it ended first.
    bool WaitForTurn(int n, CSoundManager& sound) {
        std::unique_lock<std::mutex> l(m_mutex);
        // Real time, not the fake clock: a thread that hangs makes the test fail after 20 seconds
        // instead of blocking the run for good.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The thread's end does not notify this condition variable either, so the loop wakes every
        // millisecond to ask. The result comes from the count, so a thread that ended after
        // reaching wait n still counts as success.
        while (m_waits < n && !sound.IsMusicThreadFinished()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the music thread never reached its wait (hung?)";
                return false;
            }
            m_cv.wait_for(l, std::chrono::milliseconds(1));
        }
        return m_waits >= n;
    }
    // One more turn of the thread (50 fake ms later); false when the thread ended instead.
    bool Step(CSoundManager& sound) {
        int target;
        {
            // With 3 turns released the thread is parked in its fourth wait. Step makes that 4,
            // the thread passes, and the call returns once it enters the fifth wait or has ended.
            // The lock is dropped before WaitForTurn, which takes the same mutex and would
            // otherwise deadlock.
            std::lock_guard<std::mutex> l(m_mutex);
            ++m_released;
            target = m_released + 1;
            m_cv.notify_all();
        }
        return WaitForTurn(target, sound);
    }
    // The next thread starts counting its turns afresh.
    void NewThread() {
        std::lock_guard<std::mutex> l(m_mutex);
        // A thread stopped inside its wait leaves one wait more than there are releases, and the
        // next Step would then release too little to free the new thread. Call this before the new
        // thread starts.
        m_released = m_waits;
    }
    int Waits() {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_waits;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    uint32_t m_now = 100000;
    int m_waits = 0;
    int m_released = 0;
};

// A stereo frame of 16-bit samples is 4 bytes, so mixing this many frames at the stream's own rate
// moves it on by exactly one chunk.
const int kChunkFrames = CSoundManager::STREAM_CHUNK_BYTES / 4;

class SoundMusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_SettingsValues;
        g_SettingsValues.musicVolume = 62;
        g_SettingsValues.soundVolume = 99;
        g_pResourceManager = &cache;
        pyx->seed = 7;
        longTrack = Fixture("sound_stereo44k.ogg");   // 1.2 s: three chunks
        shortTrack = Fixture("sound_short44k.ogg");   // 0.1 s: one chunk
        ASSERT_FALSE(longTrack.empty());
        ASSERT_FALSE(shortTrack.empty());
        sound.SetMusicClock(&clock);
    }
    void TearDown() override {
        sound.Shutdown();
        g_pResourceManager = nullptr;
        g_SettingsValues = saved;
    }
    void Start() { ASSERT_TRUE(sound.Init(&mixer)); }
    void Music(const char* file, const std::string& bytes) { pyx->files[std::string("music\\") + file] = bytes; }
    void GameGroup(const std::vector<const char*>& files) {
        for (const char* f : files) Music(f, shortTrack);
    }
    // Starts a group from idle and waits for the thread's first turn.
    void Begin(int group) {
        clock.NewThread();
        sound.PlayMusic(group, 1500);
        ASSERT_TRUE(sound.HasMusicThread());
        ASSERT_TRUE(clock.WaitForTurn(clock.Waits() + 1, sound));
    }
    int Volume() { return sound.GetStreamBuffer()->GetVolume(); }
    std::vector<int16_t> Mix(int frames) {
        std::vector<int16_t> out((size_t)frames * 2);
        mixer.Mix(out.data(), frames);
        return out;
    }
    std::vector<int16_t> StreamBytes(uint32_t offset, uint32_t bytes) {
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        std::vector<int16_t> v(bytes / 2);
        // A range that runs past the end of the circular buffer comes back in two parts, here
        // joined in order. n1 is in bytes, hence the char pointer for the second copy.
        if (sound.GetStreamBuffer()->Lock(offset, bytes, &p1, &n1, &p2, &n2)) {
            std::memcpy(v.data(), p1, n1);
            if (n2) std::memcpy(reinterpret_cast<char*>(v.data()) + n1, p2, n2);
            sound.GetStreamBuffer()->Unlock();
        }
        return v;
    }
    // Steps until the thread has ended; false when it still runs after max turns.
    bool RunToEnd(int maxTurns) {
        for (int i = 0; i < maxTurns; ++i)
            if (!clock.Step(sound)) return true;
        return sound.IsMusicThreadFinished();
    }
    // The fade-in, turn by turn, until the music plays.
    void FadeIn() {
        // A fade of 1500 ms needs 30 turns of 50 ms; the limit of 40 keeps a state that never
        // changes from looping for ever.
        for (int i = 0; i < 40 && sound.GetMusicState() == MUSIC_FADING_IN; ++i) ASSERT_TRUE(clock.Step(sound));
        ASSERT_EQ(sound.GetMusicState(), MUSIC_PLAYING);
    }

    ScopedFakePyx pyx;
    CResourceManager cache;
    plat::Mixer mixer;
    StepClock clock;
    CSoundManager sound;
    SettingsValues saved;
    std::string longTrack, shortTrack;
};

}  // namespace

TEST_F(SoundMusicTest, FadeInRisesLinearlyToTheMusicVolumeAndTheMixFollowsIt) {
    Music("menu.ogg", longTrack);
    Start();
    Begin(MUSIC_GROUP_MENU);
    EXPECT_EQ(sound.GetMusicState(), MUSIC_FADING_IN);
    EXPECT_EQ(sound.GetCurrentGroup(), MUSIC_GROUP_MENU);
    EXPECT_EQ(Volume(), -10000);   // the first turn only takes the fade's start time
    EXPECT_TRUE(sound.GetStreamBuffer()->IsLooping());

    int last = -10000;
    // Each turn adds 50 / 1500 of the 8,734 millibels between -10000 and -1266. Turn 29 comes to
    // about -1557, still short of the target, and turn 30 lands on it and switches the state.
    for (int turn = 1; turn <= 29; ++turn) {   // t = 50 .. 1450 ms of 1500
        ASSERT_TRUE(clock.Step(sound));
        EXPECT_EQ(sound.GetMusicState(), MUSIC_FADING_IN) << turn;
        EXPECT_GT(Volume(), last) << turn;
        last = Volume();
        if (turn == 15) {
            EXPECT_EQ(Volume(), -5633);   // half way from -10000 to -1266
            // The frames mixed now are the stream's own at that gain.
            uint32_t pos = 0;
            sound.GetStreamBuffer()->GetPosition(&pos);
            std::vector<int16_t> src = StreamBytes(pos, 2000 * 4);
            std::vector<int16_t> out = Mix(2000);
            const float gain = plat::Mixer::GainOf(-5633);
            int peak = 0;
            for (size_t i = 0; i < out.size(); ++i) {
                ASSERT_EQ(out[i], (int16_t)std::nearbyint((float)src[i] * gain)) << i;
                peak = std::max(peak, std::abs((int)src[i]));
            }
            EXPECT_GT(peak, 10000) << "the stream holds the decoded track";
        }
    }
    EXPECT_LT(last, -1266);
    ASSERT_TRUE(clock.Step(sound));
    EXPECT_EQ(sound.GetMusicState(), MUSIC_PLAYING);
    EXPECT_EQ(Volume(), -1266);
}

TEST_F(SoundMusicTest, MusicVolumeZeroFadesInSilently) {
    g_SettingsValues.musicVolume = 0;
    Music("menu.ogg", longTrack);
    Start();
    Begin(MUSIC_GROUP_MENU);
    // Both ends of the fade are -10000, yet it still has to run its 30 turns before the state
    // changes. The mixed output must be exact zeros, not just very quiet.
    for (int turn = 0; turn < 32; ++turn) {
        ASSERT_TRUE(clock.Step(sound));
        ASSERT_EQ(Volume(), -10000) << turn;
        for (int16_t v : Mix(500)) ASSERT_EQ(v, 0);
    }
    EXPECT_EQ(sound.GetMusicState(), MUSIC_PLAYING);
}

TEST_F(SoundMusicTest, HandOverBetweenGroups) {
    Music("menu.ogg", longTrack);
    Music("mustrack1.ogg", shortTrack);
    Start();
    Begin(MUSIC_GROUP_MENU);
    FadeIn();

    sound.PlayMusic(MUSIC_GROUP_MENU, 1500);   // the group that plays: nothing
    EXPECT_EQ(sound.GetMusicState(), MUSIC_PLAYING);
    EXPECT_EQ(sound.GetRequestedGroup(), -1);

    // The switch happens in stages: the request is stored, the old group stays current through its
    // fade-out, and the new one starts only after the old thread has been collected.
    sound.PlayMusic(MUSIC_GROUP_MINIGAME, 700);
    EXPECT_EQ(sound.GetMusicState(), MUSIC_FADING_OUT);
    EXPECT_EQ(sound.GetRequestedGroup(), MUSIC_GROUP_MINIGAME);
    EXPECT_EQ(sound.GetCurrentGroup(), MUSIC_GROUP_MENU);
    ASSERT_TRUE(clock.Step(sound));   // takes its start time
    EXPECT_EQ(Volume(), -1266);

    int last = Volume();
    int turns = 0;
    // Round k of this loop sees 50 * k ms since the start time. 13 rounds give 650 ms, and the
    // 14th reaches 700, ends the thread and makes Step return false before it is counted. Had the
    // repeated request with 5000 ms been taken over, the count would be higher.
    while (clock.Step(sound)) {
        ++turns;
        ASSERT_LT(Volume(), last) << turns;
        last = Volume();
        // Asking again for the waiting group changes nothing: the fade goes on.
        if (turns == 3) sound.PlayMusic(MUSIC_GROUP_MINIGAME, 5000);
        ASSERT_LT(turns, 20);
    }
    EXPECT_EQ(turns, 13);                     // 13 steps under 700 ms; the 14th ends it
    EXPECT_EQ(Volume(), -10000);
    EXPECT_EQ(sound.GetMusicState(), MUSIC_STOPPED);
    EXPECT_FALSE(sound.GetStreamBuffer()->IsPlaying());

    clock.NewThread();
    sound.Update(0.016);                       // collects the thread
    EXPECT_EQ(sound.GetMusicState(), MUSIC_IDLE);
    EXPECT_EQ(sound.GetCurrentGroup(), -1);
    EXPECT_FALSE(sound.HasMusicThread());
    sound.Update(0.016);                       // starts the waiting group
    EXPECT_EQ(sound.GetMusicState(), MUSIC_FADING_IN);
    EXPECT_EQ(sound.GetCurrentGroup(), MUSIC_GROUP_MINIGAME);
    EXPECT_EQ(sound.GetRequestedGroup(), -1);
    EXPECT_TRUE(sound.HasMusicThread());
    ASSERT_TRUE(clock.WaitForTurn(clock.Waits() + 1, sound));
    EXPECT_EQ(sound.GetTrackCount(), 1u);
    FadeIn();
}

TEST_F(SoundMusicTest, FadeOutStartsFromFullVolumeAndTheLatestRequestWins) {
    Music("menu.ogg", longTrack);
    GameGroup({"mustrack1.ogg", "mustrack2.ogg", "mustrack3.ogg", "mustrack4.ogg", "silence.ogg"});
    Start();
    Begin(MUSIC_GROUP_MENU);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(clock.Step(sound));
    ASSERT_LT(Volume(), -8000);

    sound.PlayMusic(MUSIC_GROUP_GAME, 1500);
    // The first step takes the start time and the second is 50 ms into the fade: -1266 minus 291
    // is about -1557. A fade that went on from the -8835 or so reached by the fade-in would fail
    // the check.
    ASSERT_TRUE(clock.Step(sound));
    ASSERT_TRUE(clock.Step(sound));
    EXPECT_GT(Volume(), -2000) << "the fade-out begins at the full music volume";

    // While fading out, the current group is a new request that replaces the older one.
    sound.PlayMusic(MUSIC_GROUP_MENU, 1500);
    EXPECT_EQ(sound.GetRequestedGroup(), MUSIC_GROUP_MENU);
    EXPECT_EQ(sound.GetMusicState(), MUSIC_FADING_OUT);
    ASSERT_TRUE(RunToEnd(40));
    clock.NewThread();
    sound.Update(0.016);
    sound.Update(0.016);
    EXPECT_EQ(sound.GetCurrentGroup(), MUSIC_GROUP_MENU);
    EXPECT_EQ(sound.GetMusicState(), MUSIC_FADING_IN);
}

TEST_F(SoundMusicTest, MinusOneStopsAndLeavesTheManagerIdle) {
    Music("menu.ogg", longTrack);
    Start();
    Begin(MUSIC_GROUP_MENU);
    sound.PlayMusic(-1, 700);
    EXPECT_EQ(sound.GetMusicState(), MUSIC_FADING_OUT);
    ASSERT_TRUE(RunToEnd(30));
    // One Update collects the finished thread. The two after it would start a waiting group if the
    // stop had left one behind.
    for (int i = 0; i < 3; ++i) sound.Update(0.016);
    EXPECT_EQ(sound.GetMusicState(), MUSIC_IDLE);
    EXPECT_EQ(sound.GetCurrentGroup(), -1);
    EXPECT_EQ(sound.GetRequestedGroup(), -1);
    EXPECT_FALSE(sound.HasMusicThread());
    EXPECT_FALSE(sound.GetStreamBuffer()->IsPlaying());
}

TEST_F(SoundMusicTest, AGroupWithoutTracksDoesNotStart) {
    Start();
    sound.PlayMusic(MUSIC_GROUP_GAME, 1500);
    EXPECT_EQ(sound.GetMusicState(), MUSIC_IDLE);
    EXPECT_EQ(sound.GetCurrentGroup(), MUSIC_GROUP_GAME);
    EXPECT_FALSE(sound.HasMusicThread());
    sound.Update(0.016);
    EXPECT_FALSE(sound.HasMusicThread());
}

TEST_F(SoundMusicTest, OneTrackRepeatsFromChunkBoundaries) {
    Music("menu.ogg", shortTrack);
    pyx->files["sound\\ref.ogg"] = shortTrack;
    Start();
    CSoundEffect* ref = sound.GetSound("ref.ogg");   // the same file decoded whole
    ASSERT_NE(ref, nullptr);
    // The effect path decodes the same file in one go, which gives the samples the streamer should
    // have written. Size is in bytes, two for each sample.
    std::vector<int16_t> track(ref->GetBuffer()->Size() / 2);
    {
        void* p = nullptr;
        uint32_t n = 0;
        ASSERT_TRUE(ref->GetBuffer()->Lock(0, 0, &p, &n, nullptr, nullptr, true));
        std::memcpy(track.data(), p, n);
        ref->GetBuffer()->Unlock();
    }
    ASSERT_LT(track.size() * 2, (size_t)CSoundManager::STREAM_CHUNK_BYTES);

    Begin(MUSIC_GROUP_MENU);
    // Each refill: the chunk just left behind is either silence or the whole track padded with silence.
    std::vector<bool> played;
    for (int chunk = 0; chunk < 10; ++chunk) {
        // Playing one chunk puts the play position at the start of the next, and the step then
        // refills the one just left. With three chunks in the ring, round 4 looks at chunk 1
        // again. The bytes are read straight from the stream, so the running fade-in does not
        // change them.
        Mix(kChunkFrames);
        ASSERT_TRUE(clock.Step(sound));
        std::vector<int16_t> c = StreamBytes((uint32_t)(chunk % 3) * CSoundManager::STREAM_CHUNK_BYTES,
                                             CSoundManager::STREAM_CHUNK_BYTES);
        const bool hasTrack = std::memcmp(c.data(), track.data(), track.size() * 2) == 0;
        for (size_t i = hasTrack ? track.size() : 0; i < c.size(); ++i) ASSERT_EQ(c[i], 0) << chunk << ":" << i;
        played.push_back(hasTrack);
    }
    for (int i = 5; i < 10; ++i) EXPECT_TRUE(played[i]) << "chunk " << i;
}

TEST_F(SoundMusicTest, FirstTrackIsNeverTheSilenceNorOneOfTheLastTwo) {
    GameGroup({"mustrack1.ogg", "mustrack2.ogg", "mustrack3.ogg", "mustrack4.ogg", "silence.ogg"});
    Start();
    int firsts[4] = {0, 0, 0, 0};
    for (int run = 0; run < 16; ++run) {
        int before[3];
        // Entry 0 is the newest pick and older ones move back, so after[1] must equal before[0].
        // Stopping the group does not clear the history, which carries the rule from one run to
        // the next. With four music tracks and the last two barred, two remain to choose from.
        sound.GetMusicHistory(before);
        Begin(MUSIC_GROUP_GAME);
        int after[3];
        sound.GetMusicHistory(after);
        ASSERT_GE(after[0], 0);
        ASSERT_LE(after[0], 3) << "run " << run;
        EXPECT_NE(after[0], before[0]) << "run " << run;
        EXPECT_NE(after[0], before[1]) << "run " << run;
        EXPECT_EQ(after[1], before[0]);
        ++firsts[after[0]];
        sound.PlayMusic(-1, 0);
        ASSERT_TRUE(RunToEnd(5));
        sound.Update(0.016);
        ASSERT_FALSE(sound.HasMusicThread());
    }
    for (int i = 0; i < 4; ++i) EXPECT_GT(firsts[i], 0) << "track " << i << " never came first";
}

TEST_F(SoundMusicTest, PlaylistAlternatesMusicAndSilenceAndNeverHangsWithFewTracks) {
    const std::string silence = Fixture("sound_silence44k.ogg");
    struct Case {
        std::vector<const char*> music;
    } cases[] = {
        {{"mustrack1.ogg", "mustrack2.ogg", "mustrack3.ogg", "mustrack4.ogg"}},
        {{"mustrack1.ogg", "mustrack3.ogg"}},   // files missing from the data
        {{"mustrack2.ogg"}},
    };
    for (const Case& c : cases) {
        const int musicCount = (int)c.music.size();
        SCOPED_TRACE(musicCount);
        pyx->files.clear();
        cache.ClearSoundData();
        GameGroup(c.music);
        Music("silence.ogg", silence);
        CSoundManager* fresh = new CSoundManager;   // a fresh history for each case
        fresh->SetMusicClock(&clock);
        ASSERT_TRUE(fresh->Init(&mixer));
        clock.NewThread();
        fresh->PlayMusic(MUSIC_GROUP_GAME, 1500);
        ASSERT_EQ(fresh->GetTrackCount(), c.music.size() + 1);
        ASSERT_TRUE(clock.WaitForTurn(clock.Waits() + 1, *fresh));

        // One track a chunk: the refilled chunk tells music from silence, the history which music.
        std::vector<int> order;
        std::vector<int> musicChunks;
        int h[3];
        fresh->GetMusicHistory(h);
        order.push_back(h[0]);
        for (int chunk = 0; chunk < 40; ++chunk) {
            std::vector<int16_t> out((size_t)kChunkFrames * 2);
            mixer.Mix(out.data(), kChunkFrames);
            ASSERT_TRUE(clock.Step(*fresh)) << "chunk " << chunk;
            void *p1 = nullptr, *p2 = nullptr;
            uint32_t n1 = 0, n2 = 0;
            ASSERT_TRUE(fresh->GetStreamBuffer()->Lock((uint32_t)(chunk % 3) * CSoundManager::STREAM_CHUNK_BYTES,
                                                       CSoundManager::STREAM_CHUNK_BYTES, &p1, &n1, &p2, &n2));
            bool loud = false;
            for (uint32_t i = 0; i < n1 / 2 && !loud; ++i) loud = static_cast<int16_t*>(p1)[i] != 0;
            fresh->GetStreamBuffer()->Unlock();
            if (loud) musicChunks.push_back(chunk);
            int now[3];
            fresh->GetMusicHistory(now);
            // All three entries are compared because a new pick can equal the one before. With one
            // music track the history fills as 0,-1,-1 then 0,0,-1 then 0,0,0 and stops changing,
            // so order holds at most three picks there and its length is checked only for two or
            // more tracks.
            if (now[0] != h[0] || now[1] != h[1] || now[2] != h[2]) order.push_back(now[0]);
            std::memcpy(h, now, sizeof h);
        }
        fresh->Shutdown();
        delete fresh;

        // Each music track is followed by the silence three or four times.
        ASSERT_GE(musicChunks.size(), 7u);
        // The gap counts the chunks between two music chunks: 9 and 13 give 3. Starting at 2
        // leaves out the first gap, which is not held to the rule.
        for (size_t i = 2; i < musicChunks.size(); ++i) {
            const int gap = musicChunks[i] - musicChunks[i - 1] - 1;
            EXPECT_TRUE(gap == 3 || gap == 4) << "gap " << gap << " before chunk " << musicChunks[i];
        }
        for (size_t i = 0; i < order.size(); ++i) {
            ASSERT_GE(order[i], 0);
            ASSERT_LT(order[i], musicCount);
            if (musicCount >= 3 && i >= 2) {
                EXPECT_TRUE(order[i] != order[i - 1] && order[i] != order[i - 2]) << i;
            }
            if (musicCount == 2 && i >= 1) {
                EXPECT_NE(order[i], order[i - 1]) << i;
            }
        }
        if (musicCount >= 2) {
            EXPECT_GE(order.size(), musicChunks.size());
        }
    }
}

TEST(SoundTrackChoiceTest, AllowedTracks) {
    // In a list of two or more tracks the last index is the silence and is left out: with 5 tracks
    // and history 2, 0 the choice is 1 or 3.
    struct { int tracks; int h0, h1; std::vector<int> allowed; } cases[] = {
        {5, -1, -1, {0, 1, 2, 3}},
        {5, 2, 0, {1, 3}},
        {5, 3, 3, {0, 1, 2}},
        {4, 1, 0, {2}},
        {3, 1, 0, {0}},     // both music tracks were the last two: only the newest is avoided
        {3, 0, -1, {1}},
        {2, 0, -1, {0}},    // a single music track plays again
        {1, 0, -1, {0}},
    };
    for (auto& c : cases) {
        const int history[3] = {c.h0, c.h1, -1};
        std::vector<int> seen;
        // Unsigned multiplication wraps at 32 bits and scatters the 24 draws over the range. Each
        // allowed track must turn up at least once and no other may, so seen is sorted and
        // compared as a set.
        for (uint32_t draw = 0; draw < 24; ++draw) {
            int t = CSoundManager::ChooseMusicTrack(c.tracks, history, draw * 2654435761u);
            if (std::find(seen.begin(), seen.end(), t) == seen.end()) seen.push_back(t);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, c.allowed) << c.tracks << " tracks, history " << c.h0 << "," << c.h1;
    }
}

TEST_F(SoundMusicTest, TrackInTheWrongFormatIsSkippedWithALogLine) {
    Music("menu.ogg", Fixture("sound_stereo48k.ogg"));
    Start();
    testing::internal::CaptureStderr();
    Begin(MUSIC_GROUP_MENU);
    for (int chunk = 0; chunk < 4; ++chunk) {
        for (int16_t v : Mix(kChunkFrames)) ASSERT_EQ(v, 0);
        ASSERT_TRUE(clock.Step(sound));
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("music\\menu.ogg"), std::string::npos) << err;
    // Finding the same place from both ends means the name occurs once; the check above rules out
    // that both found nothing.
    EXPECT_EQ(err.find("music\\menu.ogg"), err.rfind("music\\menu.ogg")) << "logged once: " << err;
    EXPECT_EQ(sound.GetMusicState(), MUSIC_FADING_IN);
}

TEST_F(SoundMusicTest, RefreshedVolumeIsAppliedByTheThreadWhilePlaying) {
    Music("menu.ogg", longTrack);
    Start();
    Begin(MUSIC_GROUP_MENU);
    FadeIn();
    g_SettingsValues.musicVolume = 50;
    sound.RefreshMusicVolume();
    // Refreshing does not touch the buffer itself, so the old value stays until the thread's next
    // turn, which applies 50 percent: 5000 / 3 = 1666.
    EXPECT_EQ(Volume(), -1266);
    ASSERT_TRUE(clock.Step(sound));
    EXPECT_EQ(Volume(), -1666);
}

TEST_F(SoundMusicTest, ShutdownStopsARunningThread) {
    Music("menu.ogg", longTrack);
    Start();
    Begin(MUSIC_GROUP_MENU);
    ASSERT_TRUE(clock.Step(sound));
    // The thread is parked and no turn is released. StepClock sees the stop event in its polling
    // loop and returns true, which lets the thread leave. TearDown calls Shutdown a second time,
    // so a repeated call has to work.
    sound.Shutdown();
    EXPECT_FALSE(sound.HasMusicThread());
    EXPECT_EQ(sound.GetMusicState(), MUSIC_IDLE);
    EXPECT_EQ(sound.GetStreamBuffer(), nullptr);
}

// The same paths on the real clock and a real 50 ms wait.
TEST(SoundMusicRealClockTest, StopsAndShutsDownOnTheSteadyClock) {
    ScopedFakePyx pyx;
    CResourceManager cache;
    g_pResourceManager = &cache;
    pyx->files["music\\menu.ogg"] = Fixture("sound_short44k.ogg");
    pyx->files["music\\mustrack1.ogg"] = Fixture("sound_short44k.ogg");
    plat::Mixer mixer;
    {
        CSoundManager sound;
        ASSERT_TRUE(sound.Init(&mixer));
        sound.PlayMusic(MUSIC_GROUP_MENU, 1500);
        ASSERT_TRUE(sound.HasMusicThread());
        sound.PlayMusic(-1, 0);
        // At most 1,000 rounds of 5 ms, about five seconds. Update has to be called because it
        // collects the thread; HasMusicThread stays true until then.
        for (int i = 0; i < 1000 && sound.HasMusicThread(); ++i) {
            std::vector<int16_t> out(2048);
            mixer.Mix(out.data(), 1024);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sound.Update(0.005);
        }
        EXPECT_FALSE(sound.HasMusicThread());
        EXPECT_EQ(sound.GetMusicState(), MUSIC_IDLE);

        sound.PlayMusic(MUSIC_GROUP_MINIGAME, 1500);
        ASSERT_TRUE(sound.HasMusicThread());
        // Long enough for the thread to go through a couple of real 50 ms waits, so Shutdown meets
        // it in the middle of its fade-in.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        sound.Shutdown();
        EXPECT_FALSE(sound.HasMusicThread());
    }
    g_pResourceManager = nullptr;
}
