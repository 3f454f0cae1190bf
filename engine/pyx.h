// The PYX engine interface: the one way the game talks to the engine.
// One instance per process, made by pyxCreate(PYX_VERSION) and released by reference count.
#pragma once

#include <cstdint>
#include <cstddef>

#define PYX_VERSION 0x180

// A function taking a printf format at argument f (counting `this` of a member as 1) and its
// arguments from a on: the compiler checks every call's conversions against its arguments.
#define PYX_PRINTF(f, a) __attribute__((format(printf, f, a)))

typedef bool (*pyxCallback)();
typedef uint32_t pyxTexture;   // texture id from the device's table, 0 = none
typedef void* pyxHwnd;         // the engine window (opaque)
typedef uint32_t pyxEffect;    // engine sound path handles (the path is switched off)
typedef uint32_t pyxMusic;
typedef uint32_t pyxStream;
typedef uint32_t pyxChannel;

// ---- states -------------------------------------------------------------------------------
enum pyxBoolState {
    PYX_WINDOWED = 1,
    PYX_ZBUFFER = 2,
    PYX_TEXTUREFILTER = 3,
    PYX_USESOUND = 4,
    PYX_DONTSUSPEND = 5,
    PYX_HIDEMOUSE = 6,
    PYX_SHOWSPLASH = 7,
    PYX_WIDESCREEN = 100,
    PYX_ZENABLE = 101,
};

enum pyxFuncState {
    PYX_FRAMEFUNC = 8,
    PYX_RENDERFUNC = 9,
    PYX_FOCUSLOSTFUNC = 10,
    PYX_FOCUSGAINFUNC = 11,
    PYX_GFXRESTOREFUNC = 12,
    PYX_EXITFUNC = 13,
};

enum pyxHwndState {
    PYX_HWND = 15,
    PYX_HWNDPARENT = 16,
};

enum pyxIntState {
    PYX_SCREENWIDTH = 17,
    PYX_SCREENHEIGHT = 18,
    PYX_SCREENBPP = 19,
    PYX_SAMPLERATE = 20,
    PYX_FXVOLUME = 21,
    PYX_MUSICVOLUME = 22,
    PYX_STREAMVOLUME = 23,
    PYX_FPS = 24,
    PYX_POWERSTATUS = 25,
};

enum pyxStringState {
    PYX_ICON = 26,
    PYX_TITLE = 27,
    PYX_INIFILE = 28,
    PYX_LOGFILE = 29,
};

#define PYX_FPS_VSYNC (-1)

// ---- drawing records (layout fixed: the vertex formats the device reads) --------------------
#define PYX_BLEND_COLORMUL 0
#define PYX_BLEND_COLORADD 1
#define PYX_BLEND_ALPHAADD 0
#define PYX_BLEND_ALPHABLEND 2
#define PYX_BLEND_NOZWRITE 0
#define PYX_BLEND_ZWRITE 4
#define PYX_BLEND_VERTEXCOLOR 8
#define PYX_BLEND_DEFAULT (PYX_BLEND_COLORMUL | PYX_BLEND_ALPHABLEND | PYX_BLEND_NOZWRITE)

#define PYX_PRIM_LINES 2
#define PYX_PRIM_TRIANGLES 3
#define PYX_PRIM_QUADS 4

struct pyxVertex {
    float x, y;   // screen position
    float z;      // depth 0..1
    uint32_t col; // ARGB
    float tx, ty; // texture coordinates
};
static_assert(sizeof(pyxVertex) == 24, "pyxVertex is 24 bytes");

struct pyxTriangle {
    pyxVertex v[3];
    pyxTexture tex;
    int blend;
};

// Corners top-left, top-right, bottom-right, bottom-left.
struct pyxQuad {
    pyxVertex v[4];
    pyxTexture tex;
    int blend;
};

struct pyxDualVertex {
    float x, y, z;
    uint32_t col;
    float tx0, ty0, tx1, ty1;
};
static_assert(sizeof(pyxDualVertex) == 32, "pyxDualVertex is 32 bytes");

// Two textures cross-faded by the vertex alpha (0 = tex0, 1 = tex1).
struct pyxDualQuad {
    pyxDualVertex v[4];
    pyxTexture tex0;
    pyxTexture tex1;
    int blend;
};

struct pyxTarget;   // a render target (device-owned)

// ---- input --------------------------------------------------------------------------------
#define PYX_INPUT_KEYDOWN 1
#define PYX_INPUT_KEYUP 2
#define PYX_INPUT_MBUTTONDOWN 3
#define PYX_INPUT_MBUTTONUP 4
#define PYX_INPUT_MOUSEMOVE 5
#define PYX_INPUT_MOUSEWHEEL 6
#define PYX_INPUT_CAPTIONDBLCLICK 7

#define PYX_INP_SHIFT 1
#define PYX_INP_CTRL 2
#define PYX_INP_ALT 4
#define PYX_INP_CAPSLOCK 8
#define PYX_INP_SCROLLLOCK 0x10
#define PYX_INP_NUMLOCK 0x20
#define PYX_INP_REPEAT 0x40

#define PYXM_LBUTTON 1
#define PYXM_RBUTTON 2
#define PYXM_MBUTTON 4

struct pyxInputEvent {
    int type;
    int key;
    int flags;
    int chr;
    int wheel;
    float x;
    float y;
};

// ---- the device layer handed out by Gfx_BeginDirectAccess ---------------------------------
// Row-major 4x4 matrix applied to row vectors (translation in the last row).
struct pyxMatrix {
    float m[4][4];
};

#define PYX_TRANSFORM_WORLD 0
#define PYX_TRANSFORM_VIEW 1

typedef uint32_t pyxBuffer;   // vertex or index buffer id of the direct-access layer, 0 = none

// What code that draws its own meshes (binary scenes) gets between Gfx_BeginDirectAccess and
// Gfx_EndDirectAccess. Colour comes from the texture only; alpha is the texture's alpha times
// a factor (1 = the texture's alpha alone). Triangles are indexed triangle lists of pyxVertex.
class pyxDirectDevice {
public:
    virtual ~pyxDirectDevice() {}
    virtual pyxBuffer CreateVertexBuffer(const pyxVertex* vertices, int count) = 0;
    virtual pyxBuffer CreateIndexBuffer(const uint16_t* indices, int count) = 0;
    virtual void ReleaseBuffer(pyxBuffer buffer) = 0;
    virtual void GetTransform(int which, pyxMatrix* out) = 0;
    virtual void SetTransform(int which, const pyxMatrix& m) = 0;
    virtual void SetTexture(pyxTexture tex) = 0;
    virtual void SetAlphaFactor(float factor) = 0;
    virtual void DrawIndexedTriangles(pyxBuffer vertices, int vertexCount, pyxBuffer indices,
                                      int triangleCount) = 0;
    // Saves / restores the transforms, the texture, the alpha factor.
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    // Drops cached uploads; everything stays valid and is uploaded again on use.
    virtual void EvictManagedResources() = 0;
};

// ---- the interface, in slot order -------------------------------------------------------
class PYX {
public:
    virtual void Release() = 0;                                                   // 0

    virtual bool System_Initiate() = 0;                                           // 1
    virtual void System_Shutdown() = 0;                                           // 2
    virtual bool System_Start() = 0;                                              // 3
    virtual const char* System_GetErrorMessage() = 0;                            // 4
    // The engine's and the game's fault lines: one line on stderr each, nothing in normal play.
    PYX_PRINTF(2, 3) virtual void System_Log(const char* format, ...) = 0;        // 5
    virtual bool System_Launch(const char* url) = 0;                              // 6
    virtual void System_Snapshot(const char* filename = nullptr) = 0;             // 7

    virtual void System_SetStateBool(pyxBoolState state, bool value) = 0;         // 8
    virtual void System_SetStateFunc(pyxFuncState state, pyxCallback value) = 0;  // 9
    virtual void System_SetStateHwnd(pyxHwndState state, pyxHwnd value) = 0;      // 10
    virtual void System_SetStateInt(pyxIntState state, int value) = 0;            // 11
    virtual void System_SetStateString(pyxStringState state, const char* value) = 0; // 12
    virtual bool System_GetStateBool(pyxBoolState state) = 0;                     // 13
    virtual pyxCallback System_GetStateFunc(pyxFuncState state) = 0;              // 14
    virtual pyxHwnd System_GetStateHwnd(pyxHwndState state) = 0;                  // 15
    virtual int System_GetStateInt(pyxIntState state) = 0;                        // 16
    virtual const char* System_GetStateString(pyxStringState state) = 0;          // 17

    virtual void* Resource_Load(const char* filename, uint32_t* size = nullptr) = 0;   // 18
    virtual void Resource_Free(void* res) = 0;                                    // 19
    virtual bool Resource_AttachPack(const char* filename, const char* password = nullptr) = 0; // 20
    virtual void Resource_RemovePack(const char* filename) = 0;                   // 21
    virtual void Resource_RemoveAllPacks() = 0;                                   // 22
    virtual char* Resource_MakePath(const char* filename = nullptr) = 0;          // 23
    virtual wchar_t* Resource_MakePathW(const wchar_t* filename = nullptr) = 0;   // 24 (caller frees with delete[])
    virtual char* Resource_EnumFiles(const char* wildcard = nullptr) = 0;         // 25
    virtual char* Resource_EnumFolders(const char* wildcard = nullptr) = 0;       // 26

    virtual void Ini_SetInt(const char* section, const char* name, int value) = 0;        // 27
    virtual int Ini_GetInt(const char* section, const char* name, int def_val) = 0;      // 28
    virtual void Ini_SetFloat(const char* section, const char* name, float value) = 0;    // 29
    virtual float Ini_GetFloat(const char* section, const char* name, float def_val) = 0; // 30
    virtual void Ini_SetString(const char* section, const char* name, const char* value) = 0; // 31
    virtual char* Ini_GetString(const char* section, const char* name, const char* def_val) = 0; // 32

    virtual void Random_Seed(int seed = 0) = 0;                                   // 33
    virtual int Random_Int(int min, int max) = 0;                                 // 34
    virtual float Random_Float(float min, float max) = 0;                         // 35

    virtual float Timer_GetTime() = 0;                                            // 36
    virtual float Timer_GetDelta() = 0;                                           // 37
    virtual int Timer_GetFPS() = 0;                                               // 38

    virtual pyxEffect Effect_Load(const char* filename, uint32_t size = 0) = 0;   // 39
    virtual void Effect_Free(pyxEffect eff) = 0;                                  // 40
    virtual pyxChannel Effect_Play(pyxEffect eff) = 0;                            // 41
    virtual pyxChannel Effect_PlayEx(pyxEffect eff, int volume = 100, int pan = 0, float pitch = 1.0f,
                                     bool loop = false) = 0;                      // 42
    virtual pyxMusic Music_Load(const char* filename, uint32_t size = 0) = 0;     // 43
    virtual void Music_Free(pyxMusic mus) = 0;                                    // 44
    virtual pyxChannel Music_Play(pyxMusic mus, bool loop, int volume = 100, int order = -1,
                                  int row = -1) = 0;                              // 45
    virtual void Music_SetAmplification(pyxMusic music, int ampl) = 0;            // 46
    virtual int Music_GetAmplification(pyxMusic music) = 0;                       // 47
    virtual int Music_GetLength(pyxMusic music) = 0;                              // 48
    virtual void Music_SetPos(pyxMusic music, int order, int row) = 0;            // 49
    virtual bool Music_GetPos(pyxMusic music, int* order, int* row) = 0;          // 50
    virtual void Music_SetInstrVolume(pyxMusic music, int instr, int volume) = 0; // 51
    virtual int Music_GetInstrVolume(pyxMusic music, int instr) = 0;              // 52
    virtual void Music_SetChannelVolume(pyxMusic music, int channel, int volume) = 0; // 53
    virtual int Music_GetChannelVolume(pyxMusic music, int channel) = 0;          // 54
    virtual pyxStream Stream_Load(const char* filename, uint32_t size = 0) = 0;   // 55
    virtual void Stream_Free(pyxStream stream) = 0;                               // 56
    virtual pyxChannel Stream_Play(pyxStream stream, bool loop, int volume = 100) = 0; // 57
    virtual void Channel_SetPanning(pyxChannel chn, int pan) = 0;                 // 58
    virtual void Channel_SetVolume(pyxChannel chn, int volume) = 0;               // 59
    virtual void Channel_SetPitch(pyxChannel chn, float pitch) = 0;               // 60
    virtual void Channel_Pause(pyxChannel chn) = 0;                               // 61
    virtual void Channel_Resume(pyxChannel chn) = 0;                              // 62
    virtual void Channel_Stop(pyxChannel chn) = 0;                                // 63
    virtual void Channel_PauseAll() = 0;                                          // 64
    virtual void Channel_ResumeAll() = 0;                                         // 65
    virtual void Channel_StopAll() = 0;                                           // 66
    virtual bool Channel_IsPlaying(pyxChannel chn) = 0;                           // 67
    virtual float Channel_GetLength(pyxChannel chn) = 0;                          // 68
    virtual float Channel_GetPos(pyxChannel chn) = 0;                             // 69
    virtual void Channel_SetPos(pyxChannel chn, float seconds) = 0;               // 70
    virtual void Channel_SlideTo(pyxChannel channel, float time, int volume, int pan = -101,
                                 float pitch = -1) = 0;                           // 71
    virtual bool Channel_IsSliding(pyxChannel channel) = 0;                       // 72

    virtual void Input_GetMousePos(float* x, float* y) = 0;                       // 73
    virtual void Input_SetMousePos(float x, float y) = 0;                         // 74
    virtual int Input_GetMouseWheel() = 0;                                        // 75
    virtual bool Input_IsMouseOver() = 0;                                         // 76
    virtual bool Input_KeyDown(int key) = 0;                                      // 77
    virtual bool Input_KeyUp(int key) = 0;                                        // 78
    virtual bool Input_GetKeyState(int key) = 0;                                  // 79
    virtual const char* Input_GetKeyName(int key) = 0;                            // 80
    virtual int Input_GetKey() = 0;                                               // 81
    virtual int Input_GetChar() = 0;                                              // 82
    virtual bool Input_GetEvent(pyxInputEvent* event) = 0;                        // 83

    virtual bool Gfx_BeginScene(pyxTarget* target = nullptr) = 0;                 // 84
    virtual void Gfx_EndScene() = 0;                                              // 85
    virtual int Gfx_GetWideScreenBorder() = 0;                                    // 86
    virtual void Gfx_Clear(uint32_t color) = 0;                                   // 87
    virtual void Gfx_RenderLine(float x1, float y1, float x2, float y2, uint32_t color = 0xFFFFFFFF,
                                float z = 0.5f) = 0;                              // 88
    virtual void Gfx_RenderTriangle(const pyxTriangle* triple) = 0;               // 89
    virtual void Gfx_RenderQuad(const pyxQuad* quad) = 0;                         // 90
    virtual pyxVertex* Gfx_StartBatch(int prim_type, pyxTexture tex, int blend, int* max_prim) = 0; // 91
    virtual void Gfx_FinishBatch(int nprim) = 0;                                  // 92
    virtual void Gfx_SetClipping(int x = 0, int y = 0, int w = 0, int h = 0) = 0; // 93
    virtual void Gfx_SetTransform(float x = 0, float y = 0, float dx = 0, float dy = 0, float rot = 0,
                                  float hscale = 0, float vscale = 0) = 0;        // 94

    virtual pyxTarget* Target_Create(int width, int height, bool zbuffer) = 0;    // 95
    virtual void Target_Free(pyxTarget* target) = 0;                              // 96
    virtual pyxTexture Target_GetTexture(pyxTarget* target) = 0;                  // 97

    virtual pyxTexture Texture_Create(int width, int height) = 0;                 // 98
    virtual pyxTexture Texture_Load(const char* filename, uint32_t size = 0, bool bMipmap = false) = 0; // 99
    virtual void Texture_Free(pyxTexture tex) = 0;                                // 100
    virtual int Texture_GetWidth(pyxTexture tex, bool bOriginal = false) = 0;     // 101
    virtual int Texture_GetHeight(pyxTexture tex, bool bOriginal = false) = 0;    // 102
    virtual uint32_t* Texture_Lock(pyxTexture tex, bool bReadOnly = true, int left = 0, int top = 0,
                                   int width = 0, int height = 0) = 0;            // 103
    virtual void Texture_Unlock(pyxTexture tex) = 0;                              // 104

    virtual bool Gfx_BeginDirectAccess(pyxDirectDevice** device, void** vertexBuffer) = 0; // 105
    virtual void Gfx_EndDirectAccess() = 0;                                       // 106
    virtual void Gfx_RenderDualQuad(const pyxDualQuad* quad) = 0;                 // 107
    virtual bool ResetDevice() = 0;                                               // 108
    virtual bool Gfx_IsWideScreenMode(int width, int height) = 0;                 // 109
    virtual void Gfx_ScreenToGame(float* x, float* y) = 0;                        // 110

    // A picture file that Texture_Load will be asked for soon: read now and decoded on a worker
    // thread, so that the load takes it decoded. Loads keep their order; an engine without
    // workers does nothing here.
    virtual void Texture_Prefetch(const char* filename) { (void)filename; }

protected:
    virtual ~PYX() {}
};

// Returns the single engine instance (null for any other version).
PYX* pyxCreate(int version);

// The game's windowed-mode permission (set by the start-up code, read by the device).
extern uint8_t g_CanWorkInWindowedMode;

struct pyxVector {
    float x, y;
    pyxVector() : x(0), y(0) {}
    pyxVector(float ax, float ay) : x(ax), y(ay) {}
    // Angle in radians to another vector, or atan2(y, x) of this one when other is null.
    float Angle(const pyxVector* other = nullptr) const;
};

// Fast inverse square root (single precision).
float InvSqrt(float x);
