// The zhuk kinds and the eased turn.
#include "match3/items/CM3Zhuk.h"

#include <cstdio>

int ZhukHitsAtSpawn(int kind) {
    return kind == M3_ZHUK_STRONG || kind == M3_ZHUK_STRONG_COIN ? 4 : 1;
}

bool ZhukLeavesCoin(int kind) { return kind == M3_ZHUK_COIN || kind == M3_ZHUK_STRONG_COIN; }

// An empty string is written first, so a kind without a label, or a strong zhuk on its last hit,
// leaves valid empty text in the buffer.
void ZhukLabel(int kind, int hits, char* out, size_t size) {
    if (!out || size == 0) return;
    out[0] = '\0';
    switch (kind) {
        case M3_ZHUK_COIN:
            std::snprintf(out, size, "C");
            break;
        case M3_ZHUK_STRONG:
            if (hits >= 2) std::snprintf(out, size, "%d", hits);
            break;
        case M3_ZHUK_STRONG_COIN:
            if (hits >= 2) std::snprintf(out, size, "C%d", hits);
            else std::snprintf(out, size, "C");
            break;
        default:
            break;
    }
}

// Looks for the first 0.05 step that ends beyond u = t / duration and interpolates linearly
// between the samples at its two ends. For u = 0.825 that is k = 17 with w = 0.5, halfway between
// 1.064 and 1.113, so 1.0885.
double EaseOutBack(double t, double duration) {
    static const double kSamples[21] = {0,     0.014, 0.04,  0.073, 0.122, 0.174, 0.237,
                                        0.3,   0.36,  0.422, 0.5,   0.56,  0.64,  0.729,
                                        0.865, 0.994, 1.064, 1.113, 1.109, 1.029, 1.0};
    if (duration <= 0.0) return 1.0;
    const double u = t / duration;
    if (u > 1.0) return 1.0;
    if (u == 0.0) return 0.0;
    int k = 1;
    while (k <= 20 && !(0.05 * k > u)) ++k;
    // At u = 1 no step ends beyond it and k leaves the loop as 21; returning here keeps the read
    // inside the table.
    if (k > 20) return 1.0;
    const double w = (u - 0.05 * (k - 1)) / 0.05;
    return kSamples[k - 1] + (kSamples[k] - kSamples[k - 1]) * w;
}
