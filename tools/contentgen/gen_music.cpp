// The music: "music\menu.ogg", the four match-3 tracks, the silent track and the outro.
// 16-bit stereo 44.1 kHz. Each track is a whole number of bars whose length is a whole number of
// the player's half-second chunks, and the notes ringing past the end are folded into the
// beginning, so every track loops without a seam.
#include "tools/contentgen/Synth.h"

#include <string>

namespace {

using namespace synth;

struct Track {
    const char* name;
    int bpm;
    int beatsPerBar;
    int bars;
    int key;                          // MIDI root of the key
    std::vector<std::vector<int>> chords;  // per bar, semitones above the key (cycled)
    const std::vector<Partial>* lead;
    const std::vector<Partial>* comp;
    double swing;                     // 0 = straight
    bool drums;
    uint64_t seed;
};

const int kMajor[] = {0, 2, 4, 5, 7, 9, 11};

// Nearest scale tone at or above `semi` (semitones above the key).
int Snap(int semi) {
    for (;;) {
        int m = ((semi % 12) + 12) % 12;
        for (int s : kMajor)
            if (s == m) return semi;
        ++semi;
    }
}

void Render(gen::GenContext& ctx, const Track& t) {
    const double beat = 60.0 / t.bpm;
    const size_t frames = static_cast<size_t>(std::lround(t.bars * t.beatsPerBar * beat * kRate));
    Buffer b(2, frames, true);
    gen::Rng rng(t.seed);
    const int phrase = 4;  // bars; the melody of a phrase is repeated with a variation
    std::vector<std::vector<int>> motif(phrase);
    for (int bar = 0; bar < t.bars; ++bar) {
        const std::vector<int>& ch = t.chords[bar % t.chords.size()];
        const double t0 = bar * t.beatsPerBar * beat;
        const double barLen = t.beatsPerBar * beat;
        // Pad: the chord held over the bar, softly.
        for (size_t i = 0; i < ch.size(); ++i)
            Note(b, t0, barLen * 1.1, NoteHz(t.key + ch[i]), 0.07, *t.comp, barLen * 0.25, barLen * 0.8,
                 (i % 2 ? 0.35 : -0.35));
        // Bass on the first beat (and the middle of 4/4 bars).
        Note(b, t0, beat * 1.8, NoteHz(t.key - 12 + ch[0]), 0.28, Harp(), 0.005, beat * 0.7, 0);
        if (t.beatsPerBar == 4) Note(b, t0 + 2 * beat, beat * 1.8, NoteHz(t.key - 12 + ch[0] + 7), 0.2, Harp(), 0.005, beat * 0.6, 0);
        // Broken chord in eighths.
        for (int e = 0; e < t.beatsPerBar * 2; ++e) {
            const double at = t0 + e * beat / 2 + (e % 2 ? t.swing * beat / 2 : 0);
            const int n = ch[(e * 2 + (e / 2)) % ch.size()] + 12;
            Note(b, at, beat * 1.2, NoteHz(t.key + n), 0.09, Harp(), 0.003, beat * 0.35, 0.4 * ((e % 4) - 1.5) / 1.5);
        }
        // Melody: made fresh in the first phrase, then varied.
        std::vector<int>& m = motif[bar % phrase];
        const bool fresh = bar < phrase;
        if (fresh) {
            m.clear();
            for (int k = 0; k < t.beatsPerBar; ++k) {
                const int tone = ch[rng.Int(static_cast<int>(ch.size()))] + 12;
                m.push_back(rng.Int(4) == 0 ? -1 : Snap(tone + (rng.Int(3) == 0 ? 2 : 0)));
            }
        }
        const bool lastBar = bar == t.bars - 1;
        for (int k = 0; k < t.beatsPerBar; ++k) {
            int n = m[k];
            if (!fresh && n >= 0 && rng.Int(3) == 0) n = Snap(n + 2);
            if (lastBar && k == t.beatsPerBar - 1) n = -1;  // breathe before the loop
            if (n < 0) continue;
            const double at = t0 + k * beat + (k % 2 ? t.swing * beat * 0.25 : 0);
            Note(b, at, beat * 1.6, NoteHz(t.key + n + 12), 0.16, *t.lead, 0.02, beat * 0.8, 0.15, 0.12);
        }
        if (t.drums) {
            for (int k = 0; k < t.beatsPerBar; ++k) {
                const double at = t0 + k * beat;
                if (k == 0 || (t.beatsPerBar == 4 && k == 2))
                    Sweep(b, at, 0.25, 120, 50, 0.35, Sine(), 0.002, 0.06, 0);
                Noise(b, rng, at + beat / 2, 0.05, 7000, 6000, 2, 0.07, 0.001, 0.015, 0.3);
                Noise(b, rng, at, 0.04, 7000, 6000, 2, 0.05, 0.001, 0.01, -0.3);
            }
        }
    }
    ctx.WriteOgg(std::string("music\\") + t.name, b.ToPcm(0.7), 2, kRate);
}

void GenMusic(gen::GenContext& ctx) {
    // Chord shapes, semitones above the key.
    const std::vector<int> I = {0, 4, 7}, ii = {2, 5, 9}, iii = {4, 7, 11}, IV = {5, 9, 12}, V = {7, 11, 14},
                           vi = {9, 12, 16}, Imaj7 = {0, 4, 7, 11}, IVmaj7 = {5, 9, 12, 16};
    const Track tracks[] = {
        // bpm, beats, bars chosen so the length is a whole number of half seconds
        {"menu.ogg", 80, 4, 16, 60, {Imaj7, vi, IVmaj7, V}, &Flute(), &Flute(), 0, false, 11},
        {"mustrack1.ogg", 120, 4, 16, 62, {I, V, vi, IV}, &Bell(), &Flute(), 0.2, true, 12},
        {"mustrack2.ogg", 90, 4, 12, 57, {I, iii, IV, V, vi, IV}, &Harp(), &Flute(), 0, true, 13},
        {"mustrack3.ogg", 100, 4, 20, 65, {I, vi, ii, V, I}, &Flute(), &Flute(), 0.15, true, 14},
        {"mustrack4.ogg", 120, 3, 16, 55, {I, IV, V, I}, &Bell(), &Flute(), 0, false, 15},
        {"outro.ogg", 80, 4, 12, 60, {IVmaj7, Imaj7, ii, V, IV, I}, &Harp(), &Flute(), 0, false, 16},
    };
    for (const Track& t : tracks) {
        Render(ctx, t);
        if (ctx.failed) return;
    }
    // The pause between match-3 tracks: 20 s of silence.
    std::vector<int16_t> silence(static_cast<size_t>(20 * kRate) * 2, 0);
    ctx.WriteOgg("music\\silence.ogg", silence, 2, kRate);
}

}  // namespace

BM_CONTENTGEN("music", GenMusic);
