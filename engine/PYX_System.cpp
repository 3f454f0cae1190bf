// The engine's system core: the single instance, states, start-up, the main loop, shutdown,
// the timer, the random generator and the small vector helpers.
#include "engine/PYX_Impl.h"

#include "engine/platform/Image.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QuitWatch.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

// Runs the engine as one reference-counted PYX_Impl object: pyxCreate makes or shares it, and the
// last Release tears it down. The caller sets states, then System_Initiate opens the window and
// brings up input, graphics and sound in turn, and System_Start repeats _LoopTurn until something
// ends the loop. Each turn handles window events, decides from the clock whether a frame is due,
// and then calls the frame and render callbacks. The flags hwnd, bInitiated, bActive and bQuit are
// shared by these steps and decide which state changes take effect and whether a turn draws.
PYX_Impl* g_pPyxImpl = nullptr;
int g_PyxRefCount = 0;
uint8_t g_CanWorkInWindowedMode = 1;

// One process-wide seed, shared by every caller (the music thread included): updated with a
// compare-and-swap so concurrent draws never lose or tear it.
static std::atomic<uint32_t> s_seed{0};

namespace {
// How long a quit asked for from outside may wait for the main loop to answer it.
const unsigned kQuitWatchSeconds = 3;

// Forwards the clock interface to the platform. The loop reads time and sleeps only through the
// clock pointer, so another PyxClock can stand in for real time. The engine points at the static
// instance and doesn't own it.
struct SystemClock : PyxClock {
    uint32_t Milliseconds() override { return plat::Milliseconds(); }
    void Sleep(uint32_t ms) override { plat::SleepMs(ms); }
};
SystemClock s_systemClock;
}  // namespace

// Every successful call adds a reference, so two calls return the same object and need two Release
// calls. A version mismatch or a failed allocation returns null and leaves the count unchanged.
PYX* pyxCreate(int version) {
    if (version != PYX_VERSION) return nullptr;
    if (!g_pPyxImpl) {
        g_pPyxImpl = new (std::nothrow) PYX_Impl();
        if (!g_pPyxImpl) return nullptr;
    }
    ++g_PyxRefCount;
    return g_pPyxImpl;
}

void PYX_Impl::Release() {
    if (--g_PyxRefCount > 0) return;
    // The window goes first, while the subsystems that System_Shutdown calls into still exist; the
    // destructor then takes those apart.
    if (hwnd) System_Shutdown();
    Resource_RemoveAllPacks();
    if (g_pPyxImpl == this) g_pPyxImpl = nullptr;
    g_PyxRefCount = 0;
    delete this;
}

// Builds only the subsystems' own state; no window exists until System_Initiate. The destructor
// undoes the four steps in reverse order.
PYX_Impl::PYX_Impl() : szAppPath(plat::ProgramFolder()), clock(&s_systemClock) {
    _GfxConstruct();
    _InputConstruct();
    _ResConstruct();
    _MiscConstruct();
}

PYX_Impl::~PYX_Impl() {
    _MiscDestruct();
    _ResDestruct();
    _InputDestruct();
    _GfxDestruct();
}

// ---- errors and log -----------------------------------------------------------------------

const char* PYX_Impl::System_GetErrorMessage() { return szError.c_str(); }

// Each line is written whole with one call, so lines from the music thread never interleave
// with the main thread's; a line longer than the buffer is cut.
void PYX_Impl::System_Log(const char* format, ...) {
    if (!format) return;
    char line[1024];
    va_list ap;
    va_start(ap, format);
    const int n = vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the length the full text would have had, so it is clamped to what the
    // buffer holds. A 2000-character message gives len 1023; the last character is then given up,
    // the newline goes to index 1022 and the terminator to 1023. Empty text still logs a bare
    // newline.
    size_t len = std::min(size_t(n), sizeof line - 1);
    if (len == 0 || line[len - 1] != '\n') {
        if (len == sizeof line - 1) --len;
        line[len++] = '\n';
        line[len] = 0;
    }
    fputs(line, stderr);
}

void PYX_Impl::_SetError(const char* error) { szError = error ? error : ""; }

void PYX_Impl::_PostError(const char* error) {
    System_Log("%s", error ? error : "");
    _SetError(error);
}

bool PYX_Impl::System_Launch(const char* url) {
    // Only web and mail links are handed to the desktop; never a shell, never a local program.
    return plat::OpenUrl(url);
}

// The icon names a picture among the game's data; without one the desktop's default shows.
void PYX_Impl::_ApplyIcon() {
    // Without a window the name is merely kept; System_Initiate calls this again once the window
    // exists.
    if (!hwnd || szIcon.empty()) return;
    uint32_t size = 0;
    void* data = Resource_Load(szIcon.c_str(), &size);
    if (!data) return;
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    if (plat::DecodeImage(data, size, &w, &h, &argb)) plat::SetWindowIconPixels(hwnd, w, h, argb.data());
    // Reached whether or not decoding worked, so the loaded bytes are released on both paths.
    Resource_Free(data);
}

// ---- states -------------------------------------------------------------------------------

void PYX_Impl::System_SetStateBool(pyxBoolState state, bool value) {
    // Some states are plain flags, while others act at once on a running engine. The depth states
    // are ignored once bInitiated is set, since bZBuffer has already been used to create the
    // window.
    switch (state) {
        case PYX_WINDOWED: bWindowed = value; break;
        case PYX_ZBUFFER: if (!bInitiated) bZBuffer = value; break;
        case PYX_TEXTUREFILTER:
            bTextureFilter = value;
            if (bInitiated) _GfxOnTextureFilterChanged();
            break;
        case PYX_USESOUND:
            if (bUseSound != value) {
                bUseSound = value;
                // Before the window exists only the flag changes, and System_Initiate loads sound
                // later. The outer comparison keeps a repeated value from starting or stopping
                // sound again.
                if (hwnd) _SoundOnUseSoundChanged();
            }
            break;
        case PYX_DONTSUSPEND: bDontSuspend = value; break;
        case PYX_HIDEMOUSE:
            bHideMouse = value;
            _ApplyCursorVisibility();
            break;
        case PYX_SHOWSPLASH: bSplash = value; break;
        case PYX_WIDESCREEN: bWideScreen = value; break;
        case PYX_ZENABLE: if (!bInitiated) bZEnable = value; break;
        default: break;
    }
}

void PYX_Impl::System_SetStateFunc(pyxFuncState state, pyxCallback value) {
    switch (state) {
        case PYX_FRAMEFUNC: procFrameFunc = value; break;
        case PYX_RENDERFUNC: procRenderFunc = value; break;
        case PYX_FOCUSLOSTFUNC: procFocusLostFunc = value; break;
        case PYX_FOCUSGAINFUNC: procFocusGainFunc = value; break;
        case PYX_GFXRESTOREFUNC: procGfxRestoreFunc = value; break;
        case PYX_EXITFUNC: procExitFunc = value; break;
        default: break;
    }
}

void PYX_Impl::System_SetStateHwnd(pyxHwndState state, pyxHwnd value) {
    // The parent can't change while a window is open, because its presence switches how _LoopTurn
    // works: no event polling, and one frame per System_Start.
    if (state == PYX_HWNDPARENT && !hwnd) hwndParent = value;
}

void PYX_Impl::System_SetStateInt(pyxIntState state, int value) {
    switch (state) {
        case PYX_SCREENWIDTH: nScreenWidth = value; break;
        case PYX_SCREENHEIGHT: nScreenHeight = value; break;
        case PYX_SCREENBPP: if (!bInitiated) nScreenBPP = value; break;
        case PYX_SAMPLERATE: nSampleRate = value; break;
        case PYX_FXVOLUME: nFXVolume = value; break;
        case PYX_MUSICVOLUME: nMusVolume = value; break;
        case PYX_STREAMVOLUME: nStreamVolume = value; break;
        case PYX_FPS:
            // A change of frame rate is dropped while a scene is open.
            if (bSceneOpen) break;
            // Only crossing between negative and non-negative values concerns the graphics side.
            // It is told before nFPS is overwritten and receives both the old and the new value.
            if (bInitiated && ((nFPS < 0) != (value < 0))) _GfxOnFPSChanged(nFPS, value);
            nFPS = value;
            // Whole milliseconds, rounded down: 60 gives 16, so frames may come slightly faster
            // than asked. Zero, negative values and rates above 1000 give 0, which means no fixed
            // wait.
            nFixedDelta = value > 0 ? (uint32_t)(1000 / value) : 0;
            break;
        default: break;
    }
}

void PYX_Impl::System_SetStateString(pyxStringState state, const char* value) {
    switch (state) {
        case PYX_ICON:
            szIcon = value ? value : "";
            if (hwnd) _ApplyIcon();
            break;
        case PYX_TITLE:
            szWinTitle = value ? value : "";
            if (hwnd) plat::SetWindowTitle(hwnd, szWinTitle.c_str());
            break;
        case PYX_INIFILE: {
            const char* p = value ? Resource_MakePath(value) : nullptr;
            // Keeps the resolved path, falls back to the name as given when none could be made,
            // and clears the setting on null.
            szIniFile = p ? p : (value ? value : "");
            break;
        }
        case PYX_LOGFILE: {
            const char* p = value ? Resource_MakePath(value) : nullptr;
            szLogFile = p ? p : (value ? value : "");
            break;
        }
        default: break;
    }
}

bool PYX_Impl::System_GetStateBool(pyxBoolState state) {
    switch (state) {
        case PYX_WINDOWED: return bWindowed;
        case PYX_ZBUFFER: return bZBuffer;
        case PYX_TEXTUREFILTER: return bTextureFilter;
        case PYX_USESOUND: return bUseSound;
        case PYX_DONTSUSPEND: return bDontSuspend;
        case PYX_HIDEMOUSE: return bHideMouse;
        case PYX_SHOWSPLASH: return bSplash;
        case PYX_WIDESCREEN: return bWideScreen;
        case PYX_ZENABLE: return bZEnable;
        default: return false;
    }
}

pyxCallback PYX_Impl::System_GetStateFunc(pyxFuncState state) {
    switch (state) {
        case PYX_FRAMEFUNC: return procFrameFunc;
        case PYX_RENDERFUNC: return procRenderFunc;
        case PYX_FOCUSLOSTFUNC: return procFocusLostFunc;
        case PYX_FOCUSGAINFUNC: return procFocusGainFunc;
        case PYX_GFXRESTOREFUNC: return procGfxRestoreFunc;
        case PYX_EXITFUNC: return procExitFunc;
        default: return nullptr;
    }
}

pyxHwnd PYX_Impl::System_GetStateHwnd(pyxHwndState state) {
    switch (state) {
        case PYX_HWND: return hwnd;
        case PYX_HWNDPARENT: return hwndParent;
        default: return nullptr;
    }
}

int PYX_Impl::System_GetStateInt(pyxIntState state) {
    switch (state) {
        case PYX_SCREENWIDTH: return nScreenWidth;
        case PYX_SCREENHEIGHT: return nScreenHeight;
        case PYX_SCREENBPP: return nScreenBPP;
        case PYX_SAMPLERATE: return nSampleRate;
        case PYX_FXVOLUME: return nFXVolume;
        case PYX_MUSICVOLUME: return nMusVolume;
        case PYX_STREAMVOLUME: return nStreamVolume;
        case PYX_FPS: return nFPS;
        case PYX_POWERSTATUS: return nPowerStatus;
        default: return 0;
    }
}

// An unset icon, ini file or log file reads as null, but an unset title reads as an empty string.
// The pointers lead into the engine's own strings, so they hold only until that state is set
// again.
const char* PYX_Impl::System_GetStateString(pyxStringState state) {
    switch (state) {
        case PYX_ICON: return szIcon.empty() ? nullptr : szIcon.c_str();
        case PYX_TITLE: return szWinTitle.c_str();
        case PYX_INIFILE: return szIniFile.empty() ? nullptr : szIniFile.c_str();
        case PYX_LOGFILE: return szLogFile.empty() ? nullptr : szLogFile.c_str();
        default: return nullptr;
    }
}

// ---- start-up and shutdown ----------------------------------------------------------------

bool PYX_Impl::System_Initiate() {
    // The window always starts as the device wants it; windowed mode is applied by the device.
    bRequestedWindowed = bWindowed;
    bWindowed = false;

    if (!plat::Init()) {
        _PostError("Can't register window class");
        return false;
    }
    hwnd = plat::CreateWindow(szWinTitle.c_str(), nScreenWidth, nScreenHeight, false, bZBuffer);
    if (!hwnd) {
        _PostError("Can't create window");
        return false;
    }
    _ApplyIcon();
    bInitiated = true;
    bQuit = false;

    Random_Seed(0);
    nPowerStatus = plat::PowerStatus();
    _InputInit();
    // Sound isn't tried when graphics fail. Either failure goes through System_Shutdown, which
    // closes the window and clears bInitiated so that a later start begins afresh.
    if (!_GfxInit() || !_SoundInit()) {
        System_Shutdown();
        return false;
    }

    fTime = 0.0f;
    fDeltaTime = 0.0f;
    nFPSCounted = 0;
    cfps = 0;
    // Timing starts after the slow set-up, so loading time doesn't count towards the first frame.
    t0 = t0fps = clock->Milliseconds();

    if (bSplash) {
        clock->Sleep(200);
        // The callbacks and the parent are set aside around the splash and put back afterwards.
        // The parent must be null meanwhile, or a loop run by the splash would end after a single
        // frame.
        pyxCallback frame = procFrameFunc, render = procRenderFunc;
        pyxHwnd parent = hwndParent;
        hwndParent = nullptr;
        _SplashRun();
        procFrameFunc = frame;
        procRenderFunc = render;
        hwndParent = parent;
    }
    return true;
}

void PYX_Impl::System_Shutdown() {
    // Safe to call twice (a failed start shuts down, and the caller shuts down again).
    if (!hwnd && !bInitiated) return;
    _ResCloseSearch();
    _ClearQueue();
    _SoundDone();
    _GfxDone();
    if (hwnd) {
        plat::DestroyWindow(hwnd);
        hwnd = nullptr;
    }
    bInitiated = false;
    bActive = false;
}

// ---- the main loop ------------------------------------------------------------------------

void PYX_Impl::_ApplyCursorVisibility() {
    // Over an active window the game draws its own pointer when PYX_HIDEMOUSE is on.
    if (hwnd) plat::ShowSystemCursor(!(bHideMouse && bActive));
}

// bActive is updated before the callbacks run, so they see the new state, and the cursor has
// already been switched by then.
void PYX_Impl::_FocusChange(bool active) {
    bActive = active;
    _ApplyCursorVisibility();
    if (active) {
        if (procFocusGainFunc) procFocusGainFunc();
    } else {
        if (procFocusLostFunc) procFocusLostFunc();
    }
}

void PYX_Impl::_HandleEvent(const plat::Event& ev) {
    switch (ev.type) {
        case plat::EV_QUIT:           // the process is asked to quit (SIGTERM, the session ending)
        case plat::EV_CLOSE_REQUEST:
            // The exit callback may refuse; otherwise the window closes and the loop ends.
            if (procExitFunc && !procExitFunc()) break;
            bActive = false;
            bQuit = true;
            break;
        case plat::EV_FOCUS_GAINED:
            if (!bActive) _FocusChange(true);
            break;
        case plat::EV_FOCUS_LOST:
        case plat::EV_MINIMIZED:
            // Losing focus and being minimized may both arrive for one action; the bActive test
            // lets the callback run once.
            if (bActive) _FocusChange(false);
            break;
        case plat::EV_RESTORED:
            if (!bActive) _FocusChange(true);
            break;
        case plat::EV_RESIZED:
            _GfxOnWindowResized(ev.x, ev.y);
            break;
        case plat::EV_EXPOSED:
            break;
        case plat::EV_MAXIMIZED:
        case plat::EV_KEY_DOWN:
        case plat::EV_KEY_UP:
        case plat::EV_TEXT:
        case plat::EV_MOUSE_DOWN:
        case plat::EV_MOUSE_UP:
        case plat::EV_MOUSE_MOVE:
        case plat::EV_WHEEL:
        case plat::EV_MOUSE_ENTER:
        case plat::EV_MOUSE_LEAVE:
            _InputOnEvent(ev);
            break;
        default:
            break;
    }
}

bool PYX_Impl::_LoopTurn(bool* frameRan) {
    *frameRan = false;
    // With a parent window set, the engine reads no events here.
    if (!hwndParent) {
        plat::Event ev;
        bool any = false;
        while (hwnd && plat::PollEvent(hwnd, &ev)) {
            _HandleEvent(ev);
            any = true;
            // Leaves at once, so events still waiting are not handled and no further frame runs.
            if (bQuit) return false;
        }
        (void)any;
    }
    if (bQuit) return false;

    _InputUpdateMouseOver();

    // An inactive game idles here unless PYX_DONTSUSPEND is on. Events are still polled each turn,
    // which is how regained focus wakes it.
    if (!bActive && !bDontSuspend) {
        clock->Sleep(1);
        return true;
    }

    uint32_t now;
    // Waits for the millisecond count to move, so dt is at least 1 and the frame delta is never
    // zero. The unsigned subtraction stays right when the counter wraps.
    do {
        now = clock->Milliseconds();
    } while (now == t0);
    dt = now - t0;

    uint32_t wait = _FrameWait();
    // Not due yet: t0 stays put, so dt keeps growing over the following turns. With a wait of 16
    // and dt of 3 this sleeps 12 ms, and events are polled again before the frame.
    if (dt < wait) {
        // Sleep through the wait, leaving at most the last millisecond to the spin above.
        if (wait - dt > 1) clock->Sleep(wait - dt - 1);
        return true;
    }
    // Moves on only when a frame really runs; turns that merely wait must keep seeing the same
    // wait.
    if (nFPS == PYX_FPS_VSYNC && bVsyncCap) nCapPhase = (nCapPhase + 1) % 3;

    fDeltaTime = dt / 1000.0f;
    // A long stall, such as a suspended spell, must not make the game leap. After 500 ms at a rate
    // of 60 the frame gets 0.016 s; without a fixed rate it gets 0.01 s.
    if (fDeltaTime > 0.2f) fDeltaTime = nFixedDelta ? nFixedDelta / 1000.0f : 0.01f;
    fTime += fDeltaTime;
    t0 = clock->Milliseconds();

    if (t0 - t0fps > 1000) {
        nFPSCounted = cfps;
        cfps = 0;
        t0fps = t0;
        nPowerStatus = plat::PowerStatus();
    } else {
        ++cfps;
    }

    *frameRan = true;
    // A true result from the frame callback ends the loop, and that turn isn't rendered.
    if (procFrameFunc && procFrameFunc()) return false;
    if (procRenderFunc) procRenderFunc();
    _ProbeVsync();
    // Under a parent, the host calls System_Start again for each frame.
    if (hwndParent) return false;
    // Cleared only after a frame has run, so whatever was queued during waiting turns is still
    // there for the next frame.
    _ClearQueue();
    return true;
}

uint32_t PYX_Impl::_FrameWait() const {
    // Waits of 17, 17 and 16 ms add up to 50 ms for three frames, an exact 60 per second that no
    // single whole-millisecond wait could give.
    if (nFPS == PYX_FPS_VSYNC) return bVsyncCap ? (nCapPhase == 2 ? 16u : 17u) : 0u;
    return nFixedDelta;
}

void PYX_Impl::_ProbeVsync() {
    // Measures only while the display is meant to set the pace and no cap is in force; otherwise a
    // later measurement starts from nothing.
    if (nFPS != PYX_FPS_VSYNC || bVsyncCap) {
        nVsyncProbeFrames = 0;
        return;
    }
    // Frames that come half as fast again as the display refreshes were not held by the swap.
    const int kProbeFrames = 30;
    if (nVsyncProbeFrames == 0) {
        tVsyncProbe = t0;
        nVsyncProbeFrames = 1;
        return;
    }
    // The first call only notes the start time, so the 31st closes a span of 30 whole frames.
    if (++nVsyncProbeFrames <= kProbeFrames) return;
    int refresh = nDisplayRefresh > 0 ? nDisplayRefresh : 60;
    uint32_t elapsed = t0 - tVsyncProbe;
    // kProbeFrames frames at 1.5 x refresh take kProbeFrames * 1000 / (1.5 * refresh) ms.
    if (uint64_t(elapsed) * 3 * uint64_t(refresh) < uint64_t(kProbeFrames) * 2000u) {
        bVsyncCap = true;
        nCapPhase = 0;
    }
    nVsyncProbeFrames = 0;
}

// Returns true however the loop ended; false means only that the window or the frame callback was
// not in place.
bool PYX_Impl::System_Start() {
    if (!hwnd) {
        _PostError("System_Start: System_Initiate wasn't called");
        return false;
    }
    if (!procFrameFunc) {
        _PostError("System_Start: No frame function defined");
        return false;
    }
    bActive = true;
    bQuit = false;
    _ApplyCursorVisibility();
    // A quit from outside that a long turn of the loop keeps from being answered ends the game.
    plat::StartQuitWatch(kQuitWatchSeconds);
    bool ran;
    while (_LoopTurn(&ran)) {
    }
    plat::StopQuitWatch();
    _ClearQueue();
    bActive = false;
    _ApplyCursorVisibility();
    return true;
}

// ---- timer --------------------------------------------------------------------------------

float PYX_Impl::Timer_GetTime() { return fTime; }
float PYX_Impl::Timer_GetDelta() { return fDeltaTime; }
int PYX_Impl::Timer_GetFPS() { return nFPSCounted; }

// ---- random numbers -----------------------------------------------------------------------

void PYX_Impl::Random_Seed(int seed) {
    // Zero asks for a clock seed, so it can't be used as a fixed one. System_Initiate seeds this
    // way too, so a repeatable sequence must be seeded after it.
    if (seed == 0) {
        // Seed from the wall clock so every run plays differently.
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        s_seed.store((uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000));
    } else {
        s_seed.store((uint32_t)seed);
    }
}

static uint32_t AdvanceSeed() {
    uint32_t old = s_seed.load(std::memory_order_relaxed), next;
    do {
        next = old * 214013u + 2531011u;
    } while (!s_seed.compare_exchange_weak(old, next, std::memory_order_relaxed));
    return next;
}

// Both ends are included and may come in either order. For 1 and 6 the span is 6, so the remainder
// 0 to 5 gives 1 to 6.
int PYX_Impl::Random_Int(int min, int max) {
    if (min > max) std::swap(min, max);
    uint32_t seed = AdvanceSeed();
    // The low bits of this kind of generator repeat quickly, so higher bits are mixed into them
    // before the remainder is taken.
    uint32_t r = (seed >> 15) ^ seed;
    // Computed in unsigned arithmetic; the full 32-bit range (span 2^32) takes r as it is.
    uint32_t span = (uint32_t)max - (uint32_t)min + 1u;
    uint32_t off = span ? r % span : r;
    return (int)((uint32_t)min + off);
}

float PYX_Impl::Random_Float(float min, float max) {
    if (min > max) std::swap(min, max);
    uint32_t seed = AdvanceSeed();
    // The upper 16 bits give 0 to 65535, so both ends can be reached, in 65536 steps at most.
    return (float)(seed >> 16) * (1.0f / 65535.0f) * (max - min) + min;
}

// ---- vector helpers -----------------------------------------------------------------------

float InvSqrt(float x) {
    float xhalf = x * 0.4999f;
    int32_t i;
    memcpy(&i, &x, sizeof i);
    // Halving the float's bits as an integer and subtracting from the constant gives a first guess
    // at 1/sqrt(x); the return line refines it with one Newton step. Meant for positive x; zero
    // gives a huge but finite number.
    i = 0x5F3759DF - (i >> 1);
    float y;
    memcpy(&y, &i, sizeof y);
    return (1.5f - xhalf * y * y) * y;
}

float pyxVector::Angle(const pyxVector* other) const {
    // Without another vector this is the signed direction from the x axis, -pi to pi; with one it
    // is the unsigned angle between the two, 0 to pi.
    if (!other) return atan2f(y, x);
    float s = InvSqrt(x * x + y * y), t = InvSqrt(other->x * other->x + other->y * other->y);
    // A zero-length vector makes the product 0, because the inverse root stays finite, and so
    // yields a quarter turn instead of NaN.
    float dot = (x * s) * (other->x * t) + (y * s) * (other->y * t);
    // The fast inverse root overshoots slightly: keep acos inside its domain.
    if (dot > 1.0f) dot = 1.0f;
    if (dot < -1.0f) dot = -1.0f;
    return acosf(dot);
}
