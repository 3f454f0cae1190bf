// Every reader of an XML file refuses one nested far deeper than any of ours before the parser
// descends into it (which would run it out of stack), names the file on stderr and goes on
// without it. One row per kind of reader, each with the file name the game reads.
#include "app/CLoadingGUI.h"
#include "app/CPersonage.h"
#include "app/CProfiles.h"
#include "engine/platform/Mixer.h"
#include "framework/effects/CBpsParam.h"
#include "framework/effects/CLightningFX.h"
#include "framework/effects/CPsParam.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/resources/XmlFile.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/sound/CSoundManager.h"
#include "tests/framework/widget_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// `depth` nested elements inside <root>, the way a hostile file would be written.
std::string Deep(const std::string& root, int depth, const std::string& rootAttributes = "") {
    std::string s = "<" + root + rootAttributes + ">";
    s.reserve((size_t)depth * 8 + 64);
    for (int i = 0; i < depth; ++i) s += "<n>";
    for (int i = 0; i < depth; ++i) s += "</n>";
    return s + "</" + root + ">";
}

struct CountingOwner : CMessage {
    void OnMessage(int, void*) override {}
};

TEST(DeepXml, EveryReaderRefusesDeepNestingAndNamesTheFile) {
    // Far past the stack of the parser (each level is several frames deep) and past any limit.
    const int kDepth = 35000;
    struct Case {
        const char* file;   // the name the reader asks the data for
        std::string text;
        // Runs the reader; true when it (wrongly) took something from the file.
        std::function<bool(GuiEnv&)> read;
    } cases[] = {
        {"fonts\\fonts.xml", Deep("font", kDepth, " name=\"f\" tex=\"f.png\" fnt=\"f.fnt\""),
         [](GuiEnv& env) { return env.resources.LoadFonts(); }},
        {"graph\\pack.xml", Deep("texpack", kDepth, " file=\"graph\\atlas.png\""),
         [](GuiEnv& env) { return env.resources.LoadTexPack("graph\\pack.xml"); }},
        {"dialogs\\first_name.xml", Deep("window", kDepth),
         [](GuiEnv&) {
             CWidgetMainWnd window;
             return window.LoadFromFile("dialogs\\first_name.xml");
         }},
        {"dialogs\\logogui.txt", Deep("ElementsList", kDepth),
         [](GuiEnv&) {
             CPicturesSet set(nullptr, 0);
             return set.Load("dialogs\\logogui.txt");
         }},
        {"helps\\8.xml", Deep("ElementsList", kDepth),
         [](GuiEnv&) {
             CPicturesSet set(nullptr, 0);
             return set.Load("helps\\8.xml");
         }},
        {"sound\\volumes.xml", Deep("Sample", kDepth, " file=\"a.ogg\" volume=\"0.5\""),
         [](GuiEnv&) {
             CSoundManager sound;
             const bool read = sound.LoadVolumes();
             return read || sound.GetVolumeRowCount() != 0;
         }},
        {"particles\\bonus_appears.psi", Deep("ps", kDepth, " Tex=\"graph\\p.png\""),
         [](GuiEnv&) {
             CPsParam ps;
             return ps.Load("particles\\bonus_appears.psi");
         }},
        {"particles\\c.cps", Deep("ps", kDepth, " nEmission=\"1\" bRelative=\"0\" bAlwaysMoveParticles=\"0\""),
         [](GuiEnv&) {
             CCpsParam cps;
             return cps.Load("particles\\c.cps");
         }},
        {"particles\\b.psb", Deep("ps", kDepth, " Tex=\"graph\\p.png\""),
         [](GuiEnv&) {
             CBpsParam bps;
             return bps.Load("particles\\b.psb");
         }},
        {"particles\\l.lfx", Deep("lightningFX", kDepth, " Tex=\"graph\\p.png\""),
         [](GuiEnv&) {
             CLightningFXParams lfx;
             return lfx.Load("particles\\l.lfx");
         }},
        {"level\\levels.xml", Deep("Levels", kDepth),
         [](GuiEnv&) {
             CProfiles profiles;
             return profiles.LoadLevelTable();
         }},
        {"Profiles.dat", Deep("profile", kDepth, " name=\"Ada\""),
         [](GuiEnv& env) {
             CProfiles profiles;
             const std::string& text = env.pyx->files["Profiles.dat"];
             const bool read = profiles.ReadProfiles(text.data(), text.size());
             return read || profiles.GetProfileCount() != 0;
         }},
        {"reslist.xml", Deep("texture", kDepth, " file=\"graph\\p.png\""),
         [](GuiEnv& env) {
             CLoadingScreenWidget loading;
             loading.SetList(env.pyx->files["reslist.xml"].c_str());
             return loading.current != nullptr;
         }},
        {"graph\\city\\personage.xml", Deep("Personage", kDepth, " name=\"Intro\""),
         [](GuiEnv&) {
             CountingOwner owner;
             CPersonage story;
             story.Init(&owner, "Intro");
             return story.count != 0;
         }},
    };
    for (Case& c : cases) {
        // The particle loaders remember names that failed and stay silent about them afterwards:
        // each case (and each run of this test) starts from an empty memory.
        CPsParam::ForgetFailures();
        CBpsParam::ForgetFailures();
        GuiEnv env;
        env.manager.SetMainWindow(new CWidgetMainWnd());
        env.AddPicture("graph\\atlas.png", 64, 64);
        env.AddPicture("graph\\p.png", 8, 8);
        env.pyx->files[c.file] = c.text;
        testing::internal::CaptureStderr();
        const bool tookSomething = c.read(env);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(tookSomething) << c.file;
        EXPECT_NE(err.find(c.file), std::string::npos) << c.file << ": " << err;
        EXPECT_NE(err.find("nests deeper"), std::string::npos) << c.file << ": " << err;
    }
}

// The bound sits far above our own files and counts only what nests: long flat lists, closed
// elements, comments, declarations and '>' inside quotes leave the depth as it is.
TEST(DeepXml, TheBoundCountsOnlyRealNesting) {
    std::string flat;
    for (int i = 0; i < 5000; ++i) flat += "<a x=\"1\"/><b></b><!-- <c> --><?pi <d>?>";
    struct Case {
        const char* what;
        std::string text;
        bool within;
    } cases[] = {
        {"exactly at the bound", Deep("r", kXmlMaxNesting - 1), true},
        {"one past the bound", Deep("r", kXmlMaxNesting), false},
        {"a long flat list", "<r>" + flat + "</r>", true},
        {"'>' and '/>' inside quotes", "<r a=\"/>\" b='>'><s t=\"<u>\"/></r>", true},
        {"self-closing elements do not nest", "<r>" + std::string(20000, ' ') + "<e/><e/></r>", true},
        {"an unterminated tag ends the count", "<r><s", true},
    };
    for (const Case& c : cases) EXPECT_EQ(XmlNestingWithin(c.text.c_str(), kXmlMaxNesting), c.within) << c.what;

    TiXmlDocument doc;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ParseXmlText(doc, Deep("r", kXmlMaxNesting - 1).c_str(), "ok.xml"));
    EXPECT_FALSE(ParseXmlText(doc, "<r><s></r>", "broken.xml"));
    EXPECT_FALSE(ParseXmlText(doc, nullptr, "missing.xml"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("ok.xml"), std::string::npos) << err;
    EXPECT_NE(err.find("broken.xml"), std::string::npos) << err;
    EXPECT_NE(err.find("missing.xml"), std::string::npos) << err;
}

}  // namespace
