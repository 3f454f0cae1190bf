// Our small platform layer over SDL2 and POSIX. Nothing above engine/ sees SDL.
//
// This header holds the window, the message pump, the clock, the folders, the message box and
// the power status. The other services live beside it, each in its own header:
//   GLDevice.h (the OpenGL device), Keys.h (SDL keys to virtual-key codes),
//   Files.h (file system names, mapping, enumeration), Mixer.h (the audio mixer).
#pragma once

#include <cstdint>
#include <string>

namespace plat {

enum EventType {
    EV_NONE = 0,
    EV_CLOSE_REQUEST,   // the window's close button or Alt+F4 through the window manager
    EV_QUIT,            // the process was asked to quit
    EV_FOCUS_GAINED,
    EV_FOCUS_LOST,
    EV_MINIMIZED,
    EV_RESTORED,
    EV_MAXIMIZED,       // stands in for the caption double click
    EV_RESIZED,         // x, y = new drawable size
    EV_EXPOSED,
    EV_MOUSE_ENTER,
    EV_MOUSE_LEAVE,
    EV_KEY_DOWN,        // vk = virtual-key code, repeat, mods
    EV_KEY_UP,
    EV_TEXT,            // text = UTF-8 text of the key press just before
    EV_MOUSE_DOWN,      // button 1 left, 2 right, 4 middle; clicks = SDL click count
    EV_MOUSE_UP,
    EV_MOUSE_MOVE,
    EV_WHEEL,           // wheel = notches (positive away from the user)
};

// Modifier and lock bits, the same values as PYX_INP_*.
enum { MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4, MOD_CAPS = 8, MOD_SCROLL = 0x10, MOD_NUM = 0x20 };

struct Event {
    EventType type = EV_NONE;
    int vk = 0;
    int sdlKey = 0;
    int mods = 0;
    bool repeat = false;
    char text[32] = {0};
    int button = 0;
    int clicks = 0;
    int x = 0, y = 0;        // mouse position in window pixels
    int wheel = 0;
};

bool Init();                 // video and events; safe to call more than once
void Quit();

uint32_t Milliseconds();     // monotonic millisecond clock
void SleepMs(uint32_t ms);

// Gives the heap's free pages back to the system: for when a screen closes, after which the
// memory its frames and pictures took is free but would otherwise stay with the process. With
// frames, once that many more frames have been presented: much of what a screen held (its
// widgets, the driver's copies of its pictures and draws) is freed a frame or two after it closes.
void ReturnFreeMemory(int frames = 0);
void FramePresented();   // the window's device calls this once a frame

std::string ProgramFolder(); // folder of /proc/self/exe, ends with '/'
std::string UserDataFolder();// $XDG_DATA_HOME/Brightmoor (made 0700), ends with '/'; program folder when none

// Message box: SDL's simple message box and a line on stderr; a hook replaces both (tests).
typedef void (*MessageBoxHook)(const char* text, const char* caption);
void SetMessageBoxHook(MessageBoxHook hook);
void MessageBox(const char* text, const char* caption);

// -1 mains power, 0..100 battery percent, -2 unknown.
int PowerStatus();

// Opens http, https and mailto links without control characters; anything else is refused.
bool IsSafeUrl(const char* url);
bool OpenUrl(const char* url);
typedef bool (*OpenUrlHook)(const char* url);
void SetOpenUrlHook(OpenUrlHook hook);

// Desktop (primary display) size; false when it cannot be read.
bool DesktopSize(int* w, int* h);

// Window (an SDL_Window* behind the handle). Created shown, OpenGL-capable; its framebuffer has a
// 16-bit depth buffer when depth is asked for.
void* CreateWindow(const char* titleUtf8, int w, int h, bool fullscreen, bool depth = false);
// Tests: the next windows are made w x h whatever size is asked (0, 0 ends it), standing in for a
// window manager that sizes the window itself.
void SetWindowSizeOverride(int w, int h);
void ApplyWindowSizeOverride(int* w, int* h);
// Tests: the next windows ask for a framebuffer with this many alpha bits (0: whatever the
// display offers), standing in for a desktop whose visuals carry alpha.
void SetWindowAlphaBits(int bits);
// Shows or hides the system pointer over the game's windows.
void ShowSystemCursor(bool show);
// The window's size in window pixels (mouse coordinates); false without a window.
bool WindowSize(void* window, int* w, int* h);
void DestroyWindow(void* window);
void SetWindowTitle(void* window, const char* titleUtf8);
// Sets the window's icon from 32-bit ARGB pixels (row 0 at the top).
void SetWindowIconPixels(void* window, int width, int height, const uint32_t* argb);
bool PollEvent(void* window, Event* ev);

// Text is Windows-1252 inside the game; UTF-8 only at the platform boundary.
std::string Cp1252ToUtf8(const std::string& s);
std::string Utf8ToCp1252(const std::string& s);
// Windows-1252 bytes <-> Unicode code points. Bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D have none
// and give 0; code points with no Windows-1252 byte give -1.
uint32_t Cp1252ToUnicode(unsigned char c);
int UnicodeToCp1252(uint32_t cp);
// Appends the UTF-8 bytes of one code point (at most U+10FFFF).
void AppendUtf8(std::string& out, uint32_t cp);

}  // namespace plat
