/*
 * Turns attribute text into colour and alignment numbers, with the caller's value standing in for
 * null text.
 */
#include "framework/gui/GuiDraw.h"

#include <cstdlib>
#include <cstring>

uint32_t ParseHexColour(const char* text, uint32_t fallback) {
    if (!text) return fallback;
    // The fallback covers null only: "ff" gives 255, while text without hex digits gives 0.
    return (uint32_t)strtoul(text, nullptr, 16);
}

int ParseHAlign(const char* text, int value) {
    if (!text) return value;
    if (!strcmp(text, "left")) return 0;
    if (!strcmp(text, "center")) return 1;
    if (!strcmp(text, "right")) return 2;
    return value;
}

int ParseVAlign(const char* text, int value) {
    if (!text) return value;
    if (!strcmp(text, "top")) return 0;
    if (!strcmp(text, "center")) return 1;
    if (!strcmp(text, "bottom")) return 2;
    return value;
}
