// The large pictures of the screens that show only now and then (the help sheet, the dimming
// pictures and the balloon of the hints, the story's panel, the dialogs' panels, the loading
// screen's backdrop) are held while their screen shows and given back when it goes, with the
// game's own data: the loading list, then the screen's own file. Shown again, the picture is
// read again.
#include "app/CHelp.h"
#include "app/CHint.h"
#include "app/CLoadingGUI.h"
#include "app/COptions.h"
#include "app/CPersonage.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "tests/framework/widget_env.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string ContentText(const std::string& name) {
    std::string path = std::string(BM_TEST_SOURCE_DIR) + "/content/" + name;
    for (char& c : path)
        if (c == '\\') c = '/';
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Owner : CMessage {
    void OnMessage(int, void*) override {}
};

struct HeldEnv : GuiEnv {
    Owner owner;

    HeldEnv() {
        pyx->fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
        manager.SetMainWindow(new CWidgetMainWnd());
        // Every picture the data files below name can be loaded (its size does not matter here).
        for (const char* file : {"reslist.xml", "helps\\help_back.xml", "helps\\help_iface.xml", "helps\\1.xml",
                                 "Hints\\m3_coins.xml", "Hints\\m3_swap.xml", "graph\\loading\\loading.xml",
                                 "dialogs\\personage.xml", "dialogs\\options.xml", "dialogs\\m3_menu.xml",
                                 "dialogs\\exit_confirm.xml"}) {
            const std::string text = ContentText(file);
            EXPECT_FALSE(text.empty()) << file;
            const std::regex picture("(?:fname|file)=\"([^\"]+\\.(?:png|jpg))\"");
            for (std::sregex_iterator it(text.begin(), text.end(), picture), end; it != end; ++it)
                AddPicture((*it)[1], 1024, 768);
        }
        // What the loading list keeps for the whole game.
        TiXmlDocument list;
        list.Parse(ContentText("reslist.xml").c_str());
        for (TiXmlElement* e = list.FirstChildElement("texture"); e; e = e->NextSiblingElement("texture"))
            EXPECT_NE(resources.GetSprite(e->Attribute("file")), nullptr) << e->Attribute("file");
    }

    // The live texture made from the picture, or 0 when none is.
    pyxTexture Held(const std::string& name) {
        for (const auto& t : pyx->textures)
            if (t.second.name == name) return t.first;
        return 0;
    }
};

const char* const kHelpBack = "helps\\help_back.png";
const char* const kDim = "Hints\\dim.png";
const char* const kDimCut = "Hints\\dim_cut.png";
const char* const kBalloon = "Hints\\balloon.png";
const char* const kLoadingBack = "graph\\loading\\loading_back.png";
const char* const kStoryPanel = "graph\\city\\personage_panel.png";
const char* const kDialogPanel = "graph\\iface\\IFACE_dialog_panel.png";
const char* const kDialogSmall = "graph\\iface\\IFACE_dialog_small.png";

// Each screen made and gone twice: its pictures are there while it is, gone after it, and read
// afresh for the second showing (the hint with holes so shows none of the first one's).
TEST(HeldPictures, AScreenHoldsItsLargePicturesOnlyWhileItShows) {
    struct Screen {
        const char* what;
        std::vector<const char*> pictures;
        std::function<std::function<void()>(HeldEnv&)> open;   // returns what closes it
    };
    const std::vector<Screen> screens = {
        {"help", {kHelpBack},
         [](HeldEnv& env) {
             auto* help = new CHelp();
             help->Show(&env.owner, 1, false);
             return std::function<void()>([help] { delete help; });
         }},
        // The balloon is drawn from copies of its element that share its hold.
        {"hint", {kDim, kBalloon},
         [](HeldEnv& env) {
             auto* hint = new CHint(&env.owner, "Hints\\m3_swap.xml", CHint::KIND_BLOCKING);
             return std::function<void()>([hint] { delete hint; });
         }},
        {"hint with holes", {kDimCut, kBalloon},
         [](HeldEnv& env) {
             auto* hint = new CHint(&env.owner, "Hints\\m3_coins.xml", CHint::KIND_BLOCKING);
             // The board cuts its holes into the picture itself.
             CPicturesSet::Element* e = hint->set->GetElement(1);
             EXPECT_TRUE(e && e->type == CPicturesSet::ELEMENT_TEXTURE && e->resource);
             if (e && e->resource) static_cast<CSprite*>(e->resource)->ClearRect(100, 100, 200, 200);
             return std::function<void()>([hint] { delete hint; });
         }},
        {"loading screen", {kLoadingBack},
         [](HeldEnv&) {
             auto* loading = new CLoadingScreenWidget();
             loading->Init();
             return std::function<void()>([loading] { delete loading; });
         }},
        {"story", {kDim, kStoryPanel},
         [](HeldEnv& env) {
             auto* story = new CPersonage();
             story->Init(&env.owner, "Intro");
             return std::function<void()>([story] { delete story; });
         }},
        {"options", {kDialogPanel},
         [](HeldEnv& env) {
             auto* options = new COptions();
             options->Init(&env.owner, 0);
             return std::function<void()>([options] { delete options; });
         }},
        // Both show the panel, each on a hold of its own, and the options go first.
        {"options over the board's pause menu", {kDialogPanel},
         [](HeldEnv& env) {
             auto* pause = new CPicturesSet(&env.owner, 0);
             EXPECT_TRUE(pause->Load("dialogs\\m3_menu.xml"));
             auto* options = new COptions();
             options->Init(&env.owner, 0);
             return std::function<void()>([pause, options] {
                 delete options;
                 delete pause;
             });
         }},
        {"question", {kDialogSmall},
         [](HeldEnv& env) {
             auto* question = new CPicturesSet(&env.owner, 0);
             EXPECT_TRUE(question->Load("dialogs\\exit_confirm.xml"));
             return std::function<void()>([question] { delete question; });
         }},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.what);
        HeldEnv env;
        for (const char* p : s.pictures) EXPECT_EQ(env.Held(p), 0u) << p << " is held before the screen shows";
        std::vector<pyxTexture> first;
        std::function<void()> close = s.open(env);
        for (const char* p : s.pictures) {
            first.push_back(env.Held(p));
            EXPECT_NE(first.back(), 0u) << p << " does not show";
        }
        close();
        for (const char* p : s.pictures) EXPECT_EQ(env.Held(p), 0u) << p << " stays after the screen went";
        close = s.open(env);
        for (size_t i = 0; i < s.pictures.size(); ++i) {
            const pyxTexture again = env.Held(s.pictures[i]);
            EXPECT_NE(again, 0u) << s.pictures[i] << " does not show the second time";
            EXPECT_NE(again, first[i]) << s.pictures[i] << " was not read again";
        }
        close();
    }
}

}  // namespace
