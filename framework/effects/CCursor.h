// The game's own mouse pointer, and what fills the screen outside the 1024 x 768 logical area
// when the wide-screen fitting is active (patterned sides or black bars).
#pragma once

class CSprite;

class CCursor {
public:
    CCursor() = default;
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;

    // Gets the pointer and side-pattern pictures; false when one is missing.
    bool Load();
    // Pointer geometry from the screen scale.
    void Rescale();
    // Hides the system pointer while the custom one is in use.
    void ApplyCursorSetting();
    void Update(float dt);
    void Render();

    void RenderCursor(double px, double py);
    void RenderSidePatterns();
    void RenderLetterboxBars(int height);

    unsigned char over = 0;
    double x = 0, y = 0;
    int width = 42, height = 55;
    int hotX = 8, hotY = 0;
    int scaledWidth = 42, scaledHeight = 55, scaledHotX = 8, scaledHotY = 0;
    CSprite* pointer = nullptr;
    CSprite* sidePatterns[2] = {nullptr, nullptr};
    int border = 0;
};
