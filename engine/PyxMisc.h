// Ini, splash and engine sound path state of PYX_Impl.
#pragma once

#include "engine/pyx.h"

#include <cstddef>
#include <cstdint>

struct PyxMisc {
    char iniResult[256] = {0};     // Ini_GetString's result, valid until the next call
    // Splash.
    pyxTexture splashTex = 0;
    pyxQuad splashQuad{};
    float splashClock = 0.0f;
    // The engine's own sound library is not part of this build: it is never loaded.
    bool soundLoaded = false;
};

// The splash picture embedded in the program (a 128 x 128 PNG).
extern const unsigned char kSplashPng[];
extern const size_t kSplashPngSize;

// Splash alpha at `clock` seconds into the splash; false once it is over (1.25 s).
bool SplashAlpha(float clock, int* alpha);
