// The engine's single implementation of PYX.
//
// The system core (window, loop, states, timer, random numbers) lives in PYX_System.cpp.
// Each other area keeps its state in a struct of its own, declared in its own header and
// made / freed by the area's _XxxConstruct / _XxxDestruct, so that the areas stay apart:
//   graphics  (device, fitting, batch, textures, targets): PyxGfx,   PYX_Gfx*.cpp
//   input     (event queue, key bits, mouse):              PyxInput, PYX_Input.cpp
//   resources (data pack lookup, zip packs, file search):  PyxRes,   PYX_Resource.cpp
//   ini, splash and the engine's own sound path:           PyxMisc,  PYX_Ini.cpp, PYX_Splash.cpp, PYX_Sound.cpp
#pragma once

#include "engine/pyx.h"

#include <atomic>
#include <string>

namespace plat { struct Event; }

struct PyxGfx;
struct PyxInput;
struct PyxRes;
struct PyxMisc;

// A clock the loop reads; tests replace it to drive frame timing.
struct PyxClock {
    virtual ~PyxClock() {}
    virtual uint32_t Milliseconds() = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

class PYX_Impl : public PYX {
public:
    // ---- PYX ------------------------------------------------------------------------------
    void Release() override;

    bool System_Initiate() override;
    void System_Shutdown() override;
    bool System_Start() override;
    const char* System_GetErrorMessage() override;
    PYX_PRINTF(2, 3) void System_Log(const char* format, ...) override;
    bool System_Launch(const char* url) override;
    void System_Snapshot(const char* filename = nullptr) override;

    void System_SetStateBool(pyxBoolState state, bool value) override;
    void System_SetStateFunc(pyxFuncState state, pyxCallback value) override;
    void System_SetStateHwnd(pyxHwndState state, pyxHwnd value) override;
    void System_SetStateInt(pyxIntState state, int value) override;
    void System_SetStateString(pyxStringState state, const char* value) override;
    bool System_GetStateBool(pyxBoolState state) override;
    pyxCallback System_GetStateFunc(pyxFuncState state) override;
    pyxHwnd System_GetStateHwnd(pyxHwndState state) override;
    int System_GetStateInt(pyxIntState state) override;
    const char* System_GetStateString(pyxStringState state) override;

    void* Resource_Load(const char* filename, uint32_t* size = nullptr) override;
    void Resource_Free(void* res) override;
    bool Resource_AttachPack(const char* filename, const char* password = nullptr) override;
    void Resource_RemovePack(const char* filename) override;
    void Resource_RemoveAllPacks() override;
    char* Resource_MakePath(const char* filename = nullptr) override;
    wchar_t* Resource_MakePathW(const wchar_t* filename = nullptr) override;
    char* Resource_EnumFiles(const char* wildcard = nullptr) override;
    char* Resource_EnumFolders(const char* wildcard = nullptr) override;

    void Ini_SetInt(const char* section, const char* name, int value) override;
    int Ini_GetInt(const char* section, const char* name, int def_val) override;
    void Ini_SetFloat(const char* section, const char* name, float value) override;
    float Ini_GetFloat(const char* section, const char* name, float def_val) override;
    void Ini_SetString(const char* section, const char* name, const char* value) override;
    char* Ini_GetString(const char* section, const char* name, const char* def_val) override;

    void Random_Seed(int seed = 0) override;
    int Random_Int(int min, int max) override;
    float Random_Float(float min, float max) override;

    float Timer_GetTime() override;
    float Timer_GetDelta() override;
    int Timer_GetFPS() override;

    pyxEffect Effect_Load(const char* filename, uint32_t size = 0) override;
    void Effect_Free(pyxEffect eff) override;
    pyxChannel Effect_Play(pyxEffect eff) override;
    pyxChannel Effect_PlayEx(pyxEffect eff, int volume = 100, int pan = 0, float pitch = 1.0f,
                             bool loop = false) override;
    pyxMusic Music_Load(const char* filename, uint32_t size = 0) override;
    void Music_Free(pyxMusic mus) override;
    pyxChannel Music_Play(pyxMusic mus, bool loop, int volume = 100, int order = -1, int row = -1) override;
    void Music_SetAmplification(pyxMusic music, int ampl) override;
    int Music_GetAmplification(pyxMusic music) override;
    int Music_GetLength(pyxMusic music) override;
    void Music_SetPos(pyxMusic music, int order, int row) override;
    bool Music_GetPos(pyxMusic music, int* order, int* row) override;
    void Music_SetInstrVolume(pyxMusic music, int instr, int volume) override;
    int Music_GetInstrVolume(pyxMusic music, int instr) override;
    void Music_SetChannelVolume(pyxMusic music, int channel, int volume) override;
    int Music_GetChannelVolume(pyxMusic music, int channel) override;
    pyxStream Stream_Load(const char* filename, uint32_t size = 0) override;
    void Stream_Free(pyxStream stream) override;
    pyxChannel Stream_Play(pyxStream stream, bool loop, int volume = 100) override;
    void Channel_SetPanning(pyxChannel chn, int pan) override;
    void Channel_SetVolume(pyxChannel chn, int volume) override;
    void Channel_SetPitch(pyxChannel chn, float pitch) override;
    void Channel_Pause(pyxChannel chn) override;
    void Channel_Resume(pyxChannel chn) override;
    void Channel_Stop(pyxChannel chn) override;
    void Channel_PauseAll() override;
    void Channel_ResumeAll() override;
    void Channel_StopAll() override;
    bool Channel_IsPlaying(pyxChannel chn) override;
    float Channel_GetLength(pyxChannel chn) override;
    float Channel_GetPos(pyxChannel chn) override;
    void Channel_SetPos(pyxChannel chn, float seconds) override;
    void Channel_SlideTo(pyxChannel channel, float time, int volume, int pan = -101, float pitch = -1) override;
    bool Channel_IsSliding(pyxChannel channel) override;

    void Input_GetMousePos(float* x, float* y) override;
    void Input_SetMousePos(float x, float y) override;
    int Input_GetMouseWheel() override;
    bool Input_IsMouseOver() override;
    bool Input_KeyDown(int key) override;
    bool Input_KeyUp(int key) override;
    bool Input_GetKeyState(int key) override;
    const char* Input_GetKeyName(int key) override;
    int Input_GetKey() override;
    int Input_GetChar() override;
    bool Input_GetEvent(pyxInputEvent* event) override;

    bool Gfx_BeginScene(pyxTarget* target = nullptr) override;
    void Gfx_EndScene() override;
    int Gfx_GetWideScreenBorder() override;
    void Gfx_Clear(uint32_t color) override;
    void Gfx_RenderLine(float x1, float y1, float x2, float y2, uint32_t color = 0xFFFFFFFF,
                        float z = 0.5f) override;
    void Gfx_RenderTriangle(const pyxTriangle* triple) override;
    void Gfx_RenderQuad(const pyxQuad* quad) override;
    pyxVertex* Gfx_StartBatch(int prim_type, pyxTexture tex, int blend, int* max_prim) override;
    void Gfx_FinishBatch(int nprim) override;
    void Gfx_SetClipping(int x = 0, int y = 0, int w = 0, int h = 0) override;
    void Gfx_SetTransform(float x = 0, float y = 0, float dx = 0, float dy = 0, float rot = 0,
                          float hscale = 0, float vscale = 0) override;

    pyxTarget* Target_Create(int width, int height, bool zbuffer) override;
    void Target_Free(pyxTarget* target) override;
    pyxTexture Target_GetTexture(pyxTarget* target) override;

    pyxTexture Texture_Create(int width, int height) override;
    pyxTexture Texture_Load(const char* filename, uint32_t size = 0, bool bMipmap = false) override;
    void Texture_Free(pyxTexture tex) override;
    int Texture_GetWidth(pyxTexture tex, bool bOriginal = false) override;
    int Texture_GetHeight(pyxTexture tex, bool bOriginal = false) override;
    uint32_t* Texture_Lock(pyxTexture tex, bool bReadOnly = true, int left = 0, int top = 0,
                           int width = 0, int height = 0) override;
    void Texture_Unlock(pyxTexture tex) override;
    void Texture_Prefetch(const char* filename) override;

    bool Gfx_BeginDirectAccess(pyxDirectDevice** device, void** vertexBuffer) override;
    void Gfx_EndDirectAccess() override;
    void Gfx_RenderDualQuad(const pyxDualQuad* quad) override;
    bool ResetDevice() override;
    bool Gfx_IsWideScreenMode(int width, int height) override;
    void Gfx_ScreenToGame(float* x, float* y) override;

    // ---- construction (pyxCreate / Release) -----------------------------------------------
    PYX_Impl();
    ~PYX_Impl() override;

    // ---- system core state (PYX_System.cpp) -----------------------------------------------
    pyxHwnd hwnd = nullptr;            // the SDL window
    bool bActive = false;
    std::string szError;
    std::string szAppPath;             // program folder, ends with '/'
    pyxCallback procFrameFunc = nullptr;
    pyxCallback procRenderFunc = nullptr;
    pyxCallback procFocusLostFunc = nullptr;
    pyxCallback procFocusGainFunc = nullptr;
    pyxCallback procGfxRestoreFunc = nullptr;
    pyxCallback procExitFunc = nullptr;
    std::string szIcon;
    std::string szWinTitle = "PYX";
    int nScreenWidth = 800;
    int nScreenHeight = 600;
    int nScreenBPP = 32;
    bool bWindowed = false;
    bool bZBuffer = false;
    bool bZEnable = true;
    bool bTextureFilter = true;
    std::string szIniFile;
    std::string szLogFile;
    bool bUseSound = true;
    int nSampleRate = 44100;
    int nFXVolume = 100;
    int nMusVolume = 100;
    int nStreamVolume = 100;
    int nFPS = 0;
    bool bHideMouse = true;
    bool bDontSuspend = false;
    pyxHwnd hwndParent = nullptr;
    bool bWideScreen = false;
    bool bSplash = true;
    int nPowerStatus = -2;
    bool bRequestedWindowed = false;   // PYX_WINDOWED as asked before System_Initiate
    bool bSceneOpen = false;           // between Gfx_BeginScene and Gfx_EndScene (set by graphics)

    float fTime = 0.0f;
    float fDeltaTime = 0.0f;
    uint32_t nFixedDelta = 0;
    int nFPSCounted = 0;
    uint32_t t0 = 0;       // last frame (ms)
    uint32_t t0fps = 0;    // last FPS update (ms)
    uint32_t dt = 0;       // last measured step (ms)
    int cfps = 0;          // frames in the running second
    bool bInitiated = false;
    // PYX_FPS_VSYNC paces by the swap when the driver blocks in it; where it does not (the swap
    // interval refused, or frames coming faster than the display refreshes) the loop keeps a
    // 60-frame cap instead.
    bool bVsyncCap = false;
    int nDisplayRefresh = 0;           // Hz, 0 = unknown (taken as 60)
    uint32_t tVsyncProbe = 0;          // start of the running probe of the swap's pace
    int nVsyncProbeFrames = 0;
    int nCapPhase = 0;                 // 17, 17, 16 ms: three frames in 50 ms

    PyxClock* clock = nullptr;         // never null after construction

    // Keeps the text as the last error and logs it; _SetError only keeps it (a miss the caller
    // may expect, such as a resource that is looked for but need not exist).
    void _PostError(const char* error);
    void _SetError(const char* error);
    void _ApplyIcon();
    void _FocusChange(bool active);
    // One window event from the platform layer (window, focus, close, and input for the input area).
    void _HandleEvent(const plat::Event& ev);
    // Runs one turn of the loop; returns false when the loop must end. Split out for tests.
    bool _LoopTurn(bool* frameRan);
    // Milliseconds a frame must last before the next one starts (0: as fast as the swap allows).
    uint32_t _FrameWait() const;
    // After a frame under PYX_FPS_VSYNC: falls back to the cap when the swap does not block.
    void _ProbeVsync();
    void _ApplyCursorVisibility();
    bool bQuit = false;

    // ---- graphics area (PYX_Gfx*.cpp) -----------------------------------------------------
    PyxGfx* gfx = nullptr;
    void _GfxConstruct();
    void _GfxDestruct();
    bool _GfxInit();                   // after the window exists: device, fitting, batch
    void _GfxDone();                   // releases every graphics object
    void _GfxOnTextureFilterChanged();
    bool _GfxOnFPSChanged(int oldFps, int newFps);   // swap interval rebuild when the sign changes; false when refused
    void _GfxOnWindowResized(int w, int h);
    void _GfxSetTitle();

    // ---- input area (PYX_Input.cpp) -------------------------------------------------------
    PyxInput* input = nullptr;
    void _InputConstruct();
    void _InputDestruct();
    void _InputInit();
    void _InputOnEvent(const plat::Event& ev);   // key, text, mouse, wheel events
    void _InputUpdateMouseOver();
    void _ClearQueue();                // frees the events of this frame and the per-frame key bits

    // ---- resources area (PYX_Resource.cpp) ------------------------------------------------
    PyxRes* res = nullptr;
    void _ResConstruct();
    void _ResDestruct();
    void _ResCloseSearch();

    // ---- ini, splash, engine sound path (PYX_Ini.cpp, PYX_Splash.cpp, PYX_Sound.cpp) -------
    PyxMisc* misc = nullptr;
    void _MiscConstruct();
    void _MiscDestruct();
    bool _SoundInit();
    void _SoundDone();
    void _SoundOnUseSoundChanged();
    void _SplashRun();                 // the nested splash loop of System_Initiate
};

extern PYX_Impl* g_pPyxImpl;
extern int g_PyxRefCount;
