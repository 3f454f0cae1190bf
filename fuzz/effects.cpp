// The effect-description readers on arbitrary text: particles (.psi and the picture-less cps
// form), beams (.psb) and lightning (.lfx). Each reader gets the same bytes. A description
// that is accepted is then played for a few frames, since that is what the game does with it.
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/effects/CBeamSystem.h"
#include "framework/effects/CBpsParam.h"
#include "framework/effects/CLightningFX.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/effects/CPsParam.h"
#include "framework/resources/CResourceManager.h"
#include "tests/support/FakePyx.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Names the broken check in the crash report.
[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, line);
    std::abort();
}

// Drops both strings, so a message box raised while a description is read neither shows nor waits
// for anyone.
void Quiet(const char*, const char*) {}

// The constructor points the framework's globals at this object's own members, so it has to
// outlive every use of them.
struct Env {
    FakePyx pyx;
    CResourceManager resources;
    Env() {
        g_pPyx = &pyx;
        g_pResourceManager = &resources;
        plat::SetMessageBoxHook(Quiet);
        // Gives each listed name a 32 x 32 picture, "star" for instance as
        // "particles\tex\star.png".
        for (const char* name : {"star", "spark", "smoke", "ray", "shard", "bolt", "flame"})
            pyx.textureSizes[std::string("particles\\tex\\") + name + ".png"] = {32, 32};
        pyx.textureSizes["particles\\lightning_red.png"] = {16, 16};
        pyx.textureSizes["particles\\lightning_green.png"] = {16, 16};
        pyx.textureSizes["p.png"] = {1, 1};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and never deleted, so the globals stay valid for all later inputs.
    static Env* env = new Env;
    FakePyx& pyx = env->pyx;
    // Seeding again for each input keeps the fake's random numbers from depending on the inputs
    // run before, so a crash can be replayed from its input alone.
    pyx.seed = 7;
    // The raw bytes have no terminator of their own. A zero byte inside them ends the text early
    // for the readers.
    const std::string text((const char*)data, size);   // the readers take zero-ended text

    {
        CPsParam ps;
        if (ps.LoadFromText(text.c_str(), "fuzz.psi")) {
            if (!ps.sprite || ps.texName.empty()) Fail(__LINE__);
            CParticleSystem sys;
            // The system is handed a pointer to the parameters, which are declared first and so
            // are destroyed after it.
            if (sys.Init(&ps)) {
                sys.FireAt(100.0f, 100.0f);
                for (int i = 0; i < 6; ++i) {
                    // x goes from 100 to 135 in steps of 7, with the flag set on odd steps.
                    sys.MoveTo(100.0f + 7.0f * i, 100.0f, (i & 1) != 0);
                    sys.Update(0.05f);
                    sys.Render(1.0);
                }
                sys.Stop(false);
                sys.Update(0.5f);
                sys.Render(0.5);
            }
        }
    }
    {
        // The result is ignored: accepted or refused, the text only has to be read without a
        // crash.
        CCpsParam cps;
        cps.LoadFromText(text.c_str());
    }
    {
        CBpsParam bps;
        if (bps.LoadFromText(text.c_str())) {
            if (!bps.sprite || bps.texName.empty()) Fail(__LINE__);
            CBeamSystem sys;
            if (sys.Init(&bps)) {
                sys.FireAt(200.0f, 150.0f);
                for (int i = 0; i < 6; ++i) {
                    sys.Update(0.05f);
                    sys.Render(1.0);
                }
                sys.Stop(false);
                sys.Update(0.5f);
                sys.Render(0.5);
            }
        }
    }
    {
        CLightningFXParams lfx;
        const bool ok = lfx.LoadFromText(text.c_str());
        if (ok != lfx.valid) Fail(__LINE__);
        if (ok) {
            // Written as !(x > 0.0) so that a NaN fails too; x <= 0.0 would let it through.
            if (!lfx.brush || !(lfx.stepPerLength > 0.0) || !(lfx.brushPointStep > 0.0) || lfx.colour > 0xFFFFFFu)
                Fail(__LINE__);
            CLightningFX fx;
            fx.params = lfx;
            fx.Start(100.0, 300.0, 400.0, 250.0, 0.0);
            for (int i = 0; i < 4; ++i) {
                fx.Update(0.05);
                fx.Render(1.0);
            }
        }
    }
    // The fake lives on between inputs, so what it recorded is emptied here or it would keep
    // growing.
    pyx.ResetDrawing();
    pyx.loadedFiles.clear();
    pyx.log.clear();
    return 0;
}
