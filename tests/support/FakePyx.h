// A recording fake of the PYX interface for tests that need no GPU, no window and no files on
// disk. Files, textures and input events are fed in by the test; every drawing call is recorded.
#pragma once

#include "engine/pyx.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

// What the fakes do on a misuse of the engine (a texture freed twice, a draw with a freed
// texture): the test programs fail the running test, the fuzz targets abort.
using FakePyxFaultHandler = void (*)(const std::string& what);
extern FakePyxFaultHandler g_fakePyxFault;
void FakePyxFault(const std::string& what);

// Keeps the selected texture, alpha factor and matrices as plain state, and copies them into a
// Draw at each DrawIndexedTriangles. FakePyx holds one as a member and lends it out through
// Gfx_BeginDirectAccess.
class FakeDirectDevice : public pyxDirectDevice {
public:
    // One draw call with the state it was made under; later state changes do not touch it. The
    // buffers are held by id, so their contents can be looked up only until they are released.
    struct Draw {
        pyxBuffer vertices, indices;
        int vertexCount, triangleCount;
        pyxTexture texture;
        float alphaFactor;
        pyxMatrix world, view;
    };
    // An entry lasts from creation to release, so both buffer maps being empty at the end of a
    // test shows that every buffer was released.
    std::map<pyxBuffer, std::vector<pyxVertex>> vertexBuffers;
    std::map<pyxBuffer, std::vector<uint16_t>> indexBuffers;
    std::vector<Draw> draws;
    pyxMatrix world{}, view{};
    // Stays selected when the texture is freed, which is how a draw with a stale selection gets
    // caught.
    pyxTexture texture = 0;
    float alphaFactor = 1.0f;
    const std::set<pyxTexture>* freedTextures = nullptr;   // the owning fake's, for draw checks
    int saves = 0, restores = 0, evictions = 0;
    // Makes both create calls return 0 without using up an id, so a test can walk the caller's
    // failure path.
    bool failBuffers = false;
    // Starts at 1 because 0 is what a failed creation returns.
    pyxBuffer nextId = 1;

    pyxBuffer CreateVertexBuffer(const pyxVertex* v, int count) override;
    pyxBuffer CreateIndexBuffer(const uint16_t* idx, int count) override;
    void ReleaseBuffer(pyxBuffer b) override;
    void GetTransform(int which, pyxMatrix* out) override;
    void SetTransform(int which, const pyxMatrix& m) override;
    void SetTexture(pyxTexture tex) override { texture = tex; }
    void SetAlphaFactor(float f) override { alphaFactor = f; }
    void DrawIndexedTriangles(pyxBuffer v, int vc, pyxBuffer i, int tc) override;
    // Saving and restoring are only counted: a matrix or texture set in between stays in force
    // after RestoreState. A test can compare the two counts for balance.
    void SaveState() override { ++saves; }
    void RestoreState() override { ++restores; }
    void EvictManagedResources() override { ++evictions; }
};

// Setters store and getters read back, drawing calls append to lists, and sound calls are stubs.
// The clock stands still until the test moves it, and the recorded lists grow until the test
// clears them.
class FakePyx : public PYX {
public:
    FakePyx();
    ~FakePyx() override;

    // ---- what tests feed in ---------------------------------------------------------------
    std::map<std::string, std::string> files;          // Resource_Load by exact name
    std::string fileRoot;                              // when set, names not in `files` are read from here ('\\' -> '/')
    // w and h are the picture's size, texW and texH the powers of two that hold it. The pixels lie
    // row by row, so (x, y) is at y * texW + x. Only successful locks are counted.
    struct FakeTexture { int w, h, texW, texH; std::vector<uint32_t> pixels; std::string name; int locks = 0; };
    // A name missing here loads as 0, even when files or fileRoot has it. Loading a listed name
    // twice makes two textures.
    std::map<std::string, std::pair<int, int>> textureSizes;  // Texture_Load by name -> picture size
    // Live textures. Freeing one erases its pixels, so a pointer from Texture_Lock dies with it;
    // adding other textures leaves that pointer valid.
    std::map<pyxTexture, FakeTexture> textures;
    std::set<pyxTexture> freedTextures;                // handed out, then freed: never valid again
    std::deque<pyxInputEvent> events;
    // Separate from events: pushing a key event changes nothing here, so a test of code that uses
    // both must feed both.
    std::map<int, bool> keyState;
    float mouseX = 0, mouseY = 0;
    bool mouseOver = true;
    // The delta is not worked out from changes of time; a test that moves the clock sets each
    // itself.
    float time = 0, delta = 0;
    // Each random call advances it, so a result depends on how many calls came before.
    uint32_t seed = 1;
    // A refused scene is still counted in scenesBegun.
    bool sceneOk = true;        // Gfx_BeginScene result
    bool directAccessOk = true;
    int wideBorder = 0;
    // Describes screen = game * scale + offset, which Gfx_ScreenToGame inverts, so the scale must
    // not be 0. The defaults leave a point unchanged.
    float screenToGameScale = 1.0f, screenToGameDX = 0, screenToGameDY = 0;
    // Values are text whichever setter wrote them: an entry "Game|Level" holding "3" makes
    // Ini_GetInt return 3 for that section and key.
    std::map<std::string, std::string> ini;            // "section|key" -> value

    // ---- what tests read back -------------------------------------------------------------
    std::vector<pyxQuad> quads;
    std::vector<pyxTriangle> triangles;
    std::vector<pyxDualQuad> dualQuads;
    struct Line { float x1, y1, x2, y2; uint32_t col; float z; };
    std::vector<Line> lines;
    std::vector<std::string> loadedFiles;              // every Resource_Load name, in order
    std::vector<std::string> prefetched;               // every Texture_Prefetch name, in order
    std::vector<std::string> launched;                 // System_Launch urls
    std::vector<std::string> log;
    // loadsFreed skips null pointers and texturesFreed skips double frees, so each can be compared
    // with the number of successful loads or textures made.
    int loadsFreed = 0, texturesFreed = 0, clears = 0, scenesBegun = 0, scenesEnded = 0;
    std::vector<std::pair<int, int>> clippings;        // (x,y) per Gfx_SetClipping; w,h in clipSizes
    FakeDirectDevice device;
    // An entry here overrides the getter's built-in default, and erasing it brings the default
    // back. The same holds for the other state maps.
    std::map<int, bool> boolStates;
    std::map<int, int> intStates;
    std::map<int, std::string> stringStates;
    std::map<int, pyxCallback> funcStates;

    // Leaves the device's draws, the clippings and the counters as they are; a test that checks
    // those from frame to frame must reset them itself.
    void ResetDrawing() { quads.clear(); triangles.clear(); dualQuads.clear(); lines.clear(); }
    pyxTexture AddTexture(int w, int h, const std::string& name = "");
    void PushEvent(int type, int key = 0, float x = 0, float y = 0, int chr = 0, int flags = 0, int wheel = 0);

    // ---- PYX ------------------------------------------------------------------------------
    void Release() override {}
    bool System_Initiate() override { return true; }
    void System_Shutdown() override {}
    // Returns at once without calling the stored callbacks; a test that wants a frame calls the
    // one in funcStates itself.
    bool System_Start() override { return true; }
    const char* System_GetErrorMessage() override { return ""; }
    PYX_PRINTF(2, 3) void System_Log(const char* format, ...) override;
    bool System_Launch(const char* url) override { launched.push_back(url ? url : ""); return true; }
    void System_Snapshot(const char*) override {}
    void System_SetStateBool(pyxBoolState s, bool v) override { boolStates[s] = v; }
    void System_SetStateFunc(pyxFuncState s, pyxCallback v) override { funcStates[s] = v; }
    void System_SetStateHwnd(pyxHwndState, pyxHwnd) override {}
    void System_SetStateInt(pyxIntState s, int v) override { intStates[s] = v; }
    // Null is stored as an empty string, so the getter returns null just for a state that was
    // never set.
    void System_SetStateString(pyxStringState s, const char* v) override { stringStates[s] = v ? v : ""; }
    bool System_GetStateBool(pyxBoolState s) override;
    pyxCallback System_GetStateFunc(pyxFuncState s) override { return funcStates.count(s) ? funcStates[s] : nullptr; }
    pyxHwnd System_GetStateHwnd(pyxHwndState) override { return nullptr; }
    int System_GetStateInt(pyxIntState s) override;
    const char* System_GetStateString(pyxStringState s) override;

    void* Resource_Load(const char* filename, uint32_t* size = nullptr) override;
    void Resource_Free(void* res) override;
    // No pack attaches, so resource data has to come through files or fileRoot.
    bool Resource_AttachPack(const char*, const char* = nullptr) override { return false; }
    void Resource_RemovePack(const char*) override {}
    void Resource_RemoveAllPacks() override {}
    char* Resource_MakePath(const char* filename = nullptr) override;
    wchar_t* Resource_MakePathW(const wchar_t* filename = nullptr) override;
    char* Resource_EnumFiles(const char* = nullptr) override { return nullptr; }
    char* Resource_EnumFolders(const char* = nullptr) override { return nullptr; }

    void Ini_SetInt(const char* section, const char* name, int value) override;
    int Ini_GetInt(const char* section, const char* name, int def_val) override;
    void Ini_SetFloat(const char* section, const char* name, float value) override;
    float Ini_GetFloat(const char* section, const char* name, float def_val) override;
    void Ini_SetString(const char* section, const char* name, const char* value) override;
    char* Ini_GetString(const char* section, const char* name, const char* def_val) override;

    // 0 is an ordinary seed here, so the default call also starts a repeatable sequence.
    void Random_Seed(int s = 0) override { seed = (uint32_t)s; }
    int Random_Int(int min, int max) override;
    float Random_Float(float min, float max) override;

    float Timer_GetTime() override { return time; }
    float Timer_GetDelta() override { return delta; }
    int Timer_GetFPS() override { return 60; }

    // From here on the sound calls do nothing: loads give 0 and Channel_IsPlaying says false, so
    // code waiting for a sound to end goes on at once.
    pyxEffect Effect_Load(const char*, uint32_t = 0) override { return 0; }
    void Effect_Free(pyxEffect) override {}
    pyxChannel Effect_Play(pyxEffect) override { return 0; }
    pyxChannel Effect_PlayEx(pyxEffect, int = 100, int = 0, float = 1.0f, bool = false) override { return 0; }
    pyxMusic Music_Load(const char*, uint32_t = 0) override { return 0; }
    void Music_Free(pyxMusic) override {}
    pyxChannel Music_Play(pyxMusic, bool, int = 100, int = -1, int = -1) override { return 0; }
    void Music_SetAmplification(pyxMusic, int) override {}
    int Music_GetAmplification(pyxMusic) override { return -1; }
    int Music_GetLength(pyxMusic) override { return -1; }
    void Music_SetPos(pyxMusic, int, int) override {}
    bool Music_GetPos(pyxMusic, int*, int*) override { return false; }
    void Music_SetInstrVolume(pyxMusic, int, int) override {}
    int Music_GetInstrVolume(pyxMusic, int) override { return -1; }
    void Music_SetChannelVolume(pyxMusic, int, int) override {}
    int Music_GetChannelVolume(pyxMusic, int) override { return -1; }
    pyxStream Stream_Load(const char*, uint32_t = 0) override { return 0; }
    void Stream_Free(pyxStream) override {}
    pyxChannel Stream_Play(pyxStream, bool, int = 100) override { return 0; }
    void Channel_SetPanning(pyxChannel, int) override {}
    void Channel_SetVolume(pyxChannel, int) override {}
    void Channel_SetPitch(pyxChannel, float) override {}
    void Channel_Pause(pyxChannel) override {}
    void Channel_Resume(pyxChannel) override {}
    void Channel_Stop(pyxChannel) override {}
    void Channel_PauseAll() override {}
    void Channel_ResumeAll() override {}
    void Channel_StopAll() override {}
    bool Channel_IsPlaying(pyxChannel) override { return false; }
    float Channel_GetLength(pyxChannel) override { return -1; }
    float Channel_GetPos(pyxChannel) override { return -1; }
    void Channel_SetPos(pyxChannel, float) override {}
    void Channel_SlideTo(pyxChannel, float, int, int = -101, float = -1) override {}
    bool Channel_IsSliding(pyxChannel) override { return false; }

    void Input_GetMousePos(float* x, float* y) override { if (x) *x = mouseX; if (y) *y = mouseY; }
    void Input_SetMousePos(float x, float y) override { mouseX = x; mouseY = y; }
    int Input_GetMouseWheel() override { return 0; }
    bool Input_IsMouseOver() override { return mouseOver; }
    // Neither key query looks at events or keyState; key presses reach the code through
    // Input_GetEvent or Input_GetKeyState.
    bool Input_KeyDown(int) override { return false; }
    bool Input_KeyUp(int) override { return false; }
    bool Input_GetKeyState(int key) override { return keyState.count(key) && keyState[key]; }
    const char* Input_GetKeyName(int) override { return "?"; }
    int Input_GetKey() override { return 0; }
    int Input_GetChar() override { return 0; }
    bool Input_GetEvent(pyxInputEvent* ev) override;

    bool Gfx_BeginScene(pyxTarget* = nullptr) override { ++scenesBegun; return sceneOk; }
    void Gfx_EndScene() override { ++scenesEnded; }
    int Gfx_GetWideScreenBorder() override { return wideBorder; }
    void Gfx_Clear(uint32_t) override { ++clears; }
    void Gfx_RenderLine(float x1, float y1, float x2, float y2, uint32_t color = 0xFFFFFFFF, float z = 0.5f) override {
        lines.push_back({x1, y1, x2, y2, color, z});
    }
    void Gfx_RenderTriangle(const pyxTriangle* t) override;
    void Gfx_RenderQuad(const pyxQuad* q) override;
    // No batch is offered, so drawing that depends on one leaves nothing in the recorded lists.
    pyxVertex* Gfx_StartBatch(int, pyxTexture, int, int*) override { return nullptr; }
    void Gfx_FinishBatch(int) override {}
    void Gfx_SetClipping(int x = 0, int y = 0, int w = 0, int h = 0) override { clippings.push_back({x, y}); (void)w; (void)h; }
    // The transform is dropped, so recorded primitives keep the coordinates they were passed with.
    void Gfx_SetTransform(float = 0, float = 0, float = 0, float = 0, float = 0, float = 0, float = 0) override {}
    pyxTarget* Target_Create(int, int, bool) override { return nullptr; }
    void Target_Free(pyxTarget*) override {}
    pyxTexture Target_GetTexture(pyxTarget*) override { return 0; }
    pyxTexture Texture_Create(int width, int height) override { return AddTexture(width, height); }
    pyxTexture Texture_Load(const char* filename, uint32_t size = 0, bool bMipmap = false) override;
    void Texture_Free(pyxTexture tex) override;
    int Texture_GetWidth(pyxTexture tex, bool bOriginal = false) override;
    int Texture_GetHeight(pyxTexture tex, bool bOriginal = false) override;
    uint32_t* Texture_Lock(pyxTexture tex, bool bReadOnly = true, int left = 0, int top = 0, int width = 0,
                           int height = 0) override;
    // Nothing to write back, since Texture_Lock hands out the texture's own pixels.
    void Texture_Unlock(pyxTexture) override {}
    void Texture_Prefetch(const char* filename) override { prefetched.push_back(filename ? filename : ""); }
    bool Gfx_BeginDirectAccess(pyxDirectDevice** dev, void** vb) override;
    void Gfx_EndDirectAccess() override {}
    void Gfx_RenderDualQuad(const pyxDualQuad* q) override;
    bool ResetDevice() override { return true; }
    bool Gfx_IsWideScreenMode(int, int) override { return false; }
    void Gfx_ScreenToGame(float* x, float* y) override;

private:
    // The textured Gfx_Render calls run this before recording; call is the method name put in the
    // fault message. After a non-fatal fault the primitive is recorded all the same.
    void CheckDrawTexture(pyxTexture tex, const char* call);

    std::vector<char*> m_strings;   // buffers handed out as char* results
    // Only counts up, so a freed handle never comes back as a live texture and freedTextures stays
    // right. 0 is left to mean no texture.
    pyxTexture m_nextTex = 1;
    std::string m_iniResult;
    std::string m_path;
};

// Installs a FakePyx as g_pPyx for the lifetime of the object.
struct ScopedFakePyx {
    // The destructor body puts the previous pointer back before this member is destroyed, so
    // g_pPyx is not left pointing at a dead fake.
    FakePyx fake;
    // What g_pPyx held on entry. Nested scopes must end in reverse order for each to restore the
    // right one.
    PYX* previous;
    ScopedFakePyx();
    ~ScopedFakePyx();
    FakePyx* operator->() { return &fake; }
};

// A fresh empty folder for a test's own files (under the build tree).
std::string TestTempDir(const std::string& name);
