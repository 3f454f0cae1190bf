// Ogg Vorbis decoding on arbitrary bytes, both ways the game decodes: a sound effect decoded
// whole into a mixer buffer, and a music track streamed by the music thread chunk by chunk.
// Nothing may crash, hang or read outside the bytes; a decoded effect has a buffer and a rate.
#include "engine/platform/Mixer.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/sound/CSoundManager.h"
#include "tests/support/FakePyx.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The music thread's clock without real waiting: every wait is over at once, so the thread
// streams as fast as it decodes; it only counts its turns.
class CountingClock : public CSoundManager::MusicClock {
public:
    uint32_t Now() override { return m_now.load(); }
    bool WaitForStop(CSoundManager::StopEvent& ev, uint32_t ms) override {
        m_now += ms;
        ++turns;
        if (ev.IsSet()) return true;
        std::this_thread::yield();
        return ev.IsSet();
    }
    std::atomic<int> turns{0};

private:
    std::atomic<uint32_t> m_now{0};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakePyx pyx;
    g_pPyx = &pyx;
    SettingsValues saved = g_SettingsValues;
    g_SettingsValues.musicVolume = 62;
    g_SettingsValues.soundVolume = 99;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    pyx.files["sound\\fuzz.ogg"] = bytes;
    pyx.files["music\\menu.ogg"] = bytes;
    {
        CResourceManager cache;
        g_pResourceManager = &cache;
        plat::Mixer mixer;
        CountingClock clock;
        CSoundManager sound;
        sound.SetMusicClock(&clock);
        if (sound.Init(&mixer)) {
            // The effect: decoded whole or refused.
            if (CSoundEffect* e = sound.GetSound("fuzz.ogg")) {
                if (!e->GetBuffer() || e->GetBytesPerSecond() == 0) abort();
            }
            // The music: a few dozen turns of the streamer over the same bytes, mixed meanwhile.
            sound.PlayMusic(MUSIC_GROUP_MENU, 100);
            int16_t out[512];
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (sound.HasMusicThread() && !sound.IsMusicThreadFinished() && clock.turns < 40 &&
                   std::chrono::steady_clock::now() < deadline) {
                mixer.Mix(out, 256);
                std::this_thread::yield();
            }
            sound.Shutdown();
        }
        g_pResourceManager = nullptr;
    }
    g_SettingsValues = saved;
    g_pPyx = nullptr;
    return 0;
}
