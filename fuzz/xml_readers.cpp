// Every reader of an XML file on the same arbitrary text, read through the one way in: the
// font list, a texture pack, a widget window, a picture set (dialogs, help pages), the volume
// table, the four effect descriptions, the level table, the profiles, the loading list and the
// story texts ("graph\city\personage.xml"). None may crash, and text nested deeper than the
// bound is refused by all of them before the parser descends into it.
#include "app/CLoadingGUI.h"
#include "app/CPersonage.h"
#include "app/CProfiles.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/effects/CBpsParam.h"
#include "framework/effects/CLightningFX.h"
#include "framework/effects/CPsParam.h"
#include "framework/gui/CMessage.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/resources/CResourceManager.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/sound/CSoundManager.h"
#include "tests/support/FakePyx.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, line);
    std::abort();
}

void Quiet(const char*, const char*) {}

struct Owner : CMessage {
    void OnMessage(int, void*) override {}
};

const char* const kFiles[] = {
    "fonts\\fonts.xml",        "graph\\pack.xml",          "dialogs\\fuzz.xml",   "helps\\8.xml",
    "sound\\volumes.xml",      "particles\\fuzz.psi",      "particles\\fuzz.cps", "particles\\fuzz.psb",
    "particles\\fuzz.lfx",     "level\\levels.xml",        "dialogs\\personage.xml",
    "graph\\city\\personage.xml",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::SetMessageBoxHook(Quiet);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool deep = !XmlNestingWithin(text.c_str(), kXmlMaxNesting);

    FakePyx pyx;
    g_pPyx = &pyx;
    for (const char* f : kFiles) pyx.files[f] = text;
    pyx.textureSizes["graph\\p.png"] = {8, 8};
    pyx.textureSizes["graph\\atlas.png"] = {64, 64};
    CResourceManager resources;
    g_pResourceManager = &resources;
    {
        TiXmlDocument doc;
        const bool parsed = ParseXmlText(doc, text.c_str(), "fuzz");
        if (deep && parsed) Fail(__LINE__);
        const bool fonts = resources.LoadFonts();
        const bool pack = resources.LoadTexPack("graph\\pack.xml");
        CWidgetMainWnd window;
        const bool wnd = window.LoadFromFile("dialogs\\fuzz.xml");
        bool picset = false;
        {
            CPicturesSet set(nullptr, 0);
            picset = set.Load("helps\\8.xml");
        }
        CSoundManager sound;
        const bool volumes = sound.LoadVolumes();
        CPsParam ps;
        CCpsParam cps;
        CBpsParam bps;
        CLightningFXParams lfx;
        const bool effects = ps.Load("particles\\fuzz.psi") | cps.Load("particles\\fuzz.cps") |
                             bps.Load("particles\\fuzz.psb") | lfx.Load("particles\\fuzz.lfx");
        CPsParam::ForgetFailures();
        CBpsParam::ForgetFailures();
        CProfiles profiles;
        const bool levels = profiles.LoadLevelTable();
        const bool players = profiles.ReadProfiles(text.data(), text.size());
        CLoadingScreenWidget loading;
        loading.SetList(text.c_str());
        Owner owner;
        int stories = 0;
        for (const char* name : {"Intro", "Outro"}) {
            CPersonage story;
            story.Init(&owner, name);
            stories += story.count;
            for (int i = 0; i < story.count + 1; ++i) story.OnMessage(CPersonage::ELEMENT_NEXT, nullptr);
        }
        if (deep && (fonts || pack || wnd || picset || volumes || effects || levels || players ||
                     loading.current || stories))
            Fail(__LINE__);
        window.ClearWidgets();
    }
    resources.Clear();
    g_pResourceManager = nullptr;
    g_pPyx = nullptr;
    return 0;
}
