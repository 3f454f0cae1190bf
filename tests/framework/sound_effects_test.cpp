/*
 * Exercises loading, volume scaling, restarting and shutdown of sound effects, plus the per-file
 * volume table. The fixture tests put file bytes into the fake engine's file map, start the
 * manager on a mixer that has no device, and ask for effects by name. The table is read during
 * Init, so a test must supply it before Start, while effect files are read when first asked for.
 * Sound moves on only when a test mixes frames by hand, which makes play positions exact. Settings
 * and the resource manager pointer are globals, so the fixture restores or clears them after each
 * test.
 */
#include "framework/sound/CSoundManager.h"

#include "engine/platform/Mixer.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened yields an empty string and no error, which is why SetUp asserts
// that its two samples are not empty. Binary mode keeps the Ogg bytes unchanged on platforms that
// translate line ends.
std::string Fixture(const char* name) {
    std::ifstream in(std::string(BM_TEST_SOURCE_DIR) + "/tests/framework/fixtures/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A sound manager on a mixer without a device, over the fake engine and a real resource cache.
class SoundEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_SettingsValues;
        g_SettingsValues.soundVolume = 99;
        g_SettingsValues.musicVolume = 62;
        g_pResourceManager = &cache;
        mono = Fixture("sound_mono22k.ogg");
        stereo = Fixture("sound_stereo44k.ogg");
        ASSERT_FALSE(mono.empty());
        ASSERT_FALSE(stereo.empty());
    }
    void TearDown() override {
        // Runs even when SetUp or a test stopped at a failed ASSERT, so Shutdown has to cope with
        // a manager that was never started.
        sound.Shutdown();
        g_pResourceManager = nullptr;
        g_SettingsValues = saved;
    }
    void Start() { ASSERT_TRUE(sound.Init(&mixer)); }
    void AddSound(const std::string& name, const std::string& bytes) { pyx->files["sound\\" + name] = bytes; }
    void Volumes(const std::string& xml) { pyx->files["sound\\volumes.xml"] = xml; }

    // Destruction runs from the last member up, so the manager goes before the mixer and cache it
    // uses, and the fake engine goes last. Keep that order when adding members.
    ScopedFakePyx pyx;
    CResourceManager cache;
    plat::Mixer mixer;
    CSoundManager sound;
    SettingsValues saved;
    std::string mono, stereo;
};

}  // namespace

TEST(SoundVolumeLawTest, PercentToMillibels) {
    // The rows fit -(100 - percent) * 100 / 3 with the fraction dropped: 62 gives 3800 / 3 = 1266,
    // and 1 gives 9900 / 3 = 3300. Zero is a case of its own, since the same formula would stop at
    // -3333.
    struct { int percent, mb; } cases[] = {
        {0, -10000}, {1, -3300}, {49, -1700}, {50, -1666}, {62, -1266}, {99, -33}, {100, 0},
    };
    for (auto& c : cases) EXPECT_EQ(CSoundManager::PercentToMillibels(c.percent), c.mb) << c.percent;
    int music = 1, effects = 1;
    CSoundManager::PercentToMillibels(62, 0, &music, &effects);
    EXPECT_EQ(music, -1266);
    EXPECT_EQ(effects, -10000);
}

TEST_F(SoundEffectsTest, NothingLoadsBeforeInitOrWithoutADevice) {
    AddSound("a.ogg", mono);
    EXPECT_EQ(sound.GetSound("a.ogg"), nullptr);
    // A failed start leaves a manager that still answers every call.
    EXPECT_FALSE(sound.Init(nullptr));
    EXPECT_EQ(sound.GetSound("a.ogg"), nullptr);
    sound.ApplySettingsVolumes();
    sound.SetMusicVolume(50, 50);
    sound.RefreshMusicVolume();
    sound.PlayMusic(MUSIC_GROUP_MENU, 1500);
    sound.Update(0.016);
    EXPECT_EQ(sound.GetMusicState(), MUSIC_IDLE);
    EXPECT_FALSE(sound.HasMusicThread());
}

TEST_F(SoundEffectsTest, DecodesMonoAndStereoWhole) {
    Start();
    AddSound("mono.ogg", mono);
    AddSound("stereo.ogg", stereo);
    struct { const char* name; int channels, rate; uint32_t frames; } cases[] = {
        {"mono.ogg", 1, 22050, 4410},
        {"stereo.ogg", 2, 44100, 52920},
    };
    for (auto& c : cases) {
        CSoundEffect* e = sound.GetSound(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->GetName(), c.name);
        EXPECT_EQ(e->GetBuffer()->Channels(), c.channels);
        EXPECT_EQ(e->GetBuffer()->Rate(), c.rate);
        // Samples are 16 bits wide: 4,410 mono frames take 8,820 bytes and 52,920 stereo frames
        // take 211,680. An exact match shows that decoding ran to the end of the stream and added
        // nothing.
        EXPECT_EQ(e->GetBuffer()->Size(), c.frames * c.channels * 2) << c.name;
        EXPECT_EQ(e->GetBytesPerSecond(), (uint32_t)(c.channels * 2 * c.rate));
        // Really decoded: a 0.5-amplitude tone, not silence.
        void* p = nullptr;
        uint32_t n = 0;
        ASSERT_TRUE(e->GetBuffer()->Lock(0, 0, &p, &n, nullptr, nullptr, true));
        int peak = 0;
        // A 0.5 amplitude peaks near 16,384 in 16-bit samples. Vorbis is lossy, so the limits of
        // 12,000 and 20,000 leave room on both sides.
        for (uint32_t i = 0; i < n / 2; ++i) peak = std::max(peak, std::abs((int)static_cast<int16_t*>(p)[i]));
        e->GetBuffer()->Unlock();
        EXPECT_GT(peak, 12000) << c.name;
        EXPECT_LT(peak, 20000) << c.name;
    }
    EXPECT_EQ(pyx->loadsFreed, 2) << "every file given back";
}

TEST_F(SoundEffectsTest, UnusableFilesGiveNullAndAreTriedAgain) {
    Start();
    AddSound("empty.ogg", Fixture("sound_empty.ogg"));
    AddSound("garbage.ogg", std::string("OggS but not really a Vorbis stream at all........"));
    AddSound("short.ogg", mono.substr(0, 60));
    const char* names[] = {"empty.ogg", "garbage.ogg", "short.ogg", "missing.ogg"};
    for (const char* n : names) {
        // Cleared for each name so that the count below covers just its two requests. A failure is
        // not remembered, and even the missing file is asked for twice.
        pyx->loadedFiles.clear();
        EXPECT_EQ(sound.GetSound(n), nullptr) << n;
        EXPECT_EQ(sound.GetSound(n), nullptr) << n;
        EXPECT_EQ(pyx->loadedFiles.size(), 2u) << n << ": each request reads the file again";
    }
    EXPECT_EQ(pyx->loadsFreed, 6);   // the three files that exist, twice each
}

TEST_F(SoundEffectsTest, LookupIgnoresCaseAndKeepsTheFirstFactor) {
    Volumes("<Sample file=\"Click.ogg\" volume=\"0.5\"/>");
    Start();
    AddSound("Click.ogg", mono);
    AddSound("CLICK.OGG", mono);
    CSoundEffect* first = sound.GetSound("Click.ogg");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sound.GetSound("click.OGG"), first);
    EXPECT_FLOAT_EQ(first->GetVolumeFactor(), 0.5f);
    EXPECT_EQ(pyx->loadedFiles.back(), "sound\\Click.ogg");
}

// The file is Windows-1252 text: with an XML declaration, a name ending in e-acute must keep the
// quote after it (read as UTF-8 it would swallow it and lose the row).
TEST_F(SoundEffectsTest, VolumesFileKeepsWindows1252Names) {
    // 0xE9 would announce a three-byte UTF-8 sequence and take the closing quote with it, which is
    // why the name has no extension. The second row shows that reading goes on after it.
    Volumes("<?xml version=\"1.0\" ?>\n<Sample file=\"caf\xE9\" volume=\"0.5\"/>\n"
            "<Sample file=\"b.ogg\" volume=\"0.25\"/>\n");
    Start();
    AddSound("caf\xE9", mono);
    AddSound("b.ogg", mono);
    CSoundEffect* cafe = sound.GetSound("caf\xE9");
    CSoundEffect* b = sound.GetSound("b.ogg");
    ASSERT_NE(cafe, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(cafe->GetVolumeFactor(), 0.5f);
    EXPECT_FLOAT_EQ(b->GetVolumeFactor(), 0.25f);
}

TEST_F(SoundEffectsTest, VolumesFileRows) {
    Volumes("<Sample file=\"a.ogg\" volume=\"0.5\"/>\n"
            "<Sample file=\"a.ogg\" volume=\"0.25\"/>\n"
            "<Sample file=\"b.ogg\"/>\n"
            "<Sample volume=\"0.3\"/>\n"
            "<Other file=\"c.ogg\" volume=\"0.1\"/>\n"
            "<Sample file=\"d.ogg\" volume=\"loud\"/>\n"
            "<Sample file=\"Case.ogg\" volume=\"0.2\"/>\n");
    Start();
    EXPECT_EQ(sound.GetVolumeRowCount(), 3);
    struct { const char* file; float factor; } cases[] = {
        {"a.ogg", 0.5f},    // the first of two rows
        {"b.ogg", 1.0f},    // no volume
        {"c.ogg", 1.0f},    // not a Sample
        {"d.ogg", 1.0f},    // not a number
        {"case.ogg", 1.0f}, // the table compares exactly
        {"Case.ogg", 1.0f}, // the effect loaded as "case.ogg", whatever its row says
    };
    // The order of the last two cases matters: the lookup ignores case, so whichever spelling is
    // asked for first settles the factor for both.
    for (auto& c : cases) {
        AddSound(c.file, mono);
        CSoundEffect* e = sound.GetSound(c.file);
        ASSERT_NE(e, nullptr) << c.file;
        EXPECT_FLOAT_EQ(e->GetVolumeFactor(), c.factor) << c.file;
    }
}

TEST_F(SoundEffectsTest, VolumesFileIsBounded) {
    std::string xml;
    for (int i = 0; i < 210; ++i) xml += "<Sample file=\"s" + std::to_string(i) + ".ogg\" volume=\"0.5\"/>";
    xml = "<Sample file=\"" + std::string(100, 'x') + "\" volume=\"0.5\"/>" + xml;
    Volumes(xml);
    Start();
    EXPECT_EQ(sound.GetVolumeRowCount(), (int)CSoundManager::MAX_VOLUME_ENTRIES);
    AddSound("s199.ogg", mono);
    AddSound("s200.ogg", mono);
    // s199 is the two-hundredth numbered row and the last one kept. s200 comes past the limit and
    // falls back to 1.0, the factor of a file without a row.
    EXPECT_FLOAT_EQ(sound.GetSound("s199.ogg")->GetVolumeFactor(), 0.5f);
    EXPECT_FLOAT_EQ(sound.GetSound("s200.ogg")->GetVolumeFactor(), 1.0f);
}

TEST_F(SoundEffectsTest, MissingOrBrokenVolumesFile) {
    Start();
    EXPECT_FALSE(sound.LoadVolumes());
    Volumes("<Sample file=\"a.ogg\" volume=\"0.5\"");
    EXPECT_FALSE(sound.LoadVolumes());
    Volumes("");
    EXPECT_FALSE(sound.LoadVolumes());
    EXPECT_EQ(sound.GetVolumeRowCount(), 0);
    Volumes("<Sample file=\"a.ogg\" volume=\"0.5\"/>");
    EXPECT_TRUE(sound.LoadVolumes());
    EXPECT_EQ(sound.GetVolumeRowCount(), 1);
}

TEST_F(SoundEffectsTest, PlaySetsTheVolumeFromSettingsFactorAndScale) {
    Volumes("<Sample file=\"half.ogg\" volume=\"0.5\"/><Sample file=\"loud.ogg\" volume=\"2.0\"/>"
            "<Sample file=\"neg.ogg\" volume=\"-1\"/>");
    Start();
    for (const char* n : {"one.ogg", "half.ogg", "loud.ogg", "neg.ogg"}) AddSound(n, mono);
    // The percentage is setting times factor times scale, cut to a whole number and then turned
    // into millibels. For half.ogg at 100 and 0.5 that is 100 * 0.5 * 0.5 = 25, and 7500 / 3 gives
    // -2500.
    struct { const char* file; int soundVolume; double scale; int mb; } cases[] = {
        {"one.ogg", 99, -1.0, -33},     // scale below 0 means 1.0
        {"one.ogg", 99, 0.5, -1700},    // trunc(49.5) = 49
        {"half.ogg", 99, -1.0, -1700},
        {"half.ogg", 100, 0.5, -2500},
        {"one.ogg", 0, 1.0, -10000},
        {"one.ogg", 100, 1.0, 0},
        {"loud.ogg", 99, 1.0, 0},       // above 100 percent plays at full volume
    };
    for (auto& c : cases) {
        g_SettingsValues.soundVolume = c.soundVolume;
        CSoundEffect* e = sound.GetSound(c.file);
        ASSERT_NE(e, nullptr);
        // A value that no case expects, so the volume read afterwards must have been set by Play.
        e->GetBuffer()->SetVolume(-5000);
        e->Play(0, c.scale);
        EXPECT_EQ(e->GetBuffer()->GetVolume(), c.mb) << c.file << " at " << c.soundVolume << " x " << c.scale;
        EXPECT_TRUE(e->IsPlaying());
        e->Stop();
        EXPECT_FALSE(e->IsPlaying());
    }
    // A negative factor leaves the volume alone.
    CSoundEffect* neg = sound.GetSound("neg.ogg");
    neg->GetBuffer()->SetVolume(-4321);
    neg->Play(0, -1.0);
    EXPECT_EQ(neg->GetBuffer()->GetVolume(), -4321);
}

TEST_F(SoundEffectsTest, MinimumRestartTime) {
    Start();
    AddSound("tick.ogg", mono);   // 22,050 Hz mono: 44,100 bytes a second, 0.2 s long
    CSoundEffect* e = sound.GetSound("tick.ogg");
    ASSERT_NE(e, nullptr);
    std::vector<int16_t> out(2 * 8000);
    auto position = [&] {
        uint32_t p = 0;
        e->GetBuffer()->GetPosition(&p);
        return p;
    };

    e->Play(100, -1.0);
    mixer.Mix(out.data(), 2000);             // 1,000 source frames: 2,000 bytes, under 100 ms
    ASSERT_EQ(position(), 2000u);
    // 100 ms of this sound is 4,410 bytes. At 2,000 bytes the call is ignored, while the 5,000
    // reached further down lies past the limit and starts the sound again from 0.
    e->Play(100, -1.0);
    EXPECT_EQ(position(), 2000u) << "played for less than 100 ms: keeps playing";
    e->Play(0, -1.0);
    EXPECT_EQ(position(), 0u) << "no minimum: restarts at once";

    mixer.Mix(out.data(), 5000);             // 5,000 bytes, past 100 ms
    e->Play(100, -1.0);
    EXPECT_EQ(position(), 0u);
    EXPECT_TRUE(e->IsPlaying());

    // A sound that has ended restarts whatever the minimum.
    mixer.Mix(out.data(), 8000);
    mixer.Mix(out.data(), 8000);
    ASSERT_FALSE(e->IsPlaying());
    e->Play(60000, -1.0);
    EXPECT_TRUE(e->IsPlaying());
    // A long minimum does not wrap around 32 bits.
    mixer.Mix(out.data(), 2000);
    e->Play(200000, -1.0);
    EXPECT_EQ(position(), 2000u);
}

TEST_F(SoundEffectsTest, ApplyVolumesSetsMusicAndEveryEffect) {
    Volumes("<Sample file=\"half.ogg\" volume=\"0.5\"/>");
    Start();
    AddSound("one.ogg", mono);
    AddSound("half.ogg", mono);
    CSoundEffect* one = sound.GetSound("one.ogg");
    CSoundEffect* half = sound.GetSound("half.ogg");
    ASSERT_TRUE(one && half);
    plat::MixerBuffer* music = sound.GetStreamBuffer();
    ASSERT_NE(music, nullptr);

    g_SettingsValues.soundVolume = 99;
    // The effects follow the setting of 99: the plain one gets -33, and the halved one gets
    // trunc(99 * 0.5) = 49, which is -1700. The music takes the 50 passed in.
    sound.ApplyVolumes(50, 0);   // the effects percent given does not count
    EXPECT_EQ(music->GetVolume(), -1666);
    EXPECT_EQ(one->GetBuffer()->GetVolume(), -33);
    EXPECT_EQ(half->GetBuffer()->GetVolume(), -1700);

    g_SettingsValues.musicVolume = 100;
    g_SettingsValues.soundVolume = 0;
    sound.ApplySettingsVolumes();
    EXPECT_EQ(music->GetVolume(), 0);
    EXPECT_EQ(one->GetBuffer()->GetVolume(), -10000);
    EXPECT_EQ(half->GetBuffer()->GetVolume(), -10000);

    // The slider: only the music.
    sound.SetMusicVolume(62, 100);
    EXPECT_EQ(music->GetVolume(), -1266);
    EXPECT_EQ(one->GetBuffer()->GetVolume(), -10000);
}

TEST_F(SoundEffectsTest, PlayAtAttenuation) {
    Start();
    AddSound("adjust.ogg", mono);
    CSoundEffect* e = sound.GetSound("adjust.ogg");
    ASSERT_NE(e, nullptr);
    // Takes millibels directly: the setting of 99 with factor 1.0 would have given -33 instead.
    e->PlayAtAttenuation(-1666);
    EXPECT_EQ(e->GetBuffer()->GetVolume(), -1666);
    EXPECT_TRUE(e->IsPlaying());
}

TEST(SoundDeviceTest, InitOnTheAudioDeviceAndShutdown) {
    // The zero keeps a driver already chosen in the environment. The variable has to be set before
    // Init opens the device; SDL's dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ScopedFakePyx pyx;
    CSoundManager sound;
    // Called without a mixer, Init provides an open one itself, and Shutdown lets go of it again,
    // so GetMixer turns null.
    ASSERT_TRUE(sound.Init());
    EXPECT_TRUE(sound.IsInitialised());
    ASSERT_NE(sound.GetMixer(), nullptr);
    EXPECT_TRUE(sound.GetMixer()->IsOpen());
    EXPECT_EQ(sound.GetStreamBuffer()->Size(), (uint32_t)CSoundManager::STREAM_BYTES);
    sound.Shutdown();
    EXPECT_FALSE(sound.IsInitialised());
    EXPECT_EQ(sound.GetMixer(), nullptr);
}
