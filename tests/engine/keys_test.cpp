// The SDL key table and the key names.
#include "engine/PyxInput.h"
#include "engine/platform/Keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

// Checks the way from an SDL keycode to a Windows virtual-key code, and from that code to the name
// shown for it. A result of 0 means the key is not mapped, and "?" means a code has no name.
// Held-key queries use the same codes and must answer false outside the table.
TEST(Keys, SdlKeycodesMapToVirtualKeys) {
    // The mapping cannot be turned round, because several keys share a code: both Shift keys give
    // 0x10, and the keypad's Enter gives 0x0D like Return. The two Win keys stay apart as 0x5B and
    // 0x5C.
    const int table[][2] = {
        {SDLK_a, 'A'}, {SDLK_z, 'Z'}, {SDLK_0, '0'}, {SDLK_9, '9'},
        {SDLK_KP_0, 0x60}, {SDLK_KP_9, 0x69}, {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B},
        {SDLK_KP_MINUS, 0x6D}, {SDLK_KP_PERIOD, 0x6E}, {SDLK_KP_DIVIDE, 0x6F}, {SDLK_KP_ENTER, 0x0D},
        {SDLK_SEMICOLON, 0xBA}, {SDLK_EQUALS, 0xBB}, {SDLK_COMMA, 0xBC}, {SDLK_MINUS, 0xBD},
        {SDLK_PERIOD, 0xBE}, {SDLK_SLASH, 0xBF}, {SDLK_BACKQUOTE, 0xC0}, {SDLK_LEFTBRACKET, 0xDB},
        {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
        {SDLK_LSHIFT, 0x10}, {SDLK_RSHIFT, 0x10}, {SDLK_LCTRL, 0x11}, {SDLK_RCTRL, 0x11},
        {SDLK_LALT, 0x12}, {SDLK_RALT, 0x12},
        {SDLK_F1, 0x70}, {SDLK_F12, 0x7B},
        {SDLK_LEFT, 0x25}, {SDLK_UP, 0x26}, {SDLK_RIGHT, 0x27}, {SDLK_DOWN, 0x28},
        {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09}, {SDLK_RETURN, 0x0D}, {SDLK_ESCAPE, 0x1B},
        {SDLK_SPACE, 0x20}, {SDLK_PAGEUP, 0x21}, {SDLK_PAGEDOWN, 0x22}, {SDLK_END, 0x23}, {SDLK_HOME, 0x24},
        {SDLK_INSERT, 0x2D}, {SDLK_DELETE, 0x2E}, {SDLK_PAUSE, 0x13}, {SDLK_CAPSLOCK, 0x14},
        {SDLK_NUMLOCKCLEAR, 0x90}, {SDLK_SCROLLLOCK, 0x91}, {SDLK_LGUI, 0x5B}, {SDLK_RGUI, 0x5C},
        {SDLK_APPLICATION, 0x5D},
        {SDLK_UNKNOWN, 0}, {SDLK_MUTE, 0},
    };
    for (const auto& t : table) EXPECT_EQ(plat::VirtualKeyFromSdl(t[0]), t[1]) << SDL_GetKeyName(t[0]);
}

TEST(Keys, EveryMappedKeyHasAName) {
    // What the table produces, Input_GetKeyName must be able to name (the options and help use it).
    for (int k = SDLK_SPACE; k <= SDLK_z; ++k) {
        // The keycodes from space to z are plain ASCII values, so the loop also meets numbers that
        // belong to no key. Those give 0 and are skipped. Arrows and function keys lie far above
        // this range and are covered by the name table below.
        int vk = plat::VirtualKeyFromSdl(k);
        if (vk) {
            EXPECT_STRNE(PyxKeyName(vk), "?") << k;
        }
    }
}

TEST(Keys, NameTable) {
    struct Case {
        int vk;
        const char* name;
    };
    const Case cases[] = {
        {0x01, "Left Mouse Button"}, {0x02, "Right Mouse Button"}, {0x04, "Middle Mouse Button"},
        {0x08, "Backspace"}, {0x09, "Tab"}, {0x0D, "Enter"}, {0x10, "Shift"}, {0x11, "Ctrl"}, {0x12, "Alt"},
        {0x13, "Pause"}, {0x14, "Caps Lock"}, {0x1B, "Escape"}, {0x20, "Space"}, {0x21, "Page Up"},
        {0x22, "Page Down"}, {0x23, "End"}, {0x24, "Home"}, {0x25, "Left Arrow"}, {0x26, "Up Arrow"},
        {0x27, "Right Arrow"}, {0x28, "Down Arrow"}, {0x2D, "Insert"}, {0x2E, "Delete"},
        {0x30, "0"}, {0x39, "9"}, {0x41, "A"}, {0x5A, "Z"}, {0x5B, "Left Win"}, {0x5C, "Right Win"},
        {0x5D, "Application"}, {0x60, "NumPad 0"}, {0x69, "NumPad 9"}, {0x6A, "Multiply"}, {0x6B, "Add"},
        {0x6D, "Subtract"}, {0x6E, "Decimal"}, {0x6F, "Divide"}, {0x70, "F1"}, {0x7B, "F12"},
        {0x90, "Num Lock"}, {0x91, "Scroll Lock"}, {0xBA, "Semicolon"}, {0xBB, "Equals"}, {0xBC, "Comma"},
        {0xBD, "Minus"}, {0xBE, "Period"}, {0xBF, "Slash"}, {0xC0, "Grave"}, {0xDB, "Left bracket"},
        {0xDC, "Backslash"}, {0xDD, "Right bracket"}, {0xDE, "Apostrophe"},
        // Unnamed codes and codes outside the table.
        {0x00, "?"}, {0x03, "?"}, {0x6C, "?"}, {0x7C, "?"}, {0xFF, "?"}, {-1, "?"}, {256, "?"}, {100000, "?"},
    };
    for (const Case& c : cases) EXPECT_STREQ(PyxKeyName(c.vk), c.name) << c.vk;
    int named = 0;
    // Comparing as std::string compares the text; two bare pointers would be compared by address.
    // Each named code adds one.
    for (int k = 0; k < 256; ++k) named += std::string(PyxKeyName(k)) != "?";
    // The sum is 102, with 10 digits, 26 letters and 12 function keys among its groups. A name
    // added or lost anywhere in the 256 codes changes the count, even for a code that has no row
    // above.
    EXPECT_EQ(named, 3 + 3 + 3 + 4 + 8 + 2 + 10 + 26 + 3 + 10 + 5 + 12 + 2 + 7 + 4);
}

TEST(Keys, KeyStateOutsideTheTableIsFalse) {
    EXPECT_FALSE(plat::IsVirtualKeyHeld(-1));
    // 0 is also what an unmapped SDL key turns into, so it must never read as held.
    EXPECT_FALSE(plat::IsVirtualKeyHeld(0));
    EXPECT_FALSE(plat::IsVirtualKeyHeld(256));
}
