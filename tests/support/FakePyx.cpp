/*
 * Plays the engine's part in memory: PYX calls are answered from maps and queues a test has
 * filled, and draws, log lines and load requests are appended to containers it reads afterwards. A
 * freed texture's handle moves from the live map to a set that the fake and its direct device both
 * consult, so a later draw or second free reaches one replaceable fault handler. Code that goes
 * through g_pPyx meets the fake while a ScopedFakePyx is alive.
 */
#include "tests/support/FakePyx.h"

#include "framework/Globals.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Built into the test programs (they define BM_TEST_SOURCE_DIR) a misuse fails the running test;
// built into the fuzz targets it aborts, which the fuzzer reports as a finding.
#ifdef BM_TEST_SOURCE_DIR
#include <gtest/gtest.h>
#endif

static void AbortOnFault(const std::string& what) {
    fprintf(stderr, "FakePyx: %s\n", what.c_str());
    abort();
}
#ifdef BM_TEST_SOURCE_DIR
// ADD_FAILURE is non-fatal: the test runs on after the misuse, and the call that raised it
// finishes its work.
static void FailTest(const std::string& what) { ADD_FAILURE() << "FakePyx: " << what; }
FakePyxFaultHandler g_fakePyxFault = FailTest;
#else
FakePyxFaultHandler g_fakePyxFault = AbortOnFault;
#endif
// A null handler falls back to aborting, so a fault is never silently dropped.
void FakePyxFault(const std::string& what) { (g_fakePyxFault ? g_fakePyxFault : AbortOnFault)(what); }

pyxBuffer FakeDirectDevice::CreateVertexBuffer(const pyxVertex* v, int count) {
    if (failBuffers || count <= 0) return 0;
    // Vertex and index buffers share one counter, so an id is found in at most one of the two
    // maps: a vertex buffer made first gets 1, an index buffer after it 2. ReleaseBuffer can
    // therefore erase from both.
    pyxBuffer id = nextId++;
    vertexBuffers[id].assign(v, v + count);
    return id;
}
pyxBuffer FakeDirectDevice::CreateIndexBuffer(const uint16_t* idx, int count) {
    if (failBuffers || count <= 0) return 0;
    pyxBuffer id = nextId++;
    indexBuffers[id].assign(idx, idx + count);
    return id;
}
void FakeDirectDevice::ReleaseBuffer(pyxBuffer b) {
    vertexBuffers.erase(b);
    indexBuffers.erase(b);
}
void FakeDirectDevice::GetTransform(int which, pyxMatrix* out) { *out = which == PYX_TRANSFORM_VIEW ? view : world; }
// Both branches are members of one type, so the conditional is an lvalue and the assignment lands
// in the chosen matrix.
void FakeDirectDevice::SetTransform(int which, const pyxMatrix& m) { (which == PYX_TRANSFORM_VIEW ? view : world) = m; }
void FakeDirectDevice::DrawIndexedTriangles(pyxBuffer v, int vc, pyxBuffer i, int tc) {
    // Texture 0 is no texture and passes. The set pointer is null for a device used without a
    // FakePyx, which skips the check.
    if (texture && freedTextures && freedTextures->count(texture))
        FakePyxFault("mesh drawn with freed texture " + std::to_string(texture));
    draws.push_back({v, i, vc, tc, texture, alphaFactor, world, view});
}

FakePyx::FakePyx() { device.freedTextures = &freedTextures; }
FakePyx::~FakePyx() {
    for (char* s : m_strings) delete[] s;
}

void FakePyx::System_Log(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    log.push_back(buf);
}

// The count test comes first because indexing a missing key would insert false and hide the
// default from then on.
bool FakePyx::System_GetStateBool(pyxBoolState s) {
    if (boolStates.count(s)) return boolStates[s];
    return s == PYX_TEXTUREFILTER || s == PYX_USESOUND || s == PYX_HIDEMOUSE || s == PYX_SHOWSPLASH ||
           s == PYX_ZENABLE;
}
int FakePyx::System_GetStateInt(pyxIntState s) {
    if (intStates.count(s)) return intStates[s];
    switch (s) {
        case PYX_SCREENWIDTH: return 1024;
        case PYX_SCREENHEIGHT: return 768;
        case PYX_SCREENBPP: return 32;
        case PYX_POWERSTATUS: return -2;
        default: return 0;
    }
}
const char* FakePyx::System_GetStateString(pyxStringState s) {
    if (!stringStates.count(s)) return nullptr;
    return stringStates[s].c_str();
}

void* FakePyx::Resource_Load(const char* filename, uint32_t* size) {
    if (!filename) return nullptr;
    // Noted before the lookup, so names that fail to load are listed too.
    loadedFiles.push_back(filename);
    std::string data;
    auto it = files.find(filename);
    if (it != files.end()) {
        data = it->second;
    } else if (!fileRoot.empty()) {
        std::string name = filename;
        // Only the disk path is rewritten; the lookup in files used the name with its backslashes.
        for (char& c : name) if (c == '\\') c = '/';
        std::ifstream in(fileRoot + "/" + name, std::ios::binary);
        if (!in) return nullptr;
        std::stringstream ss;
        ss << in.rdbuf();
        data = ss.str();
    } else {
        return nullptr;
    }
    // The extra zero byte lets callers read the data as a C string. It is left out of the size: 5
    // bytes of data allocate 6 and report 5, and empty data still gives a non-null buffer.
    char* buf = new char[data.size() + 1];
    memcpy(buf, data.data(), data.size());
    buf[data.size()] = 0;
    if (size) *size = (uint32_t)data.size();
    return buf;
}
void FakePyx::Resource_Free(void* res) {
    if (res) ++loadsFreed;
    delete[] static_cast<char*>(res);
}
char* FakePyx::Resource_MakePath(const char* filename) {
    m_path = std::string("/fake/") + (filename ? filename : "");
    return &m_path[0];
}
wchar_t* FakePyx::Resource_MakePathW(const wchar_t* filename) {
    std::wstring p = L"/fake/";
    if (filename) p += filename;
    wchar_t* out = new wchar_t[p.size() + 1];
    wcscpy(out, p.c_str());
    return out;
}

// The bar keeps section "a", key "bc" apart from section "ab", key "c". Null counts as empty.
static std::string IniKey(const char* s, const char* k) { return std::string(s ? s : "") + "|" + (k ? k : ""); }
void FakePyx::Ini_SetInt(const char* s, const char* k, int v) { ini[IniKey(s, k)] = std::to_string(v); }
int FakePyx::Ini_GetInt(const char* s, const char* k, int d) {
    auto it = ini.find(IniKey(s, k));
    return it == ini.end() ? d : atoi(it->second.c_str());
}
// std::to_string writes six decimals, so 0.0000001 reads back as 0.
void FakePyx::Ini_SetFloat(const char* s, const char* k, float v) { ini[IniKey(s, k)] = std::to_string(v); }
float FakePyx::Ini_GetFloat(const char* s, const char* k, float d) {
    auto it = ini.find(IniKey(s, k));
    return it == ini.end() ? d : (float)atof(it->second.c_str());
}
void FakePyx::Ini_SetString(const char* s, const char* k, const char* v) { ini[IniKey(s, k)] = v ? v : ""; }
char* FakePyx::Ini_GetString(const char* s, const char* k, const char* d) {
    auto it = ini.find(IniKey(s, k));
    // Kept in a member so the returned pointer outlives the call; the next Ini_GetString
    // overwrites it.
    m_iniResult = it == ini.end() ? (d ? d : "") : it->second;
    return &m_iniResult[0];
}

// The same generator as the engine's, so seeded sequences match.
int FakePyx::Random_Int(int min, int max) {
    if (min > max) std::swap(min, max);
    seed = seed * 214013u + 2531011u;
    uint32_t r = (seed >> 15) ^ seed;
    // Seed 1 steps to 2745024 and r becomes 2744979; for 1 to 6 the span is 6, the remainder 3 and
    // the result 4.
    uint32_t span = (uint32_t)max - (uint32_t)min + 1u;
    // The full int range has 2^32 values, which wraps to 0 here and must not reach the modulo.
    if (span == 0) return (int)((uint32_t)min + r);
    return (int)((uint32_t)min + r % span);
}
float FakePyx::Random_Float(float min, float max) {
    if (min > max) std::swap(min, max);
    seed = seed * 214013u + 2531011u;
    return (float)(seed >> 16) * (1.0f / 65535.0f) * (max - min) + min;
}

bool FakePyx::Input_GetEvent(pyxInputEvent* ev) {
    if (events.empty()) return false;
    *ev = events.front();
    events.pop_front();
    return true;
}
void FakePyx::PushEvent(int type, int key, float x, float y, int chr, int flags, int wheel) {
    // The initialiser follows the field order of pyxInputEvent, not the parameter order: flags
    // comes before chr, and the position last.
    pyxInputEvent e{type, key, flags, chr, wheel, x, y};
    events.push_back(e);
}

pyxTexture FakePyx::AddTexture(int w, int h, const std::string& name) {
    pyxTexture id = m_nextTex++;
    FakeTexture t;
    t.w = w;
    t.h = h;
    // Each side is rounded up to a power of two: a 100 by 64 picture gets a 128 by 64 texture.
    t.texW = 1;
    while (t.texW < w) t.texW <<= 1;
    t.texH = 1;
    while (t.texH < h) t.texH <<= 1;
    t.pixels.assign((size_t)t.texW * t.texH, 0);
    t.name = name;
    textures[id] = t;
    return id;
}
pyxTexture FakePyx::Texture_Load(const char* filename, uint32_t size, bool) {
    if (!filename) return 0;
    if (size == 0) {
        auto it = textureSizes.find(filename);
        if (it == textureSizes.end()) return 0;
        return AddTexture(it->second.first, it->second.second, filename);
    }
    return 0;
}
void FakePyx::Texture_Free(pyxTexture tex) {
    // The first free moves the handle to freedTextures, where a second one finds it. Handles never
    // given out, 0 included, are ignored.
    if (textures.erase(tex)) {
        ++texturesFreed;
        freedTextures.insert(tex);
    } else if (freedTextures.count(tex)) {
        FakePyxFault("texture " + std::to_string(tex) + " freed twice");
    }
}
void FakePyx::CheckDrawTexture(pyxTexture tex, const char* call) {
    if (tex && freedTextures.count(tex))
        FakePyxFault(std::string(call) + " with freed texture " + std::to_string(tex));
}
void FakePyx::Gfx_RenderTriangle(const pyxTriangle* t) {
    CheckDrawTexture(t->tex, "Gfx_RenderTriangle");
    triangles.push_back(*t);
}
void FakePyx::Gfx_RenderQuad(const pyxQuad* q) {
    CheckDrawTexture(q->tex, "Gfx_RenderQuad");
    quads.push_back(*q);
}
void FakePyx::Gfx_RenderDualQuad(const pyxDualQuad* q) {
    CheckDrawTexture(q->tex0, "Gfx_RenderDualQuad");
    CheckDrawTexture(q->tex1, "Gfx_RenderDualQuad");
    dualQuads.push_back(*q);
}
int FakePyx::Texture_GetWidth(pyxTexture tex, bool orig) {
    auto it = textures.find(tex);
    if (it == textures.end()) return 0;
    return orig ? it->second.w : it->second.texW;
}
int FakePyx::Texture_GetHeight(pyxTexture tex, bool orig) {
    auto it = textures.find(tex);
    if (it == textures.end()) return 0;
    return orig ? it->second.h : it->second.texH;
}
uint32_t* FakePyx::Texture_Lock(pyxTexture tex, bool, int left, int top, int width, int height) {
    auto it = textures.find(tex);
    if (it == textures.end()) return nullptr;
    FakeTexture& t = it->second;
    // Zero means the full side, not the rest of it: with texW 128, left 10 and width 0 the range
    // check sees 138 and returns null.
    if (width == 0) width = t.texW;
    if (height == 0) height = t.texH;
    if (left < 0 || top < 0 || left + width > t.texW || top + height > t.texH) return nullptr;
    ++t.locks;
    // Rows lie texW apart whatever width was asked for: with texW 128, left 3 and top 2 the offset
    // is 259.
    return t.pixels.data() + (size_t)top * t.texW + left;
}
bool FakePyx::Gfx_BeginDirectAccess(pyxDirectDevice** dev, void** vb) {
    if (!directAccessOk) return false;
    if (dev) *dev = &device;
    if (vb) *vb = nullptr;
    return true;
}
void FakePyx::Gfx_ScreenToGame(float* x, float* y) {
    // The offset comes off before the scale: with offset 100 and scale 2, screen x 300 becomes
    // 100.
    if (x) *x = (*x - screenToGameDX) / screenToGameScale;
    if (y) *y = (*y - screenToGameDY) / screenToGameScale;
}

ScopedFakePyx::ScopedFakePyx() : previous(g_pPyx) { g_pPyx = &fake; }
ScopedFakePyx::~ScopedFakePyx() { g_pPyx = previous; }

std::string TestTempDir(const std::string& name) {
    const char* base = getenv("BM_TEST_TMP");
    std::filesystem::path p = std::filesystem::path(base ? base : "/tmp/bm_test") / name;
    std::error_code ec;
    // Clears what an earlier run left, so a second call with the same name also wipes the first
    // call's files.
    std::filesystem::remove_all(p, ec);
    std::filesystem::create_directories(p, ec);
    return p.string();
}
