// The zhuk, a beetle that sits on a board cell: what each of its five kinds does, the eased turn
// of its drawing, and the entry of a zhuk flying off the board.
#pragma once

#include <cstddef>

class CFlightPath;
class CSceneAnim;

// Kinds as the level file gives them (the Zhuk attribute).
enum M3ZhukKind {
    M3_ZHUK_PLAIN = 1,         // one hit
    M3_ZHUK_COIN = 2,          // one hit, leaves a plain coin for a standard piece under it
    M3_ZHUK_STRONG = 3,        // four hits
    M3_ZHUK_STRONG_COIN = 4,   // four hits, leaves a coin
    M3_ZHUK_SLEEPER = 5,       // one hit; becomes plain and active at the first activation
};
const int M3_ZHUK_KIND_COUNT = 5;

inline bool IsValidZhukKind(int kind) { return kind >= 1 && kind <= M3_ZHUK_KIND_COUNT; }
// Hits a zhuk of the kind takes before it flies off.
int ZhukHitsAtSpawn(int kind);
// A zhuk of the kind turns the standard piece under it into a plain coin when it dies.
bool ZhukLeavesCoin(int kind);
// The text drawn over a zhuk of the kind with `hits` left ("" for none) into out (size bytes).
void ZhukLabel(int kind, int hits, char* out, size_t size);

// A sampled ease with an overshoot: 0 at t = 0, 1 from t = duration on, up to 1.113 between.
double EaseOutBack(double t, double duration);

// A zhuk flying away; a null Anim is a free entry.
struct CM3FlyingZhuk {
    CFlightPath* Path = nullptr;   // owned
    CSceneAnim* Anim = nullptr;    // owned
    double Angle = 0.0;            // degrees, 0..360
    double X = 0.0, Y = 0.0;       // centre on the screen
};
