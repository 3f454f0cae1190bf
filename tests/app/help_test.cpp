// The help screen: page turns rebuild the page and the navigation, close reports once faded,
// and the links of pages 8 and 9 reach the opener (which refuses anything but web and mail).
#include "app/CHelp.h"
#include "app/CMainMenu.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "framework/gui/CRenderList.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CPicturesSet.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Drives the help screen through a small set of invented pages held in a fake file table, so no
// game data is needed. Each test builds a HelpEnv, which points the framework's globals at its own
// objects, opens a CHelp at a chosen page, and then alternates mouse clicks with simulated time.
// Clicks enter through the widget manager as they would in play; the fades advance only while Run
// steps the clock, so a result must be checked after enough time has been run. Closing comes back
// as a message to the owner, and opened links are recorded at two points, before and after the
// platform's filter.
const float kDt = 0.05f;

std::vector<std::string>* s_opened = nullptr;
// The hook is a free function with no access to the environment, so it finds the current test's
// list through s_opened, which is null between environments.
bool RecordOpen(const char* url) {
    if (s_opened) s_opened->push_back(url);
    return true;
}

// The engine's launch: links go through the platform's opener.
struct LaunchingPyx : FakePyx {
    // Records the request before the opener judges it, so launched holds whatever the help asked
    // for while the hook's list holds only what got through.
    bool System_Launch(const char* url) override {
        launched.push_back(url ? url : "");
        return plat::OpenUrl(url);
    }
};

// Deletes the help from inside its own closing message, so the sender must not touch its members
// once that message has been sent.
struct HelpOwner : CMessage {
    std::vector<int> codes;
    CHelp* help = nullptr;
    void OnMessage(int code, void* sender) override {
        codes.push_back(code);
        EXPECT_EQ(sender, nullptr);
        if (code == MSG_HELP_CLOSED) {
            delete help;
            help = nullptr;
        }
    }
};

// Leaves ElementsList open on purpose: the caller may append touch areas and textures, and must
// add the closing tag itself.
std::string NavPage(int n) {
    return "<ElementsList><Texture fname=\"helps\\page" + std::to_string(n) + ".png\" x=\"100\" y=\"100\"/>";
}

struct HelpEnv {
    LaunchingPyx fake;
    // Taken before the constructor body replaces g_pPyx, so the destructor can put the earlier
    // engine back.
    PYX* savedPyx = g_pPyx;
    CRenderList renderList;
    CResourceManager resources;
    CWidgetManager manager;
    GuiFlags flags;
    HelpOwner owner;
    std::vector<std::string> opened;
    // The link table is global; this copy is restored at the end so that links read by one test do
    // not carry over into the next.
    LinksTable savedLinks = g_Links;

    HelpEnv() {
        g_pPyx = &fake;
        g_pRenderList = &renderList;
        g_pResourceManager = &resources;
        g_pWidgetManager = &manager;
        g_pGuiFlags = &flags;
        s_opened = &opened;
        plat::SetOpenUrlHook(RecordOpen);
        manager.SetMainWindow(new CWidgetMainWnd());

        fake.textureSizes["helps\\back.png"] = {1024, 768};
        fake.textureSizes["helps\\arrow.png"] = {60, 60};
        fake.textureSizes["helps\\glow.png"] = {200, 30};
        fake.files["helps\\help_back.xml"] =
            "<ElementsList><Texture fname=\"helps\\back.png\"/></ElementsList>";
        fake.files["helps\\help_iface.xml"] =
            "<ElementsList>"
            "<Texture id=\"1\" fname=\"helps\\arrow.png\" x=\"100\" y=\"680\"/>"
            "<Texture id=\"2\" fname=\"helps\\arrow.png\" x=\"860\" y=\"680\"/>"
            "<Touch id=\"1\" tx1=\"100\" ty1=\"680\" tx2=\"160\" ty2=\"740\"/>"
            "<Touch id=\"2\" tx1=\"860\" ty1=\"680\" tx2=\"920\" ty2=\"740\"/>"
            "<Touch id=\"3\" tx1=\"480\" ty1=\"680\" tx2=\"540\" ty2=\"740\"/>"
            "</ElementsList>";
        for (int n = 1; n <= 9; ++n) {
            fake.textureSizes["helps\\page" + std::to_string(n) + ".png"] = {600, 400};
            std::string page = NavPage(n);
            if (n >= 8) {
                // The link pages take the mouse: they carry the navigation areas themselves.
                page += "<Touch id=\"1\" tx1=\"100\" ty1=\"680\" tx2=\"160\" ty2=\"740\"/>"
                        "<Touch id=\"2\" tx1=\"860\" ty1=\"680\" tx2=\"920\" ty2=\"740\"/>"
                        "<Touch id=\"3\" tx1=\"480\" ty1=\"680\" tx2=\"540\" ty2=\"740\"/>";
                for (int k = 1; k <= 3; ++k) {
                    // Gives tops of 200, 250 and 300 for links 1 to 3. With a height of 30 their
                    // middles lie at 215, 265 and 315, which are the heights the tests click and
                    // hover at. Area 10k belongs with highlight 20k, so link 3 is area 103 and
                    // texture 203.
                    const std::string y = std::to_string(150 + 50 * k);
                    page += "<Touch id=\"10" + std::to_string(k) + "\" tx1=\"300\" ty1=\"" + y +
                            "\" width=\"200\" height=\"30\"/>";
                    page += "<Texture id=\"20" + std::to_string(k) + "\" fname=\"helps\\glow.png\" x=\"300\" y=\"" +
                            y + "\" alpha=\"0\"/>";
                }
            }
            fake.files["helps\\" + std::to_string(n) + ".xml"] = page + "</ElementsList>";
        }
    }
    ~HelpEnv() {
        // The help goes first, while the manager, the resources and the fake engine are still
        // reachable through the globals; those pointers are reset last.
        delete owner.help;
        manager.CloseAll();
        resources.Clear();
        plat::SetOpenUrlHook(nullptr);
        s_opened = nullptr;
        g_Links = savedLinks;
        g_pPyx = savedPyx;
        g_pRenderList = nullptr;
        g_pResourceManager = nullptr;
        g_pWidgetManager = nullptr;
        g_pGuiFlags = nullptr;
    }
    // The owner keeps a single pointer and overwrites it without deleting, so call this once per
    // environment.
    CHelp* Open(int page, bool raised = false) {
        owner.help = new CHelp();
        owner.help->Show(&owner, page, raised);
        return owner.help;
    }
    void Run(double seconds) {
        // Steps of 0.05 make Run(0.6) twelve updates; the small tolerance keeps rounding in the
        // sum from adding one more.
        for (double t = 0; t < seconds - 1e-9; t += kDt) manager.Update(kDt);
    }
    void Click(float x, float y) {
        pyxInputEvent down{PYX_INPUT_MBUTTONDOWN, 1, 0, 0, 0, x, y};
        pyxInputEvent up{PYX_INPUT_MBUTTONUP, 1, 0, 0, 0, x, y};
        manager.OnInputEvent(down);
        manager.OnInputEvent(up);
    }
    // The x values are the middles of the three navigation areas, for example 130 for the one from
    // 100 to 160.
    void Previous() { Click(130, 700); }
    void Next() { Click(890, 700); }
    void Close() { Click(510, 700); }
    // Every turn fades the page out (0.5 s) and in again (0.5 s).
    void Turn() { Run(1.1); }
    void UseLinks(const char* text) {
        const std::string path = TestTempDir("help_links") + "/links.txt";
        // The stream is a temporary, so the file is flushed and closed before ReadLinks opens it.
        std::ofstream(path) << text;
        ReadLinks(path.c_str());
    }
};

TEST(HelpPages, ArrowsAreHiddenAtTheEndsAndComeBackWithTheRebuiltInterface) {
    HelpEnv env;
    CHelp* help = env.Open(1);
    env.Run(0.6);
    EXPECT_EQ(help->iface->GetElementAlpha(CHelp::ELEMENT_PREVIOUS), 0.0);
    EXPECT_EQ(help->iface->GetElementAlpha(CHelp::ELEMENT_NEXT), 1.0);

    env.Previous();   // nothing before page 1
    env.Turn();
    EXPECT_EQ(help->page, 1);

    struct Step {
        bool next;
        int page;
        double previousAlpha, nextAlpha;
    };
    // Page 1 is reached a second time by turning back, and page 2 is visited twice, so both arrow
    // states are checked on a rebuilt interface and not just on the one first opened.
    const Step steps[] = {{true, 2, 1.0, 1.0}, {false, 1, 0.0, 1.0}, {true, 2, 1.0, 1.0}};
    for (const Step& s : steps) {
        if (s.next) env.Next();
        else env.Previous();
        env.Turn();
        EXPECT_EQ(help->page, s.page);
        // Read through help on every pass, since a turn replaces the interface and a pointer kept
        // from before would be stale.
        EXPECT_EQ(help->iface->GetElementAlpha(CHelp::ELEMENT_PREVIOUS), s.previousAlpha) << s.page;
        EXPECT_EQ(help->iface->GetElementAlpha(CHelp::ELEMENT_NEXT), s.nextAlpha) << s.page;
    }
}

TEST(HelpPages, LinkPagesTurnThroughTheirOwnAreas) {
    HelpEnv env;
    CHelp* help = env.Open(8);
    env.Run(0.6);
    EXPECT_EQ(g_PicturesSets.back(), help->pageSet) << "the link page takes the mouse";
    env.Next();
    env.Turn();
    EXPECT_EQ(help->page, 9);
    EXPECT_EQ(help->iface->GetElementAlpha(CHelp::ELEMENT_NEXT), 0.0);
    env.Next();   // nothing after page 9
    env.Turn();
    EXPECT_EQ(help->page, 9);
    env.Previous();
    env.Turn();
    EXPECT_EQ(help->page, 8);
    EXPECT_EQ(help->iface->GetElementAlpha(CHelp::ELEMENT_NEXT), 1.0);
}

TEST(HelpPages, TwoQuickPressesTurnOnePage) {
    HelpEnv env;
    CHelp* help = env.Open(3);
    env.Run(0.6);
    env.Next();
    env.Run(0.1);
    env.Next();   // the page is fading out
    env.Turn();
    // One turn from page 3 gives 4; had the second press, 0.1 s into the fade, been queued or
    // counted, this would be 5.
    EXPECT_EQ(help->page, 4);
}

TEST(HelpPages, RaisedSetsUseTheirOwnLayers) {
    HelpEnv env;
    CHelp* help = env.Open(2, true);
    EXPECT_EQ(help->back->z, 130);
    EXPECT_EQ(help->pageSet->z, 131);
    EXPECT_EQ(help->iface->z, 132);
    CHelp* plain = new CHelp();
    plain->Show(&env.owner, 2, false);
    EXPECT_EQ(plain->back->z, 100);
    EXPECT_EQ(plain->iface->z, 100);
    // The environment deletes only the help its owner points to, which is still the raised one, so
    // this one is deleted by hand.
    delete plain;
}

TEST(HelpPages, CloseReportsOnceTheInterfaceHasFaded) {
    HelpEnv env;
    env.Open(5);
    env.Run(0.6);
    env.Close();
    env.Run(0.2);
    EXPECT_TRUE(env.owner.codes.empty());
    env.Run(0.3);
    EXPECT_EQ(env.owner.codes, std::vector<int>{MSG_HELP_CLOSED});
    EXPECT_EQ(env.owner.help, nullptr);
}

TEST(HelpPages, LinksOpenOnlyWhenSetAndSafe) {
    HelpEnv env;
    // One link per line, in the order of the areas on the page.
    env.UseLinks("https://example.org/more\nNULL\nfile:///etc/passwd\n");
    env.Open(8);
    env.Run(0.6);
    env.Click(400, 215);   // link 1
    env.Click(400, 265);   // link 2: "NULL", empty
    env.Click(400, 315);   // link 3: not a web or mail link
    // The empty link is missing even here, so it is dropped before the launch, whereas the file
    // link is launched and stopped only by the opener.
    EXPECT_EQ(env.fake.launched, (std::vector<std::string>{"https://example.org/more", "file:///etc/passwd"}));
    EXPECT_EQ(env.opened, std::vector<std::string>{"https://example.org/more"});
}

TEST(HelpPages, HoveringALinkFadesItsHighlightIn) {
    HelpEnv env;
    env.UseLinks("mailto:team@example.org\nNULL\nhttp://example.org/\n");
    CHelp* help = env.Open(8);
    env.Run(0.6);
    help->OnMouseMove(400, 315);   // over link 3
    help->OnMouseMove(400, 265);   // over link 2, which is empty: no highlight
    // No time passes between the two moves above, so this also shows that leaving a link cancels a
    // highlight that has barely begun.
    env.Run(0.3);
    EXPECT_EQ(help->pageSet->GetElementAlpha(203), 0.0) << "left again";
    EXPECT_EQ(help->pageSet->GetElementAlpha(202), 0.0);
    help->OnMouseMove(400, 315);
    env.Run(0.3);
    EXPECT_EQ(help->pageSet->GetElementAlpha(203), 1.0);
    EXPECT_EQ(help->pageSet->GetElementAlpha(201), 0.0);
    help->OnMouseMove(299, 315);   // the edge is not inside
    env.Run(0.3);
    EXPECT_EQ(help->pageSet->GetElementAlpha(203), 0.0);
}

}  // namespace
