// The key table: SDL keycodes to Windows-style virtual-key codes (US layout positions for the
// punctuation keys, as the game's key names expect).
#include "engine/platform/Keys.h"

#include <SDL.h>

namespace plat {

// Letters, digits and F keys run in step in both numberings, so they map by offset: SDLK_c is 'a'
// + 2 and gives 'A' + 2, 0x43. The rest goes through the switch.
int VirtualKeyFromSdl(int k) {
    if (k >= SDLK_a && k <= SDLK_z) return k - SDLK_a + 'A';
    if (k >= SDLK_0 && k <= SDLK_9) return k - SDLK_0 + '0';
    if (k >= SDLK_F1 && k <= SDLK_F12) return 0x70 + (k - SDLK_F1);
    // SDL's F13..F24 do not follow on from its F12, so they need a range of their own; the results
    // do follow on, 0x7C being 0x70 + 12.
    if (k >= SDLK_F13 && k <= SDLK_F24) return 0x7C + (k - SDLK_F13);
    switch (k) {
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return 0x09;
        case SDLK_CLEAR: return 0x0C;
        case SDLK_RETURN: return 0x0D;
        case SDLK_KP_ENTER: return 0x0D;
        // Left and right modifiers share one code, so the side is lost here.
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
        case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
        case SDLK_LALT: case SDLK_RALT: return 0x12;
        case SDLK_PAUSE: return 0x13;
        case SDLK_CAPSLOCK: return 0x14;
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_SPACE: return 0x20;
        case SDLK_PAGEUP: return 0x21;
        case SDLK_PAGEDOWN: return 0x22;
        case SDLK_END: return 0x23;
        case SDLK_HOME: return 0x24;
        case SDLK_LEFT: return 0x25;
        case SDLK_UP: return 0x26;
        case SDLK_RIGHT: return 0x27;
        case SDLK_DOWN: return 0x28;
        case SDLK_PRINTSCREEN: return 0x2C;
        case SDLK_INSERT: return 0x2D;
        case SDLK_DELETE: return 0x2E;
        case SDLK_LGUI: return 0x5B;
        case SDLK_RGUI: return 0x5C;
        case SDLK_APPLICATION: return 0x5D;
        case SDLK_KP_0: return 0x60;
        case SDLK_KP_1: return 0x61;
        case SDLK_KP_2: return 0x62;
        case SDLK_KP_3: return 0x63;
        case SDLK_KP_4: return 0x64;
        case SDLK_KP_5: return 0x65;
        case SDLK_KP_6: return 0x66;
        case SDLK_KP_7: return 0x67;
        case SDLK_KP_8: return 0x68;
        case SDLK_KP_9: return 0x69;
        case SDLK_KP_MULTIPLY: return 0x6A;
        case SDLK_KP_PLUS: return 0x6B;
        case SDLK_KP_MINUS: return 0x6D;
        case SDLK_KP_PERIOD: return 0x6E;
        case SDLK_KP_DIVIDE: return 0x6F;
        case SDLK_NUMLOCKCLEAR: return 0x90;
        case SDLK_SCROLLLOCK: return 0x91;
        case SDLK_SEMICOLON: return 0xBA;
        case SDLK_EQUALS: return 0xBB;
        // Layouts with a plus key of its own report SDLK_PLUS; it shares the code of the equals
        // key.
        case SDLK_PLUS: return 0xBB;
        case SDLK_COMMA: return 0xBC;
        case SDLK_MINUS: return 0xBD;
        case SDLK_PERIOD: return 0xBE;
        case SDLK_SLASH: return 0xBF;
        case SDLK_BACKQUOTE: return 0xC0;
        case SDLK_LEFTBRACKET: return 0xDB;
        case SDLK_BACKSLASH: return 0xDC;
        case SDLK_RIGHTBRACKET: return 0xDD;
        case SDLK_QUOTE: return 0xDE;
        default: return 0;
    }
}

// Looks the code up backwards: each key held down is translated and compared, since several keys
// can share one code.
bool IsVirtualKeyHeld(int vk) {
    // Refusing 0 matters: it is what unmapped keys translate to, so one held down would match.
    if (vk < 1 || vk > 255) return false;
    if (vk == 1 || vk == 2 || vk == 4) {
        Uint32 b = SDL_GetMouseState(nullptr, nullptr);
        // SDL orders the buttons differently: code 2 tests its bit for the right button, which is
        // 4, and code 4 tests the middle one, which is 2.
        Uint32 mask = vk == 1 ? SDL_BUTTON_LMASK : vk == 2 ? SDL_BUTTON_RMASK : SDL_BUTTON_MMASK;
        return (b & mask) != 0;
    }
    int n = 0;
    const Uint8* state = SDL_GetKeyboardState(&n);
    if (!state) return false;
    for (int sc = 0; sc < n; ++sc) {
        if (state[sc] && VirtualKeyFromSdl(SDL_GetKeyFromScancode(SDL_Scancode(sc))) == vk) return true;
    }
    return false;
}

}  // namespace plat
