// Input area state of PYX_Impl: the event queue, the per-frame key bits, the mouse.
//
// PyxInput turns platform events into pyxInputEvent records on its own, so it is driven
// directly in tests; PYX_Impl feeds it and connects the capture / warp hooks to the platform.
#pragma once

#include "engine/pyx.h"

#include <cstdint>
#include <deque>
#include <functional>

namespace plat { struct Event; }

struct PyxInput {
    int lastKey = 0;
    int lastChar = 0;
    int wheel = 0;                 // notches this frame
    float mouseX = 0, mouseY = 0;
    bool mouseOver = false;
    bool captured = false;
    uint8_t keys[256] = {0};       // bit 1 went down this frame, bit 2 went up this frame
    std::deque<pyxInputEvent> queue;

    bool inWindow = false;         // between a mouse-enter and a mouse-leave
    int keyChar[256] = {0};        // character of each key's last press, for its key-up

    // A key press waits here for the text event that SDL sends right after it; any other
    // event, the end of the pump or a read of the queue sends it on without text.
    bool hasPending = false;
    int pendingKey = 0, pendingFlags = 0;

    // Platform side effects; PYX_Impl points them at SDL, tests at recorders.
    std::function<void(bool)> capture;          // take / release the mouse
    std::function<void(int, int)> warp;         // move the cursor to a client position

    // One platform event. (width, height) is the back buffer the positions are clamped to;
    // `suspended` lets consecutive mouse moves merge while no frame runs.
    void OnEvent(const plat::Event& ev, int width, int height, bool suspended);
    // Sends a waiting key press on (end of the event pump).
    void FlushPending();
    bool GetEvent(pyxInputEvent* out);
    void EndFrame();               // drops the queue and the per-frame values
    void SetMousePos(float x, float y);

private:
    void Build(int type, int key, int flags, int chr, int wheelNotches, bool hasPos, float x, float y,
               int width, int height, bool suspended);
    int pendingW = 0, pendingH = 0;
};

// The character a key press gives when SDL sends no text for it (Backspace, Tab, Enter, Escape).
int PyxControlChar(int vk);
// Input_GetKeyName's table: the key's name, "?" for unnamed codes and codes outside 0..255.
const char* PyxKeyName(int vk);
// The Windows-1252 character of the first character of UTF-8 text, 0 when it has none.
int PyxTextChar(const char* utf8);
