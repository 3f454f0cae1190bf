// Small additive synthesiser for the generated sounds and music. Everything is computed in
// double precision from fixed inputs (noise from gen::Rng), so the same samples come out on
// every run.
#pragma once

#include "tools/contentgen/Gen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

inline double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A mono or stereo float buffer. With `wrap` set, writes past the end come round to the start:
// the tails of the last notes of a loop ring into its beginning, so the loop has no seam.
struct Buffer {
    int channels;
    size_t frames;
    bool wrap = false;
    std::vector<double> s;
    Buffer(int ch, size_t n, bool wrapAround = false) : channels(ch), frames(n), wrap(wrapAround), s(n * ch, 0.0) {}
    void Add(size_t frame, double l, double r) {
        if (frame >= frames) {
            if (!wrap) return;
            frame %= frames;
        }
        if (channels == 1) {
            s[frame] += (l + r) * 0.5;
        } else {
            s[frame * 2] += l;
            s[frame * 2 + 1] += r;
        }
    }
    // Scales to the given peak (when louder or `always`), soft-clips, and converts to 16 bits.
    std::vector<int16_t> ToPcm(double peak, bool always = true) const {
        double m = 1e-9;
        for (double v : s) m = std::max(m, std::fabs(v));
        const double k = (always || m > peak) ? peak / m : 1.0;
        std::vector<int16_t> out(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            double v = std::tanh(s[i] * k * 1.1) / std::tanh(1.1);
            out[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        }
        return out;
    }
};

// Attack-decay envelope: linear rise over `a` seconds, then exponential fall with time constant
// `d`; a short release at `len` avoids clicks.
inline double Env(double t, double a, double d, double len) {
    if (t < 0 || t >= len) return 0;
    double e = t < a ? t / a : std::exp(-(t - a) / d);
    const double rel = std::min(0.01, len * 0.2);
    if (t > len - rel) e *= (len - t) / rel;
    return e;
}

// Partials of a voice: frequency ratio, amplitude, decay time relative to the note's.
struct Partial {
    double ratio, amp, decay;
};

inline const std::vector<Partial>& Harp() {
    static const std::vector<Partial> p = {{1, 1.0, 1.0}, {2, 0.45, 0.6}, {3, 0.22, 0.4}, {4, 0.12, 0.3}, {5, 0.06, 0.2}};
    return p;
}
inline const std::vector<Partial>& Bell() {
    static const std::vector<Partial> p = {{1, 1.0, 1.0}, {2.0, 0.5, 0.7}, {2.76, 0.35, 0.5}, {5.4, 0.2, 0.3}, {8.93, 0.08, 0.2}};
    return p;
}
inline const std::vector<Partial>& Flute() {
    static const std::vector<Partial> p = {{1, 1.0, 1.0}, {2, 0.18, 1.0}, {3, 0.08, 1.0}};
    return p;
}
inline const std::vector<Partial>& Brass() {
    static const std::vector<Partial> p = {{1, 1.0, 1.0}, {2, 0.7, 0.9}, {3, 0.5, 0.8}, {4, 0.3, 0.7}, {5, 0.2, 0.6}, {6, 0.1, 0.5}};
    return p;
}
inline const std::vector<Partial>& Sine() {
    static const std::vector<Partial> p = {{1, 1.0, 1.0}};
    return p;
}

// One note: start and length in seconds, attack and decay of the envelope, pan -1..1,
// vibrato depth in semitones (5.5 Hz). The decays run as per-sample factors, and the note stops
// early once every partial has died away.
inline void Note(Buffer& b, double start, double len, double hz, double amp, const std::vector<Partial>& parts,
                 double attack, double decay, double pan = 0, double vibrato = 0) {
    const size_t f0 = static_cast<size_t>(std::lround(start * kRate));
    const size_t n = static_cast<size_t>(len * kRate);
    const size_t na = std::max<size_t>(1, static_cast<size_t>(attack * kRate));
    const size_t nr = std::max<size_t>(1, static_cast<size_t>(std::min(0.01, len * 0.2) * kRate));
    const double gl = amp * std::sqrt(0.5 * (1 - pan)), gr = amp * std::sqrt(0.5 * (1 + pan));
    const size_t np = parts.size();
    std::vector<double> phase(np, 0.0), level(np), fall(np), step(np);
    for (size_t k = 0; k < np; ++k) {
        level[k] = parts[k].amp;
        fall[k] = std::exp(-1.0 / (decay * parts[k].decay * kRate));
        step[k] = kTwoPi * hz * parts[k].ratio / kRate;
        if (hz * parts[k].ratio > kRate * 0.45) level[k] = 0;
    }
    const double vibStep = kTwoPi * 5.5 / kRate;
    for (size_t i = 0; i < n; ++i) {
        double shape = i < na ? static_cast<double>(i) / na : 1.0;
        if (i + nr > n) shape *= static_cast<double>(n - i) / nr;
        const double vib = vibrato > 0 ? 1.0 + vibrato * 0.0578 * std::sin(vibStep * i) * std::min(1.0, i / (kRate / 3.0)) : 1.0;
        double v = 0, alive = 0;
        for (size_t k = 0; k < np; ++k) {
            phase[k] += step[k] * vib;
            v += level[k] * std::sin(phase[k]);
            if (i >= na) level[k] *= fall[k];
            alive += level[k];
        }
        v *= shape;
        b.Add(f0 + i, v * gl, v * gr);
        if (alive < 1e-5) break;
    }
}

// A pitch sweep (exponential from hz0 to hz1) with a plain envelope.
inline void Sweep(Buffer& b, double start, double len, double hz0, double hz1, double amp,
                  const std::vector<Partial>& parts, double attack, double decay, double pan = 0) {
    const size_t f0 = static_cast<size_t>(std::lround(start * kRate));
    const size_t n = static_cast<size_t>(len * kRate);
    const double gl = amp * std::sqrt(0.5 * (1 - pan)), gr = amp * std::sqrt(0.5 * (1 + pan));
    std::vector<double> phase(parts.size(), 0.0);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double hz = hz0 * std::pow(hz1 / hz0, t / len);
        double v = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            const double f = hz * parts[k].ratio;
            if (f > kRate * 0.45) continue;
            phase[k] += kTwoPi * f / kRate;
            v += parts[k].amp * Env(t, attack, decay * parts[k].decay, len) * std::sin(phase[k]);
        }
        b.Add(f0 + i, v * gl, v * gr);
    }
}

// Band-limited noise (two-pole resonant band-pass with its centre swept from hz0 to hz1).
inline void Noise(Buffer& b, gen::Rng& rng, double start, double len, double hz0, double hz1, double q, double amp,
                  double attack, double decay, double pan = 0) {
    const size_t f0 = static_cast<size_t>(std::lround(start * kRate));
    const size_t n = static_cast<size_t>(len * kRate);
    const double gl = amp * std::sqrt(0.5 * (1 - pan)), gr = amp * std::sqrt(0.5 * (1 + pan));
    double low = 0, band = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double hz = hz0 * std::pow(hz1 / hz0, t / len);
        const double f = 2 * std::sin(M_PI * std::min(hz, kRate * 0.2) / kRate);
        const double x = rng.Uniform(-1, 1);
        low += f * band;
        const double high = x - low - band / q;
        band += f * high;
        const double v = band * Env(t, attack, decay, len);
        b.Add(f0 + i, v * gl, v * gr);
    }
}

}  // namespace synth
