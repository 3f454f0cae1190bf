// The town behind the menu drawn by a live engine from the game folder's own data, for a new
// player (stage 0), halfway through and for a player who finished the game (stage 23). Each
// element's rectangle must change between the ruined and the rebuilt town, and halfway through
// the built elements must look rebuilt and the others ruined. The three frames are saved beside
// the test's temporary folder for a look by eye.
#include "app/CProfiles.h"
#include "engine/CDataPack.h"
#include "engine/PYX_Impl.h"
#include "framework/Globals.h"
#include "framework/gui/CRenderList.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/gui/CWidgetManager.h"
#include "framework/resources/CResourceManager.h"
#include "framework/scene/CPicturesSet.h"
#include "framework/scene/CSprite.h"
#include "minigames/city/CHouse.h"
#include "tests/support/FakePyx.h"
#include "tests/support/LiveEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;

struct Rect {
    int n;   // the element
    int l, t, r, b;
};

struct Frame {
    // Pixels row by row, the one at (x, y) at index y * kW + x. A Frame owns its copy, so it can
    // still be compared after the house that was drawn has been deleted.
    std::vector<uint32_t> px;
    // Mean difference per channel inside the rectangle.
    double MeanDiff(const Frame& o, const Rect& rc) const {
        // The lowest three bytes of each pixel are compared and the top one is left out. One pixel
        // that differs by 6 in a single channel gives 6 / 3 = 2.0; a rectangle without pixels
        // gives 0 rather than a division by zero.
        double sum = 0;
        long n = 0;
        for (int y = rc.t; y < rc.b; ++y)
            for (int x = rc.l; x < rc.r; ++x) {
                const uint32_t a = px[(size_t)y * kW + x], b = o.px[(size_t)y * kW + x];
                for (int s : {16, 8, 0}) sum += std::abs((int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF));
                ++n;
            }
        return n ? sum / (3.0 * n) : 0.0;
    }
};

// The engine, the data pack and the profile are made once for the whole suite and shared through
// statics and the g_p globals, while each drawn frame gets a house of its own.
class CityGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_engine = StartLiveEngine(kW, kH);
        ASSERT_NE(s_engine, nullptr);
        g_pPyx = s_engine;
        const std::string gameDir = BM_GAME_DIR;
        g_pPyxImpl->szAppPath = gameDir + "/";
        s_pack = new CDataPack();
        ASSERT_TRUE(s_pack->OpenFile(gameDir + "/data.bin")) << "no data.bin in " << gameDir;
        g_pDataPack = s_pack;
        g_pRenderList = new CRenderList();
        g_pResourceManager = new CResourceManager();
        g_pWidgetManager = new CWidgetManager();
        g_pWidgetManager->SetMainWindow(new CWidgetMainWnd());
        g_pGuiFlags = new GuiFlags();
        g_pSoundManager = nullptr;
        s_profiles = new CProfiles();
        g_pProfiles = s_profiles;
        s_out = TestTempDir("city_gl");
        s_profiles->SetFolder(s_out);
        ASSERT_TRUE(s_profiles->LoadLevelTable());
        s_profiles->AddProfile("builder", false);
        // DrawAt dereferences the current profile without a check, so one must be selected before
        // the first frame.
        s_profiles->SelectProfile(0);
    }
    static void TearDownTestSuite() {
        // A failed ASSERT in the set-up leaves the later pointers null, hence this check and the
        // one on the engine. What was built on the engine is deleted before the engine itself is
        // shut down and released.
        if (g_pWidgetManager) g_pWidgetManager->CloseAll();
        delete g_pWidgetManager;
        delete g_pResourceManager;
        delete g_pRenderList;
        delete g_pGuiFlags;
        delete s_profiles;
        g_pWidgetManager = nullptr;
        g_pResourceManager = nullptr;
        g_pRenderList = nullptr;
        g_pGuiFlags = nullptr;
        g_pProfiles = nullptr;
        g_pDataPack = nullptr;
        delete s_pack;
        g_pPyx = nullptr;
        if (s_engine) {
            s_engine->System_Shutdown();
            s_engine->Release();
        }
    }

    // The town for the current player after a few seconds of its own animation.
    static Frame Draw(CHouse& house) {
        // 60 steps of 0.05 s make 3 s of animation. The widget manager and the house are both
        // stepped and nothing is drawn in between, so a single frame comes out.
        for (int i = 0; i < 60; ++i) {
            g_pWidgetManager->Update(0.05f);
            house.Update(0.05);
        }
        return Frame{DrawRenderList(s_engine, kW, kH)};
    }

    // Draws the town for a player at the given level and saves the picture. The rectangles are
    // filled in only when a list is passed, so the later frames can be measured with those of the
    // first; the stage is always handed back.
    static Frame DrawAt(int level, bool completed, const char* file, std::vector<Rect>* rects, int* stage) {
        CProfile& p = *s_profiles->GetCurrentProfile();
        p.level = level;
        p.Completed = completed;
        auto* house = new CHouse();
        g_pHouse = house;
        house->Init(nullptr);
        // The stage is worked out from the profile's level and Completed, so both have to be set
        // before this call.
        house->ApplyProgress();
        *stage = house->stage;
        if (rects) {
            rects->clear();
            for (int n = 1; n <= CHouse::ELEMENTS; ++n) {
                // The picture's id is built from the element's number: element 3 looks for 360. An
                // element without that id, or whose entry holds no sprite, gets no rectangle, so
                // the list can be shorter than ELEMENTS and each entry carries its own n.
                CPicturesSet::Element* e = house->set->GetElement(100 * n + 60);
                if (!e || !e->Sprite()) continue;
                double w = 0, h = 0;
                e->Sprite()->GetSize(&w, &h);
                // The right and bottom edges are cut to the frame, or MeanDiff would read past the
                // row or the buffer: a picture 100 wide at x 1000 ends at 1024, not 1100.
                rects->push_back(Rect{n, (int)e->x, (int)e->y, std::min(kW, (int)(e->x + w)), std::min(kH, (int)(e->y + h))});
            }
        }
        Frame f = Draw(*house);
        const std::string path = s_out + "/" + file;
        EXPECT_TRUE(SaveFramePng(path, f.px.data(), kW, kH)) << path;
        std::printf("frame saved: %s\n", path.c_str());
        delete house;
        g_pHouse = nullptr;
        return f;
    }

    static PYX* s_engine;
    static CDataPack* s_pack;
    static CProfiles* s_profiles;
    static std::string s_out;
};

PYX* CityGL::s_engine = nullptr;
CDataPack* CityGL::s_pack = nullptr;
CProfiles* CityGL::s_profiles = nullptr;
std::string CityGL::s_out;

}  // namespace

TEST_F(CityGL, RuinedHalfBuiltAndFinishedTown) {
    std::vector<Rect> rects;
    int stage = -1;
    const Frame ruined = DrawAt(1, false, "city_stage_0.png", &rects, &stage);
    EXPECT_EQ(stage, 0);
    // The comparisons below loop over this list, so an empty one would let them pass without
    // checking anything.
    ASSERT_GE(rects.size(), 12u);
    ASSERT_LE(rects.size(), 20u);

    // The level is still 1: the Completed flag alone gives the final stage.
    const Frame built = DrawAt(1, true, "city_stage_23.png", nullptr, &stage);
    EXPECT_EQ(stage, CHouse::STAGE_COMPLETED);
    for (size_t i = 0; i < rects.size(); ++i)
        EXPECT_GT(ruined.MeanDiff(built, rects[i]), 4.0) << "element " << rects[i].n << " looks the same ruined and rebuilt";

    // Halfway: the level after the one that builds element 8.
    int level8 = 0;
    {
        // Init is enough to read the element table. Elements are stored from index 0, so element 8
        // is elements[7], and the block destroys the probe before the next house is made.
        CHouse probe;
        probe.Init(nullptr);
        level8 = probe.elements[7].level;
    }
    ASSERT_NE(level8, 0);
    // An element counts as built once the player is past its level, hence the + 1; standing on
    // level8 itself would leave element 8 a ruin.
    const Frame half = DrawAt(level8 + 1, false, "city_stage_8.png", nullptr, &stage);
    EXPECT_EQ(stage, 8);
    for (size_t i = 0; i < rects.size(); ++i) {
        // Stage 8 means elements 1 to 8 stand and 9 onwards do not. Each rectangle only has to be
        // nearer to the right one of the two reference frames, since animation keeps the frames
        // from matching exactly.
        const bool shouldBeBuilt = rects[i].n <= stage;
        const double toBuilt = half.MeanDiff(built, rects[i]), toRuined = half.MeanDiff(ruined, rects[i]);
        if (shouldBeBuilt)
            EXPECT_LT(toBuilt, toRuined) << "element " << rects[i].n << " should stand rebuilt";
        else
            EXPECT_LT(toRuined, toBuilt) << "element " << rects[i].n << " should still be a ruin";
    }
}
