// Window, message pump, clock, folders, message box and power status on SDL2 and POSIX.
#include "engine/platform/Platform.h"

#include "engine/platform/Keys.h"
#include "engine/platform/Mouse.h"

#include <SDL.h>
#include <malloc.h>

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

// Set only once SDL_Init has succeeded, so a failed Init can be tried again.
static bool s_inited = false;
static MessageBoxHook s_boxHook = nullptr;
static OpenUrlHook s_urlHook = nullptr;

// Repeated calls cost nothing; DesktopSize and CreateWindow rely on that and call it themselves.
bool Init() {
    if (s_inited) return true;
    // Pictures and sounds are decoded into large buffers that live only until they reach the
    // device or the mixer: keep such blocks mapped of their own, so that freeing one gives its
    // memory back (glibc would otherwise raise the threshold and keep them in the heap).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // The driver's per-frame working memory comes and goes in the heap every frame: handing its
    // top back to the system at each free and faulting it in again cost more than drawing.
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
    // Asks X11 window managers to keep compositing behind our windows. Both hints are set before
    // SDL_Init so that they hold from the start.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Closing the window is the exit callback's to allow: no quit event behind its back.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return false;
    }
    s_inited = true;
    return true;
}

void Quit() {
    if (!s_inited) return;
    SDL_Quit();
    s_inited = false;
}

namespace {
int s_trimIn = 0;   // frames until the heap is trimmed, 0: none asked for
}

// A positive count only sets the countdown, replacing one already running; zero or less trims at
// once and cancels it.
void ReturnFreeMemory(int frames) {
    if (frames > 0) {
        s_trimIn = frames;
        return;
    }
    s_trimIn = 0;
#ifdef __GLIBC__
    // malloc_trim is glibc's own; with another C library the call does nothing but clear the
    // countdown.
    malloc_trim(0);
#endif
}

// Meant to be called once per frame shown: after ReturnFreeMemory(3) the third call trims.
void FramePresented() {
    if (s_trimIn > 0 && --s_trimIn == 0) ReturnFreeMemory(0);
}

uint32_t Milliseconds() {
    static const uint64_t start = SDL_GetPerformanceCounter();
    static const uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t ticks = SDL_GetPerformanceCounter() - start;
    // Multiplied before dividing, or everything below a whole second would be lost.
    return (uint32_t)(ticks * 1000 / freq);
}

void SleepMs(uint32_t ms) { usleep(ms * 1000); }

// The folder of the running executable with its trailing slash, so that a file name can be
// appended directly: /opt/game/run gives /opt/game/. Falls back to the current folder.
std::string ProgramFolder() {
    char buf[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return "./";
    // readlink does not terminate what it writes; the buffer has one byte more than it was offered
    // for this.
    buf[n] = 0;
    std::string p(buf);
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return "./";
    return p.substr(0, slash + 1);
}

// Makes one level only, open to the owner alone; the parent must exist. A folder already there
// counts as success, also through a symbolic link, since stat follows it.
static bool MakeDir(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Tries XDG_DATA_HOME, then .local/share under HOME, and ends at the program's folder when neither
// can be used. Relative values of either variable are ignored. The result ends in a slash.
std::string UserDataFolder() {
    std::string base;
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = getenv("HOME");
        if (home && home[0] == '/') {
            std::string local = std::string(home) + "/.local";
            // Made first because MakeDir does not create parents. Its result can be ignored: if it
            // failed, making share inside it fails below.
            MakeDir(local);
            base = local + "/share";
        }
    }
    if (!base.empty() && MakeDir(base)) {
        std::string dir = base + "/Brightmoor";
        if (MakeDir(dir)) return dir + "/";
    }
    return ProgramFolder();
}

// A null hook brings back the default, SDL's own box.
void SetMessageBoxHook(MessageBoxHook hook) { s_boxHook = hook; }

// Text and caption are taken as Windows-1252. A hook replaces everything below it, the stderr line
// included, and gets the bytes unconverted.
void MessageBox(const char* text, const char* caption) {
    if (!text) text = "";
    if (!caption) caption = "";
    if (s_boxHook) {
        s_boxHook(text, caption);
        return;
    }
    fprintf(stderr, "%s: %s\n", caption, text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Cp1252ToUtf8(caption).c_str(), Cp1252ToUtf8(text).c_str(),
                             nullptr);
}

// Battery charge in percent while running on battery; -1 when charging, charged or without a
// battery; -2 when the state or the percentage is unknown.
int PowerStatus() {
    int pct = -1;
    SDL_PowerState st = SDL_GetPowerInfo(nullptr, &pct);
    switch (st) {
        case SDL_POWERSTATE_NO_BATTERY:
        case SDL_POWERSTATE_CHARGING:
        case SDL_POWERSTATE_CHARGED:
            return -1;
        case SDL_POWERSTATE_ON_BATTERY:
            return pct >= 0 && pct <= 100 ? pct : -2;
        default:
            return -2;
    }
}

bool IsSafeUrl(const char* url) {
    if (!url) return false;
    for (const unsigned char* p = (const unsigned char*)url; *p; ++p)
        if (*p < 0x20 || *p == 0x7F) return false;
    return strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0 ||
           strncasecmp(url, "mailto:", 7) == 0;
}

void SetOpenUrlHook(OpenUrlHook hook) { s_urlHook = hook; }

bool OpenUrl(const char* url) {
    // Checked ahead of the hook, so a hook gets no address that IsSafeUrl refuses.
    if (!IsSafeUrl(url)) return false;
    if (s_urlHook) return s_urlHook(url);
    return SDL_OpenURL(url) == 0;
}

// Reports the first display, starting SDL if need be. Either pointer may be null; on failure
// neither value is written.
bool DesktopSize(int* w, int* h) {
    if (!Init()) return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    if (w) *w = mode.w;
    if (h) *h = mode.h;
    return true;
}

// A width of 0 means that no size override is set.
static int s_windowW = 0, s_windowH = 0, s_windowAlpha = 0;

// Read by CreateWindow, so it has no effect on a window that already exists.
void SetWindowAlphaBits(int bits) { s_windowAlpha = bits > 0 ? bits : 0; }

void SetWindowSizeOverride(int w, int h) {
    // Both sides count or neither: 800 x 0 clears the override, which lets ApplyWindowSizeOverride
    // test the width alone.
    s_windowW = w > 0 && h > 0 ? w : 0;
    s_windowH = w > 0 && h > 0 ? h : 0;
}

void ShowSystemCursor(bool show) {
    // Without the video system there is no cursor to change, and the request is dropped, not
    // remembered.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// Leaves both values as they were when no override is set.
void ApplyWindowSizeOverride(int* w, int* h) {
    if (s_windowW > 0) {
        *w = s_windowW;
        *h = s_windowH;
    }
}

// Unlike the window, w and h must not be null: both are read back for the result. A null window
// leaves them unwritten.
bool WindowSize(void* window, int* w, int* h) {
    if (!window) return false;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window), w, h);
    return *w > 0 && *h > 0;
}

void* CreateWindow(const char* titleUtf8, int w, int h, bool fullscreen, bool depth) {
    if (!Init()) return nullptr;
    ApplyWindowSizeOverride(&w, &h);
    // The GL attributes go before SDL_CreateWindow, which picks the window's pixel format from
    // them; set later they would not change this window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth ? 16 : 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, s_windowAlpha);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    // Covers the desktop at its current resolution instead of switching the display mode.
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A side that is not positive falls back on its own: 0 x 600 opens as 1024 x 600. The result
    // is null on failure.
    SDL_Window* win = SDL_CreateWindow(titleUtf8 ? titleUtf8 : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       w > 0 ? w : 1024, h > 0 ? h : 768, flags);
    if (!win) fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
    return win;
}

void DestroyWindow(void* window) {
    if (window) SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

void SetWindowTitle(void* window, const char* titleUtf8) {
    if (window) SDL_SetWindowTitle(static_cast<SDL_Window*>(window), titleUtf8 ? titleUtf8 : "");
}

void SetWindowIconPixels(void* window, int width, int height, const uint32_t* argb) {
    if (!window || !argb || width <= 0 || height <= 0) return;
    // The surface borrows the caller's pixels, with packed rows of width * 4 bytes; the masks
    // spell out 0xAARRGGBB. Freeing it leaves the pixels alone, and SDL keeps its own copy of the
    // icon.
    SDL_Surface* s = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                              0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (!s) return;
    SDL_SetWindowIcon(static_cast<SDL_Window*>(window), s);
    SDL_FreeSurface(s);
}

// SDL's combined masks match either side's key, so left and right Shift both give MOD_SHIFT.
static int ModBits() {
    SDL_Keymod m = SDL_GetModState();
    int bits = 0;
    if (m & KMOD_SHIFT) bits |= MOD_SHIFT;
    if (m & KMOD_CTRL) bits |= MOD_CTRL;
    if (m & KMOD_ALT) bits |= MOD_ALT;
    if (m & KMOD_CAPS) bits |= MOD_CAPS;
    if (m & KMOD_NUM) bits |= MOD_NUM;
#if SDL_VERSION_ATLEAST(2, 0, 18)
    if (m & KMOD_SCROLL) bits |= MOD_SCROLL;
#endif
    return bits;
}

// The same 1, 2, 4 that IsVirtualKeyHeld takes for the left, right and middle button. Other
// buttons give 0, which PollEvent skips.
static int ButtonBit(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 4;
        default: return 0;
    }
}

// Hands over one event per call; call it until it returns false, which means the queue is empty.
// SDL events without a counterpart break out of the switch and the loop fetches the next. The
// window is used just to measure a resize.
bool PollEvent(void* window, Event* ev) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        *ev = Event();
        // The modifiers as SDL holds them when the event is taken off the queue.
        ev->mods = ModBits();
        switch (e.type) {
            case SDL_QUIT:
                ev->type = EV_QUIT;
                return true;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: ev->type = EV_CLOSE_REQUEST; return true;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: ev->type = EV_FOCUS_GAINED; return true;
                    case SDL_WINDOWEVENT_FOCUS_LOST: ev->type = EV_FOCUS_LOST; return true;
                    case SDL_WINDOWEVENT_MINIMIZED: ev->type = EV_MINIMIZED; return true;
                    case SDL_WINDOWEVENT_RESTORED: ev->type = EV_RESTORED; return true;
                    case SDL_WINDOWEVENT_MAXIMIZED: ev->type = EV_MAXIMIZED; return true;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        ev->type = EV_RESIZED;
                        // Here x and y carry the new size in drawable pixels, which can differ
                        // from the size WindowSize reports on scaled displays.
                        if (window) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), &ev->x, &ev->y);
                        return true;
                    case SDL_WINDOWEVENT_EXPOSED: ev->type = EV_EXPOSED; return true;
                    case SDL_WINDOWEVENT_ENTER: ev->type = EV_MOUSE_ENTER; return true;
                    case SDL_WINDOWEVENT_LEAVE: ev->type = EV_MOUSE_LEAVE; return true;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                ev->type = e.type == SDL_KEYDOWN ? EV_KEY_DOWN : EV_KEY_UP;
                ev->sdlKey = e.key.keysym.sym;
                // A key without a code is still reported, with vk 0 and its SDL keycode.
                ev->vk = VirtualKeyFromSdl(e.key.keysym.sym);
                ev->repeat = e.key.repeat != 0;
                return true;
            case SDL_TEXTINPUT:
                ev->type = EV_TEXT;
                {
                    // Always terminated, whatever the previous event left in the buffer.
                    const size_t n = strnlen(e.text.text, sizeof ev->text - 1);
                    memcpy(ev->text, e.text.text, n);
                    ev->text[n] = 0;
                }
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                ev->button = ButtonBit(e.button.button);
                if (!ev->button) break;
                ev->type = e.type == SDL_MOUSEBUTTONDOWN ? EV_MOUSE_DOWN : EV_MOUSE_UP;
                ev->clicks = e.button.clicks;
                ev->x = e.button.x;
                ev->y = e.button.y;
                return true;
            case SDL_MOUSEMOTION:
                ev->type = EV_MOUSE_MOVE;
                ev->x = e.motion.x;
                ev->y = e.motion.y;
                return true;
            case SDL_MOUSEWHEEL: {
                ev->type = EV_WHEEL;
                // In 1/120ths of a notch, as a wheel message counts them; a partial notch
                // (touchpads) rounds towards zero.
                float wy = e.wheel.preciseY;
                // SDL negates the values when the system scrolls in the flipped direction; this
                // turns them back.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) wy = -wy;
                // A movement of 1.5 becomes 180 and then 1 notch; 0.5 becomes 60 and then 0, and
                // the event is still reported.
                ev->wheel = WheelNotches((int)lroundf(wy * 120.0f));
                // The position is asked for separately, so that a wheel event carries one as the
                // button events do.
                SDL_GetMouseState(&ev->x, &ev->y);
                return true;
            }
            default:
                break;
        }
    }
    return false;
}

// Windows-1252 bytes 0x80..0x9F map to these code points; 0 marks the five unused bytes.
static const uint16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Outside 0x80..0x9F byte and code point are equal. The five unused bytes give 0, which callers
// must tell apart from a real zero byte.
uint32_t Cp1252ToUnicode(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
    return c;
}

// The table's index gives the byte: 0x2122 stands at index 25, so it becomes 0x99. Code points
// 0x80..0x9F are not in the table and give -1, like everything else without a byte.
int UnicodeToCp1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] && kCp1252High[k] == cp) return 0x80 + k;
    return -1;
}

// The size of cp decides the length, one to four bytes: 0x20AC takes three, E2 82 AC. The value is
// not checked, so surrogates are encoded like any other.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string Cp1252ToUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        uint32_t cp = Cp1252ToUnicode(c);
        // Testing c as well keeps a real zero byte as it is; 0x81, which has no character, becomes
        // a question mark.
        if (!cp && c) cp = '?';   // the five bytes without a character
        AppendUtf8(out, cp);
    }
    return out;
}

// Whatever cannot be converted becomes a question mark, so the result has at most one byte for
// each byte read.
std::string Utf8ToCp1252(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        uint32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { out += '?'; ++i; continue; }
        // A sequence cut off by the end of the string gives a single question mark, however many
        // of its bytes are there.
        if (i + len > s.size()) { out += '?'; break; }
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80) { bad = true; break; }
            // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // After a broken sequence only its first byte is skipped, so the byte that broke it is
        // read afresh: C3 41 gives a question mark and then A.
        i += bad ? 1 : len;
        if (bad) { out += '?'; continue; }
        const int mapped = UnicodeToCp1252(cp);
        out += mapped < 0 ? '?' : (char)mapped;
    }
    return out;
}

}  // namespace plat
