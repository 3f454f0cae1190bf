// The whole game in this process with SDL's disk audio driver: once the logos are skipped the
// menu music streams, and what reaches the audio device is real sound, not silence.
#include "app/CWyvernApp.h"
#include "tests/support/E2EScript.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

uint32_t s_musicSince = 0;

void Hook(int frame) {
    if (!g_pApp) return;
    if (g_pApp->GetState() == APP_STATE_LOGO) {
        if (frame % 10 == 5) PushKey(SDLK_ESCAPE, nullptr);   // Escape cuts each logo short
        return;
    }
    // The loading screen starts the menu music; let it stream for a few seconds of real time.
    if (!s_musicSince) s_musicSince = SDL_GetTicks();
    if (SDL_GetTicks() - s_musicSince > 4000) PushQuit();
}

TEST(MenuMusic, StreamsAudibleSamplesToTheDevice) {
    std::string home;
    ASSERT_NO_FATAL_FAILURE(PrepareGameRun("menu_music", &home));
    const std::string audio = home + "/audio.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);

    s_musicSince = 0;   // a run before this one in the same process must not shorten it
    EXPECT_EQ(RunScripted(Hook), 0);
    ASSERT_NE(s_musicSince, 0u) << "the logos never ended";

    // The mixer's device plays 16-bit stereo: find the loudest stretch of the recording.
    const std::string bytes = ReadFile(audio);
    const size_t samples = bytes.size() / 2;
    ASSERT_GT(samples, 44100u) << "less than half a second reached the device";
    std::vector<int16_t> pcm(samples);
    memcpy(pcm.data(), bytes.data(), samples * 2);
    double bestRms = 0;
    int peak = 0;
    const size_t window = 4410;
    for (size_t start = 0; start + window <= samples; start += window) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i) {
            sum += double(pcm[i]) * pcm[i];
            peak = std::max(peak, std::abs(int(pcm[i])));
        }
        bestRms = std::max(bestRms, std::sqrt(sum / window));
    }
    EXPECT_GT(peak, 1000) << "the music never rose above a whisper";
    EXPECT_GT(bestRms, 200.0);
}

}  // namespace
