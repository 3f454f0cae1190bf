// The city's "graph\city\changes.xml" on arbitrary bytes. The first byte picks the player's
// level (low five bits) and whether the game is finished (top bit); the rest is the file. The
// city is built over a small town, asked the board's three questions, and morphs its first
// elements: every answer must be in range and every morph must end in bounded time.
#include "app/CProfiles.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/resources/CResourceManager.h"
#include "minigames/city/CHouse.h"
#include "tests/support/FakePyx.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, line);
    std::abort();
}
#define CHECK(c) \
    if (!(c)) Fail(__LINE__)

void Quiet(const char*, const char*) {}

const char* kPsi =
    "<ps Lifetime=\"0.2\" ParticleLifeMin=\"0.2\" ParticleLifeMax=\"0.4\" Direction=\"0\" Spread=\"1\""
    " SpeedMin=\"10\" SpeedMax=\"20\" GravityMin=\"0\" GravityMax=\"0\" RadialAccelMin=\"0\""
    " RadialAccelMax=\"0\" TangentialAccelMin=\"0\" TangentialAccelMax=\"0\" SizeStart=\"1\" SizeEnd=\"0.5\""
    " SizeVar=\"0\" SpinStart=\"0\" SpinEnd=\"1\" SpinVar=\"0\" ColorVar=\"0\" AlphaVar=\"0\""
    " ColorStartR=\"1\" ColorStartG=\"1\" ColorStartB=\"1\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"1\""
    " ColorEndB=\"1\" ColorEndA=\"0\" nEmission=\"40\" BlendMode=\"0\" ParticleWidth=\"8\" ParticleHeight=\"8\""
    " ParticleHotX=\"4\" ParticleHotY=\"4\" Tex=\"dot.png\"/>";

struct Env {
    FakePyx pyx;
    CResourceManager resources;
    CProfiles profiles;
    Env() {
        g_pPyx = &pyx;
        g_pResourceManager = &resources;
        g_pProfiles = &profiles;
        plat::SetMessageBoxHook(Quiet);
        pyx.textureSizes["pic.png"] = {40, 30};
        pyx.textureSizes["dot.png"] = {8, 8};
        pyx.files["particles\\house_morph_trail.psi"] = kPsi;
        pyx.files["particles\\house_morph_area_hit.psi"] = kPsi;
        pyx.files["graph\\city\\city.xml"] =
            "<ElementsList><Texture id=\"1\" fname=\"pic.png\"/><Texture id=\"110\" fname=\"pic.png\" x=\"10\" y=\"10\"/>"
            "<Texture id=\"160\" fname=\"pic.png\" x=\"10\" y=\"10\"/><Texture id=\"650\" x=\"500\" y=\"300\"/>"
            "<Texture id=\"1250\" fname=\"pic.png\"/><Ps id=\"1550\" fname=\"particles\\house_morph_trail.psi\"/>"
            "<Ps id=\"554\" fname=\"particles\\house_morph_trail.psi\" fire=\"1\"/></ElementsList>";
        std::string levels = "<Levels>";
        for (int i = 1; i <= 20; ++i) levels += i % 4 == 0 ? "<Solitaire number=\"1\"/>" : "<Level number=\"1\"/>";
        profiles.LoadLevelTableFromText((levels + "</Levels>").c_str());
        profiles.AddProfile("fuzz", false);
        profiles.SelectProfile(0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env* env = new Env;
    if (size == 0) return 0;
    env->pyx.files["graph\\city\\changes.xml"] = std::string((const char*)data + 1, size - 1);
    CProfile& player = *env->profiles.GetCurrentProfile();
    player.level = (data[0] & 0x1F) + 1;
    player.Completed = (data[0] & 0x80) != 0;

    auto* house = new CHouse();
    g_pHouse = house;
    house->Init(nullptr);
    house->ApplyProgress();
    CHECK(house->stage >= 0 && house->stage <= CHouse::ELEMENTS);
    for (int level = -1; level <= 25; ++level) {
        const int n = house->FindElementForLevel(level);
        CHECK(n >= 0 && n <= CHouse::ELEMENTS);
        CHECK(n == 0 || house->elements[n - 1].level == level);
    }
    const int count = house->CountLevelsToNextElement();
    CHECK(count >= 0 && count <= env->profiles.GetLevelCount());
    // Without a next element there is nothing to count.
    if (!house->GetNextElementTitle()) CHECK(count == 0);

    // Morph the first three elements that exist; each must end within the city's bounds.
    const double bound = CHouse::MAX_MORPH_SECONDS + CHouse::MAX_FLIGHT_SECONDS + CHouse::BURST_CUT_SECONDS + 1.0;
    int morphed = 0;
    for (int n = 1; n <= CHouse::ELEMENTS && morphed < 3; ++n) {
        if (house->elements[n - 1].level == 0) continue;
        ++morphed;
        house->StartMorph(n);
        CHECK(house->IsMorphing());
        double t = 0;
        while (house->IsMorphing()) {
            house->Update(0.25);
            t += 0.25;
            CHECK(t <= bound);
        }
        CHECK(house->stage == n);
        CHECK(house->morphEffects.empty());
    }
    house->StartMorph(0);
    house->StartMorph(CHouse::ELEMENTS + 1);
    CHECK(!house->IsMorphing());

    delete house;
    g_pHouse = nullptr;
    env->pyx.ResetDrawing();
    env->pyx.loadedFiles.clear();
    env->pyx.log.clear();
    return 0;
}
