// The list readers on arbitrary bytes. The first byte picks the reader, the rest is its file:
//   0 (and anything not below): the loading screen's list "reslist.xml", walked to the end the
//      way the loading screen does, as many elements a frame as its time budget takes;
//   1: a texture pack;
//   2: the level table "level\levels.xml".
// The list itself is also the file "fuzz.xml", so a list may name itself as a pack or a scene.
#include "app/CLoadingGUI.h"
#include "app/CProfiles.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/CSprite.h"
#include "tests/support/FakePyx.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Names the broken check in the crash report.
[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, line);
    std::abort();
}

void Quiet(const char*, const char*) {}

struct Env {
    FakePyx pyx;
    Env() {
        g_pPyx = &pyx;
        plat::SetMessageBoxHook(Quiet);
        pyx.textureSizes["a.png"] = {32, 16};
        pyx.textureSizes["graph\\atlas.png"] = {200, 100};   // texture 256 x 128
        pyx.textureSizes["one.png"] = {1, 1};
        pyx.files["pack.xml"] =
            "<texpack file=\"graph\\atlas.png\"><texture name=\"a\" x=\"0\" y=\"0\" w=\"64\" h=\"32\"/>"
            "<texture name=\"b\" x=\"64\" y=\"32\" w=\"100\" h=\"50\"/></texpack>";
        pyx.files["b.bin"] = std::string("\x01\x02\x03", 3);
    }
};

// Leading blanks, one '+' or '-', digits (the rest ignored); false when there are no digits or
// the value does not fit 32 bits.
bool LevelNumber(const char* s, int32_t* out) {
    if (!s) return false;
    while (*s && std::strchr(" \t\n\r\f\v", *s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (*s < '0' || *s > '9') return false;
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        if (v > (int64_t)INT32_MAX + 1) return false;
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *out = (int32_t)v;
    return true;
}

// A clock that moves 1 ms every time it is read: the loading screen's time budget then takes a
// fixed number of elements a frame, the same on every machine.
double s_now = 0.0;
double StepClock() { return s_now += 0.001; }

void LoadingList(FakePyx& pyx, const std::string& text) {
    CResourceManager resources;
    g_pResourceManager = &resources;
    CLoadingScreenWidget::clock = StepClock;
    {
        CLoadingScreenWidget w;
        w.SetList(text.c_str());
        if (!w.document || w.total < 1 || w.progress != 0) Fail(__LINE__);
        size_t elements = 0;
        for (const TiXmlElement* e = w.document->FirstChildElement(); e; e = e->NextSiblingElement()) ++elements;
        if ((elements == 0) != (w.current == nullptr)) Fail(__LINE__);
        // At least one element a frame, and no more than the list's bound in all; one frame more
        // finishes.
        const size_t taken = std::min(elements, (size_t)CLoadingScreenWidget::kMaxEntries);
        size_t frames = 0;
        while (!w.done) {
            if (frames++ > taken) Fail(__LINE__);
            w.Update(0.02f, true);
            if (!(w.fraction >= 0.0 && w.fraction <= 1.0)) Fail(__LINE__);
        }
        if (w.fraction != 1.0 || w.current) Fail(__LINE__);
        if (w.entries > CLoadingScreenWidget::kMaxEntries) Fail(__LINE__);
        w.OnLButtonDown(0, 0);
        w.Update(0.5f, true);
        if (w.endTimer != 0.0) Fail(__LINE__);
        // Everything the list named (as far as it was taken) can be found again without loading it
        // twice.
        const size_t loads = pyx.loadedFiles.size();
        size_t n = 0;
        for (const TiXmlElement* e = w.document->FirstChildElement(); e && n < taken; e = e->NextSiblingElement(), ++n) {
            const char* file = e->Attribute("file");
            if (file && std::strcmp(e->Value(), "texture") == 0 && pyx.textureSizes.count(file) &&
                !resources.GetSprite(file))
                Fail(__LINE__);
            if (file && std::strcmp(e->Value(), "bytes") == 0 && pyx.files.count(file) &&
                !resources.GetSoundData(file))
                Fail(__LINE__);
        }
        if (pyx.loadedFiles.size() != loads) Fail(__LINE__);
    }
    resources.Clear();
    g_pResourceManager = nullptr;
}

void TexPack(FakePyx& pyx) {
    CResourceManager resources;
    const bool ok = resources.LoadTexPack("fuzz.xml");
    TiXmlDocument doc;
    const bool parses = ParseXmlText(doc, pyx.files["fuzz.xml"].c_str(), "fuzz.xml");
    const TiXmlElement* pack = parses ? doc.FirstChildElement("texpack") : nullptr;
    const char* atlasFile = pack ? pack->Attribute("file") : nullptr;
    const bool atlas = atlasFile && pyx.textureSizes.count(atlasFile);
    if (ok && !atlas) Fail(__LINE__);
    if (pyx.textures.size() != (atlas ? 1u : 0u)) Fail(__LINE__);   // one texture for the whole pack
    if (atlas) {
        bool allGood = true;
        CSprite* whole = resources.GetSprite(atlasFile);
        if (!whole || whole->subRect) Fail(__LINE__);
        // Only the first pictures of a pack, as many as its bound, are registered.
        int taken = 0;
        for (const TiXmlElement* t = pack->FirstChildElement("texture");
             t && taken < CResourceManager::kMaxPackPictures; t = t->NextSiblingElement("texture"), ++taken) {
            const char* name = t->Attribute("name");
            int x, y, w, h;
            if (!name || t->QueryIntAttribute("x", &x) != TIXML_SUCCESS ||
                t->QueryIntAttribute("y", &y) != TIXML_SUCCESS || t->QueryIntAttribute("w", &w) != TIXML_SUCCESS ||
                t->QueryIntAttribute("h", &h) != TIXML_SUCCESS) {
                allGood = false;
                continue;
            }
            CSprite* s = resources.GetSprite(name);   // the first of a name, maybe not this one
            if (!s || s->texture != whole->texture) Fail(__LINE__);
        }
        if (ok != allGood) Fail(__LINE__);
        if (pyx.textures.size() != 1u) Fail(__LINE__);   // finding them loaded nothing
        for (int i = 0; i < 3; ++i) resources.ReleaseSprite(resources.GetSprite("a"));
    }
    resources.Clear();
    if (!pyx.textures.empty()) Fail(__LINE__);
}

void LevelTable(const std::string& text) {
    CProfiles table;
    const bool ok = table.LoadLevelTableFromText(text.c_str());
    if (!ok) {
        if (table.GetLevelCount() != 0) Fail(__LINE__);
        return;
    }
    TiXmlDocument doc;
    if (!ParseXmlText(doc, text.c_str(), "level\\levels.xml")) Fail(__LINE__);
    std::vector<LevelEntry> want;
    int match3 = 0;
    for (const TiXmlElement* levels = doc.FirstChildElement("Levels"); levels;
         levels = levels->NextSiblingElement("Levels"))
        for (const TiXmlElement* el = levels->FirstChildElement(); el; el = el->NextSiblingElement()) {
            if (want.size() == CProfiles::MAX_LEVELS) break;
            int32_t number = 0;
            const bool has = LevelNumber(el->Attribute("number"), &number);
            const std::string tag = el->ValueStr();
            LevelEntry e;
            if (tag == "Level") {
                e.kind = LEVEL_MATCH3;
                e.a = ++match3;
                e.b = has ? number : 0;
            } else {
                if (tag == "Solitaire") e.kind = LEVEL_SOLITAIRE;
                else if (tag == "Mahjong") e.kind = LEVEL_MAHJONG;
                else if (tag == "Hog") e.kind = LEVEL_HOG;
                else if (tag == "Ftd") e.kind = LEVEL_FTD;
                else continue;
                if (!has || number == 0) continue;
                e.a = number;
            }
            want.push_back(e);
        }
    if (table.GetLevelCount() != (int)want.size()) Fail(__LINE__);
    for (size_t i = 0; i < want.size(); ++i) {
        const LevelEntry& got = table.GetLevelEntry((int)i + 1);
        if (got.kind != want[i].kind || got.a != want[i].a || got.b != want[i].b) Fail(__LINE__);
    }
    for (int n : {0, -1, table.GetLevelCount() + 1}) {
        const LevelEntry& none = table.GetLevelEntry(n);
        if (none.kind != 0 || none.a != 0 || none.b != 0) Fail(__LINE__);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env* env = new Env;
    FakePyx& pyx = env->pyx;
    if (size == 0) return 0;
    const std::string text((const char*)data + 1, size - 1);
    pyx.files["fuzz.xml"] = text;
    switch (data[0]) {
    case 1: TexPack(pyx); break;
    case 2: LevelTable(text); break;
    default: LoadingList(pyx, text); break;
    }
    pyx.ResetDrawing();
    pyx.loadedFiles.clear();
    pyx.log.clear();
    return 0;
}
