// The hidden-object scene on the fake engine: the pixel hit test against painted pictures, the
// list counts, the level-1 gate of the intro hint, the hint button and its recharge, the win and
// leaving, and layout records that cannot be used.
#include "minigames/hog/CHog.h"

#include "framework/effects/CFlightPath.h"
#include "framework/effects/CFlyer.h"
#include "framework/scene/CFont.h"
#include "tests/minigames/hog_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

struct Pic {
    std::string file;
    int xh, yh;
    std::string key;   // empty: decoration
};

struct HogEnv : MiniGameEnv {
    CHog* hog = nullptr;
    HogEnv() {
        AddScreen("dialogs\\hog.xml");
        owner.onResult = [this] {
            delete hog;
            hog = nullptr;
        };
    }
    ~HogEnv() { delete hog; }

    // A layout for `level` with the given list entries (key, display) and pictures.
    void Layout(int level, const std::vector<std::pair<std::string, std::string>>& entries, const std::vector<Pic>& pics) {
        std::ostringstream xml;
        xml << "<layout level=\"" << level << "\" back=\"back.png\" dir=\"" << level << "\">";
        int j = 0;
        for (const auto& e : entries)
            xml << "<Hint hint=\"" << e.first << "\" display=\"" << e.second << "\" x=\"" << 200 + 150 * j++
                << "\" y=\"650\"/>";
        for (const auto& p : pics) {
            xml << "<picture hidden=\"" << p.file << "\" x=\"" << p.xh << "\" y=\"" << p.yh << "\" xh=\"" << p.xh
                << "\" yh=\"" << p.yh << "\"";
            if (!p.key.empty()) xml << " hint=\"" << p.key << "\"";
            xml << "/>";
        }
        xml << "</layout>";
        pyx->files["hog\\layouts.xml"] += xml.str();
        pyx->textureSizes["hog\\back.png"] = {1024, 610};
    }
    void Start(int level) {
        hog = new CHog();
        hog->Start(&owner, level);
        PaintPictures();
    }
    void Run(double seconds) {
        MiniGameEnv::Run([this](double dt) { if (hog) hog->Update(dt); }, seconds);
    }
    int State(int i) const { return hog->states[i].state; }
};

// A picture 20 x 10 (texture 32 x 16): opaque everywhere but a hole 3 pixels wide in columns
// 8..10 and a clear strip in columns 0..4; the texture's padding right of the picture is opaque
// too, so a wrong row length or a test outside the picture would show.
std::vector<std::string> HoledPicture() {
    std::vector<std::string> rows(10, std::string(".....###...#########"));
    for (auto& r : rows) r += std::string(12, '#');   // the padding of the 32-wide texture
    return rows;
}

TEST(HogHitTest, PixelsOfTheHiddenPictureDecide) {
    struct Case {
        const char* what;
        double x, y;
        bool found;
    };
    // The picture's top-left is (100, 200).
    const Case cases[] = {
        {"an opaque pixel", 106, 204, true},
        {"the middle of the 3-pixel hole (ring 5 reaches both sides)", 109, 205, true},
        {"the clear strip, within 10 pixels of opaque ones", 102, 205, true},
        {"up to 5 pixels left of the box, the ring reaching opaque pixels", 96, 205, true},
        {"right of the picture over the texture's opaque padding", 124, 205, true},
        {"more than 5 pixels outside the box is never tested", 94, 205, false},
        {"below the box by 6 pixels", 112, 216, false},
    };
    for (const Case& c : cases) {
        HogEnv env;
        env.AddPicture("hog\\2\\a.png", HoledPicture(), 20, 10);
        env.Layout(2, {{"a", "A"}}, {{"a.png", 100, 200, "a"}});
        env.Start(2);
        env.hog->OnLButtonDown(c.x, c.y);
        EXPECT_EQ(env.State(0) == CHog::STATE_FOUND, c.found) << c.what;
    }
}

TEST(HogHitTest, RowsAreAsLongAsTheTextureAndPaddingNeverCounts) {
    // Opaque only in the texture's padding (columns 20..31): a click inside the picture whose
    // whole reach stays inside it finds nothing; with rows as long as the picture the padding of
    // row 0 would have been read as pixels of row 1 onwards.
    std::vector<std::string> rows(10, std::string(20, '.') + std::string(12, '#'));
    HogEnv env;
    env.AddPicture("hog\\2\\pad.png", rows, 20, 10);
    env.Layout(2, {{"a", "A"}}, {{"pad.png", 100, 200, "a"}});
    env.Start(2);
    for (double x : {104.0, 110.0, 114.0}) env.hog->OnLButtonDown(x, 205);
    EXPECT_EQ(env.State(0), CHog::STATE_HIDDEN);
}

TEST(HogHitTest, APackedPictureIsReadAtItsPlaceInTheTexture) {
    HogEnv env;
    // A 16 x 8 picture packed at (32, 16) into a 64 x 32 texture; only its last four columns
    // are opaque. The same columns of the texture's first rows are opaque too, where an
    // offset-less read would find them.
    std::vector<std::string> rows(32, std::string(64, '.'));
    for (int y = 16; y < 24; ++y)
        for (int x = 44; x < 48; ++x) rows[(size_t)y][(size_t)x] = '#';
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) rows[(size_t)y][(size_t)x] = '#';
    env.AddPicture("hog\\2\\packed.png", rows);
    env.Layout(2, {{"a", "A"}}, {{"packed.png", 300, 300, "a"}});
    env.Start(2);
    CSprite* s = env.hog->pictures[0].hidden;
    ASSERT_NE(s, nullptr);
    s->subRect = 1;
    s->srcX = 32;
    s->srcY = 16;
    s->width = 16;
    s->height = 8;
    env.hog->OnLButtonDown(300 + 1, 300 + 4);   // reaches 11 columns in: all clear
    EXPECT_EQ(env.State(0), CHog::STATE_HIDDEN);
    env.hog->OnLButtonDown(300 + 12, 300 + 4);
    EXPECT_EQ(env.State(0), CHog::STATE_FOUND);
}

TEST(HogHitTest, OneClickFindsEveryOverlappingPictureUnderIt) {
    HogEnv env;
    env.AddPicture("hog\\2\\a.png", MiniGameEnv::Solid(20, 20));
    env.AddPicture("hog\\2\\b.png", MiniGameEnv::Solid(20, 20));
    // c is clear where the click lands and opaque 5 pixels away: alone it would be found, but
    // after a find by the same click its first clear pixel ends its test.
    std::vector<std::string> c(20, std::string(20, '#'));
    c[10][10] = '.';
    env.AddPicture("hog\\2\\c.png", c);
    env.Layout(2, {{"a", "A"}, {"b", "B"}, {"c", "C"}},
               {{"a.png", 100, 100, "a"}, {"b.png", 105, 105, "b"}, {"c.png", 100, 100, "c"}});
    env.Start(2);
    env.hog->OnLButtonDown(110, 110);
    EXPECT_EQ(env.State(0), CHog::STATE_FOUND);
    EXPECT_EQ(env.State(1), CHog::STATE_FOUND);
    EXPECT_EQ(env.State(2), CHog::STATE_HIDDEN);
    // Each found picture now shows its open version and flies off.
    EXPECT_NE(env.hog->screen->GetElement(CHog::ELEMENT_OPEN + 0), nullptr);
    EXPECT_NE(env.hog->screen->GetElement(CHog::ELEMENT_OPEN + 1), nullptr);
    EXPECT_NE(env.hog->states[1].flight, nullptr);
    // Alone, the same click finds c through its ring.
    env.hog->OnLButtonDown(110, 110);
    EXPECT_EQ(env.State(2), CHog::STATE_FOUND);
}

TEST(HogHitTest, AnUnreadableTextureDropsTheWholeClick) {
    HogEnv env;
    env.AddPicture("hog\\2\\a.png", MiniGameEnv::Solid(20, 20));
    env.AddPicture("hog\\2\\b.png", MiniGameEnv::Solid(20, 20));
    env.Layout(2, {{"a", "A"}}, {{"a.png", 100, 100, "a"}, {"b.png", 100, 100, "a"}});
    env.Start(2);
    env.pyx->textures.erase(env.hog->pictures[0].hidden->texture);   // the lock fails
    env.hog->OnLButtonDown(110, 110);
    EXPECT_EQ(env.State(0), CHog::STATE_HIDDEN);
    EXPECT_EQ(env.State(1), CHog::STATE_HIDDEN);
}

TEST(HogList, SharedNamesCountDownAsPicturesArrive) {
    HogEnv env;
    env.AddPicture("hog\\2\\cup.png", MiniGameEnv::Solid(20, 20));
    env.AddPicture("hog\\2\\hat.png", MiniGameEnv::Solid(20, 20));
    env.Layout(2, {{"cup", "Cup"}, {"hat", "Hat"}},
               {{"cup.png", 100, 100, "cup"}, {"cup.png", 300, 100, "cup"}, {"cup.png", 500, 100, "cup"},
                {"hat.png", 100, 400, "hat"}});
    env.Start(2);
    env.Run(0.05);
    auto text = [&](int id) { return std::string(env.hog->screen->GetElementText(id)); };
    auto alpha = [&](int id) { return env.hog->screen->GetElementAlpha(id); };
    EXPECT_EQ(text(CHog::ELEMENT_LIST_ON + 0), "Cup(3)");
    EXPECT_EQ(text(CHog::ELEMENT_LIST_ON + 1), "Hat");
    const char* expected[] = {"Cup(2)", "Cup"};
    for (int k = 0; k < 2; ++k) {
        env.hog->OnLButtonDown(110 + 200 * k, 110);
        env.Run(0.2);
        // Still on its way: the entry counts it until it arrives.
        EXPECT_EQ(text(CHog::ELEMENT_LIST_ON + 0), k == 0 ? "Cup(3)" : "Cup(2)");
        env.Run(6);
        EXPECT_EQ(env.State(k), CHog::STATE_COLLECTED);
        EXPECT_EQ(text(CHog::ELEMENT_LIST_ON + 0), expected[k]);
        EXPECT_EQ(alpha(CHog::ELEMENT_LIST_ON + 0), 1.0);
        EXPECT_EQ(alpha(CHog::ELEMENT_LIST_OFF + 0), 0.0);
    }
    env.hog->OnLButtonDown(510, 110);
    env.Run(6);
    EXPECT_EQ(alpha(CHog::ELEMENT_LIST_ON + 0), 0.0);
    EXPECT_EQ(alpha(CHog::ELEMENT_LIST_OFF + 0), 1.0);
    EXPECT_EQ(text(CHog::ELEMENT_LIST_ON + 0), "Cup");
    EXPECT_FALSE(env.hog->IsComplete());   // the hat is still hidden
}

TEST(HogList, TheFoundPictureFliesToItsEntryAndTurnsOnce) {
    HogEnv env;
    env.AddPicture("hog\\2\\cup.png", MiniGameEnv::Solid(20, 20));
    env.Layout(2, {{"cup", "Cup"}}, {{"cup.png", 100, 100, "cup"}});
    env.Start(2);
    env.hog->OnLButtonDown(110, 110);
    // The target is the entry's x plus half its text width (3 glyphs of 10 pixels), at its y.
    CFlightPath* f = env.hog->states[0].flight;
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(f->path.points.empty());
    EXPECT_NEAR(f->path.points.back().x, (int)(200 + env.hog->fontOn->GetTextWidth("Cup", 1.0) / 2), 1e-3);
    EXPECT_NEAR(f->path.points.back().y, 650, 1e-3);
    env.Run(0.1);
    EXPECT_EQ(env.State(0), CHog::STATE_POP);
    env.Run(0.25);
    EXPECT_GT(env.hog->screen->GetElement(CHog::ELEMENT_OPEN)->scale, 1.1);
    env.Run(6);
    EXPECT_EQ(env.State(0), CHog::STATE_COLLECTED);
    EXPECT_EQ(env.hog->states[0].flight, nullptr);
    EXPECT_NEAR(env.hog->screen->GetElementAlpha(CHog::ELEMENT_OPEN), 0.0, 1e-9);
}

TEST(HogList, WithoutTheListFontsTheSceneStillPlays) {
    HogEnv env;
    env.resources.ClearFonts();
    env.AddPicture("hog\\2\\cup.png", MiniGameEnv::Solid(20, 20));
    env.Layout(2, {{"cup", "Cup"}}, {{"cup.png", 100, 100, "cup"}});
    env.Start(2);
    EXPECT_EQ(env.hog->fontOn, nullptr);
    env.hog->OnLButtonDown(110, 110);
    ASSERT_NE(env.hog->states[0].flight, nullptr);
    EXPECT_NEAR(env.hog->states[0].flight->path.points.back().x, 200, 1e-3);   // the entry's own x
    env.Run(6);
    EXPECT_EQ(env.State(0), CHog::STATE_COLLECTED);
    EXPECT_TRUE(env.hog->IsComplete());
}

// Level 1 with hints on (no profile: hints count as on) opens the intro hint; while it is open
// only picture 14 can be found, and finding it closes the hint.
TEST(HogIntro, OnLevelOneOnlyPictureFourteenCanBeFoundUnderTheIntroHint) {
    HogEnv env;
    std::vector<Pic> pics;
    for (int i = 0; i < 15; ++i) {
        env.AddPicture("hog\\1\\p" + std::to_string(i) + ".png", MiniGameEnv::Solid(20, 20));
        pics.push_back({"p" + std::to_string(i) + ".png", 40 + 60 * i, 100, "k" + std::to_string(i)});
    }
    env.Layout(1, {{"k0", "K"}}, pics);
    env.Start(1);
    env.Run(0.05);
    ASSERT_NE(env.hog->hintPopup, nullptr);
    EXPECT_EQ(env.hog->hintPopup->kind, CHog::HINT_INTRO_KIND);
    env.hog->OnLButtonDown(40 + 60 * 3 + 10, 110);
    EXPECT_EQ(env.State(3), CHog::STATE_HIDDEN);
    env.hog->OnLButtonDown(40 + 60 * 14 + 10, 110);
    EXPECT_EQ(env.State(14), CHog::STATE_FOUND);
    env.Run(1.0);
    EXPECT_EQ(env.hog->hintPopup, nullptr);   // faded out and deleted
    env.hog->OnLButtonDown(40 + 60 * 3 + 10, 110);
    EXPECT_EQ(env.State(3), CHog::STATE_FOUND);
}

TEST(HogIntro, TheStuckHintComesOnceAfterTwentySecondsAndBlocksClicks) {
    HogEnv env;
    env.AddPicture("hog\\1\\a.png", MiniGameEnv::Solid(20, 20));
    env.Layout(1, {{"a", "A"}}, {{"a.png", 100, 100, "a"}});
    env.Start(1);
    env.Run(0.05);
    ASSERT_NE(env.hog->hintPopup, nullptr);
    env.hog->hintPopup->Hide();   // the player closes the intro
    env.Run(1.0);
    ASSERT_EQ(env.hog->hintPopup, nullptr);
    env.Run(19.0);
    EXPECT_EQ(env.hog->hintPopup, nullptr);
    env.Run(1.5);
    ASSERT_NE(env.hog->hintPopup, nullptr);
    EXPECT_EQ(env.hog->hintPopup->kind, CHog::HINT_STUCK_KIND);
    EXPECT_LT(env.hog->hint.stuckTimer, 0.0);
    env.hog->OnLButtonDown(110, 110);   // ignored under a stuck hint
    EXPECT_EQ(env.State(0), CHog::STATE_HIDDEN);
}

TEST(HogHint, TheHintGoesToAHiddenPictureAndRechargesOverThirtySeconds) {
    HogEnv env;
    env.AddPicture("hog\\2\\a.png", MiniGameEnv::Solid(20, 10));
    env.Layout(2, {{"a", "A"}}, {{"a.png", 100, 200, "a"}, {"a.png", 600, 300, ""}});
    env.Start(2);
    ASSERT_NE(env.hog->hint.ChargingParam(), nullptr);
    env.Run(0.05);
    EXPECT_TRUE(env.hog->screen->GetElement(CHog::ELEMENT_HINT)->active);
    env.hog->OnMessage(CHog::ELEMENT_HINT, env.hog->screen);
    ASSERT_NE(env.hog->hint.flight, nullptr);
    // Only the findable picture is a candidate: the flight ends at its centre.
    EXPECT_NEAR(env.hog->hint.flight->curveX[3], 110, 1e-9);
    EXPECT_NEAR(env.hog->hint.flight->curveY[3], 205, 1e-9);
    EXPECT_EQ(env.hog->hint.charge, 0.0);
    double bx = 0, by = 0;
    env.hog->screen->GetElementPosition(CHog::ELEMENT_HINT_BURST, &bx, &by);
    EXPECT_EQ(bx, 110);
    EXPECT_EQ(by, 205);
    env.Run(29.9);
    EXPECT_LT(env.hog->hint.charge, 1.0);
    EXPECT_FALSE(env.hog->screen->GetElement(CHog::ELEMENT_HINT)->active);
    // The charging effect rides on the liquid: its spread is the chord of the flask.
    const double u = (env.hog->hint.charge - 0.5) * 88;
    EXPECT_NEAR(env.hog->hint.ChargingParam()->OriginXAmplitude, std::sqrt(1936 - u * u), 0.01);
    env.Run(0.2);
    EXPECT_EQ(env.hog->hint.charge, 1.0);
    env.Run(0.02);
    EXPECT_TRUE(env.hog->screen->GetElement(CHog::ELEMENT_HINT)->active);
    EXPECT_EQ(env.hog->hint.flight, nullptr);   // arrived and faded
}

TEST(HogHint, TheHintTakesTheDrawnOneAmongThePicturesStillHidden) {
    // Candidates in order: pictures 2, 4 and 5 (0 is found, 1 and 3 are decoration).
    const int xs[6] = {100, 200, 300, 400, 500, 600};
    const int candidates[3] = {2, 4, 5};
    for (uint32_t seed : {1u, 2u, 3u, 7u, 11u, 12345u}) {
        HogEnv env;
        env.AddPicture("hog\\2\\a.png", MiniGameEnv::Solid(20, 10));
        std::vector<Pic> pics;
        for (int i = 0; i < 6; ++i) pics.push_back({"a.png", xs[i], 200, (i == 1 || i == 3) ? "" : "a"});
        env.Layout(2, {{"a", "A"}}, pics);
        env.Start(2);
        env.hog->OnLButtonDown(105, 205);
        ASSERT_EQ(env.State(0), CHog::STATE_FOUND);
        env.pyx->seed = seed;
        const int r = env.pyx->Random_Int(0, 2);
        env.pyx->seed = seed;
        env.hog->OnMessage(CHog::ELEMENT_HINT, env.hog->screen);
        ASSERT_NE(env.hog->hint.flight, nullptr);
        EXPECT_EQ(env.hog->hint.flight->curveX[3], xs[candidates[r]] + 10) << "seed " << seed;
    }
}

TEST(HogHint, NoCandidateMeansNoFlightAndTheChargeStays) {
    HogEnv env;
    env.AddPicture("hog\\2\\a.png", MiniGameEnv::Solid(20, 10));
    env.Layout(2, {{"a", "A"}}, {{"a.png", 100, 200, "a"}, {"a.png", 600, 300, ""}});
    env.Start(2);
    env.hog->OnLButtonDown(110, 205);   // the only findable picture is found
    env.hog->OnMessage(CHog::ELEMENT_HINT, env.hog->screen);
    EXPECT_EQ(env.hog->hint.flight, nullptr);
    EXPECT_EQ(env.hog->hint.charge, 1.0);
}

TEST(HogHint, TheGaugeNeverTakesARootOfANegativeAndLeavesTheCachedDescriptionAlone) {
    HogEnv env;
    env.AddPicture("hog\\2\\a.png", MiniGameEnv::Solid(20, 10));
    env.Layout(2, {{"a", "A"}}, {{"a.png", 100, 200, "a"}});
    env.Start(2);
    CPsParam* cached = env.resources.GetPsParam("particles\\charge.psi");
    ASSERT_NE(cached, nullptr);
    env.hog->OnMessage(CHog::ELEMENT_HINT, env.hog->screen);
    env.hog->hint.charge = 0.999;
    env.hog->Update(1.0);   // overshoots full
    EXPECT_EQ(env.hog->hint.charge, 1.0);
    EXPECT_FALSE(std::isnan(env.hog->hint.ChargingParam()->OriginXAmplitude));
    EXPECT_EQ(cached->OriginXAmplitude, 2.0f);
    EXPECT_NE(env.hog->hint.ChargingParam(), cached);
    // Element 5 shows the liquid from the charge's height down.
    const CPicturesSet::Element* gauge = env.hog->screen->GetElement(CHog::ELEMENT_GAUGE);
    EXPECT_NEAR(gauge->fy0, 10.0 / 102, 1e-9);
    EXPECT_EQ(gauge->fy1, 1.0);
}

TEST(HogEnd, DecorationAloneIsCompleteAtOnceAndTheSceneClosesAfterTheWin) {
    HogEnv env;
    env.AddPicture("hog\\2\\a.png", MiniGameEnv::Solid(20, 10));
    env.Layout(2, {}, {{"a.png", 100, 200, ""}});
    env.Start(2);
    env.hog->OnLButtonDown(105, 205);   // decoration never reacts
    EXPECT_EQ(env.State(0), CHog::STATE_HIDDEN);
    env.Run(0.05);
    EXPECT_TRUE(env.hog->IsComplete());
    EXPECT_GT(env.hog->winTimer, 0.0);
    env.Run(4.5);
    EXPECT_FALSE(env.hog->leaving);
    env.Run(0.2);
    ASSERT_NE(env.hog, nullptr);
    EXPECT_TRUE(env.hog->leaving);
    env.Run(3.0);
    EXPECT_EQ(env.owner.codes, std::vector<int>{MSG_HOG_FINISHED});
    EXPECT_EQ(env.hog, nullptr);
}

// The last picture found is not yet collected while it flies to the list: the win waits for it.
TEST(HogEnd, TheWinWaitsForTheLastPictureToReachTheList) {
    HogEnv env;
    env.AddPicture("hog\\2\\cup.png", MiniGameEnv::Solid(20, 20));
    env.Layout(2, {{"cup", "Cup"}}, {{"cup.png", 100, 100, "cup"}});
    env.Start(2);
    env.hog->OnLButtonDown(110, 110);
    int frames = 0;
    for (; frames < 100 && env.State(0) != CHog::STATE_FLYING; ++frames) env.Run(0.02);
    ASSERT_EQ(env.State(0), CHog::STATE_FLYING);
    int flying = 0;
    for (; env.hog->states[0].flight && flying < 500; ++flying) {
        ASSERT_FALSE(env.hog->IsComplete()) << "frame " << flying << " of the flight";
        ASSERT_EQ(env.hog->winTimer, 0.0) << "frame " << flying << " of the flight";
        env.Run(0.02);
    }
    EXPECT_GT(flying, 5) << "the flight takes a while";
    EXPECT_EQ(env.State(0), CHog::STATE_COLLECTED);
    EXPECT_TRUE(env.hog->IsComplete());
    env.Run(0.02);
    EXPECT_GT(env.hog->winTimer, 0.0);
}

TEST(HogEnd, LeavingAtOnceReportsTheEndAndTakesNoMoreFinds) {
    HogEnv env;
    env.AddPicture("hog\\2\\a.png", MiniGameEnv::Solid(20, 10));
    env.Layout(2, {{"a", "A"}}, {{"a.png", 100, 200, "a"}});
    env.Start(2);
    env.hog->OnMessage(CHog::ELEMENT_LEAVE, env.hog->screen);
    env.hog->OnLButtonDown(105, 205);
    EXPECT_EQ(env.State(0), CHog::STATE_HIDDEN);
    env.Run(3.0);
    EXPECT_EQ(env.owner.codes, std::vector<int>{MSG_HOG_FINISHED});
}

TEST(HogLayout, RecordsThatCannotBeUsedAreLeftOut) {
    HogEnv env;
    env.AddPicture("hog\\2\\a.png", MiniGameEnv::Solid(20, 10));
    env.pyx->files["hog\\layouts.xml"] =
        "<layout level=\"1\" back=\"back.png\" dir=\"1\"><picture hidden=\"x.png\" x=\"0\" y=\"0\" xh=\"0\" yh=\"0\" hint=\"a\"/></layout>"
        "<layout level=\"2\" back=\"back.png\" dir=\"2\">"
        "<Hint hint=\"a\" display=\"A\" x=\"10\" y=\"650\"/>"
        "<picture hidden=\"missing.png\" x=\"0\" y=\"0\" xh=\"0\" yh=\"0\" hint=\"a\"/>"
        "<picture hidden=\"a.png\" x=\"0\" y=\"0\" xh=\"0\" hint=\"a\"/>"
        "<picture x=\"0\" y=\"0\" xh=\"0\" yh=\"0\" hint=\"a\"/>"
        "<picture hidden=\"a.png\" x=\"5\" y=\"6\" xh=\"7\" yh=\"8\" hint=\"a\"/>"
        "<other/></layout>";
    env.pyx->textureSizes["hog\\back.png"] = {1024, 610};
    env.Start(2);
    ASSERT_EQ(env.hog->pictureCount, 1);
    EXPECT_EQ(env.hog->pictures[0].xh, 7);
    EXPECT_EQ(env.hog->pictures[0].yh, 8);
    EXPECT_EQ(env.hog->listCount, 1);
    EXPECT_EQ(env.State(1), CHog::STATE_NONE);
    EXPECT_EQ(env.hog->screen->GetElementResource(CHog::ELEMENT_BACKGROUND), env.hog->background);
    EXPECT_NE(env.hog->background, nullptr);
}

TEST(HogLayout, ARecordLeftOutKeepsThePictureItSharesWithAnother) {
    HogEnv env;
    env.AddPicture("hog\\2\\a.png", MiniGameEnv::Solid(20, 10));
    env.pyx->files["hog\\layouts.xml"] =
        "<layout level=\"2\" back=\"back.png\" dir=\"2\">"
        "<picture hidden=\"a.png\" x=\"0\" y=\"0\" xh=\"100\" yh=\"100\" hint=\"a\"/>"
        "<picture hidden=\"a.png\" open=\"gone.png\" x=\"0\" y=\"0\" xh=\"300\" yh=\"100\" hint=\"a\"/>"
        "</layout>";
    env.Start(2);
    ASSERT_EQ(env.hog->pictureCount, 1);
    // The first record's picture is still cached and still reads.
    EXPECT_EQ(env.resources.GetSprite("hog\\2\\a.png"), env.hog->pictures[0].hidden);
    env.PaintPictures();
    env.hog->OnLButtonDown(105, 105);
    EXPECT_EQ(env.State(0), CHog::STATE_FOUND);
}

// Without the layouts file there is nothing to find: the scene ends on its first frame without
// its win, and says why.
TEST(HogLayout, TheLevelIsClampedAndAMissingFileCannotBePlayed) {
    HogEnv env;
    env.Start(42);
    EXPECT_EQ(env.hog->level, CHog::MAX_LEVEL);
    EXPECT_EQ(env.hog->pictureCount, 0);
    EXPECT_TRUE(env.hog->CannotBePlayed());
    EXPECT_TRUE(std::any_of(env.pyx->log.begin(), env.pyx->log.end(), [](const std::string& line) {
        return line.find("Hidden-object level 10 cannot be played") != std::string::npos;
    }));
    env.Run(0.05);
    EXPECT_EQ(env.owner.codes, std::vector<int>{MSG_HOG_FINISHED});
    EXPECT_EQ(env.hog, nullptr);
}

}  // namespace
