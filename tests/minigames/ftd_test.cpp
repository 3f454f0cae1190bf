// The find-the-difference scene on the fake engine: strict boxes on both halves, the halves made
// equal after a find, coins that are not counted, the count, the completion dialog, skip and the
// hint.
#include "minigames/ftd/CFtd.h"

#include "framework/effects/CFlyer.h"
#include "tests/minigames/dialog_texts.h"
#include "tests/minigames/hog_env.h"
#include "tests/support/GameDriver.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// One picture of a test layout. xh and yh are its top left corner on the left half; the right half
// shows the same place 512 pixels further on. A coin also gets an open picture, which Layout
// writes for coins alone.
struct Diff {
    int xh, yh;
    bool coin;
};

// Holds one scene and the fake files it reads. The scene is deleted as soon as the owner gets its
// result, so ftd becomes null in the middle of a Run; a test must not touch ftd after that.
struct FtdEnv : MiniGameEnv {
    CFtd* ftd = nullptr;
    FtdEnv() {
        AddScreen("dialogs\\ftd.xml");
        pyx->files["dialogs\\minigame_complete.xml"] =
            "<ElementsList><Button id=\"1\" fname=\"button.png\" x=\"480\" y=\"440\" /></ElementsList>";
        owner.onResult = [this] {
            delete ftd;
            ftd = nullptr;
        };
    }
    // Covers tests that end before the scene reports. After a report ftd is already null and the
    // delete does nothing.
    ~FtdEnv() { delete ftd; }
    // From now on the owner notes Skipped() before deleting the scene, as the main menu does.
    void NoteSkipped(bool* skipped) {
        // This replaces the constructor's handler, so it has to delete the scene and clear the
        // pointer itself. The flag is written through the caller's pointer, which must stay valid
        // for the Runs that follow.
        owner.onResult = [this, skipped] {
            *skipped = ftd->Skipped();
            delete ftd;
            ftd = nullptr;
        };
    }
    // Pictures of 30 x 20 at the given places of the left half.
    void Layout(int level, const std::vector<Diff>& diffs) {
        // The background is one half wide, 512 pixels. The 30 x 20 sizes below set the hit boxes,
        // so the click points in the tests depend on them.
        pyx->textureSizes["ftd\\" + std::to_string(level) + "\\back.png"] = {512, 610};
        pyx->textureSizes["ftd\\" + std::to_string(level) + "\\d.png"] = {30, 20};
        pyx->textureSizes["ftd\\" + std::to_string(level) + "\\c.png"] = {30, 20};
        std::ostringstream xml;
        xml << "<layout level=\"" << level << "\" back=\"back.png\">";
        for (const Diff& d : diffs) {
            xml << "<picture hidden=\"d.png\" xh=\"" << d.xh << "\" yh=\"" << d.yh << "\" x=\"1\" y=\"2\"";
            if (d.coin) xml << " coin=\"1\" open=\"c.png\"";
            xml << "/>";
        }
        xml << "</layout>";
        // Appended, so a test can lay out several levels in one environment. Call Layout before
        // Start.
        pyx->files["ftd\\layouts.xml"] += xml.str();
    }
    // Meant for one call per environment, as the pointer is overwritten without deleting an
    // earlier scene.
    void Start(int level) {
        ftd = new CFtd();
        ftd->Start(&owner, level);
    }
    void Run(double seconds) {
        // The pointer is checked on each step because the result handler can delete the scene
        // before the time is up. The base name is spelled out because this Run hides the one it
        // calls.
        MiniGameEnv::Run([this](double dt) { if (ftd) ftd->Update(dt); }, seconds);
    }
    // The index is the picture's place in the Layout list, coins included.
    int State(int i) const { return ftd->states[i].state; }
    double Alpha(int id) const { return ftd->screen->GetElementAlpha(id); }
};

TEST(FtdBoxes, EdgesMissAndTheInsideHitsOnBothHalves) {
    // The box is open on all four sides: with x from 100 to 130, a click at 101 or 129 hits while
    // 100 and 130 miss. On the right half the same box starts at 100 + 512 = 612.
    struct Case {
        double x, y;
        bool hit;
    };
    // The picture is 30 x 20 at (100, 200) on the left half and (612, 200) on the right.
    const Case cases[] = {
        {100, 210, false}, {101, 210, true},  {129, 210, true},  {130, 210, false},
        {115, 200, false}, {115, 201, true},  {115, 219, true},  {115, 220, false},
        {612, 210, false}, {613, 210, true},  {641, 210, true},  {642, 210, false},
        {627, 200, false}, {627, 219.5, true}, {95, 210, false}, {400, 210, false},
    };
    for (const Case& c : cases) {
        // A fresh scene for each click, so a find in one case cannot affect the next.
        FtdEnv env;
        env.Layout(2, {{100, 200, false}});
        env.Start(2);
        env.ftd->OnLButtonDown(c.x, c.y);
        EXPECT_EQ(env.State(0) == CFtd::STATE_FOUND, c.hit) << c.x << ", " << c.y;
        if (c.hit) {
            EXPECT_EQ(env.ftd->states[0].side, c.x >= 512 ? CFtd::SIDE_RIGHT : CFtd::SIDE_LEFT);
        }
    }
}

TEST(FtdBoxes, TheFirstHitEndsTheSearch) {
    FtdEnv env;
    // The boxes overlap: x 100 to 130 and 110 to 140, y 200 to 220 and 205 to 225. The click at
    // (115, 210) lies in both, and the earlier picture in the layout takes it.
    env.Layout(2, {{100, 200, false}, {110, 205, false}});
    env.Start(2);
    env.ftd->OnLButtonDown(115, 210);
    EXPECT_EQ(env.State(0), CFtd::STATE_FOUND);
    EXPECT_EQ(env.State(1), CFtd::STATE_TO_FIND);
}

TEST(FtdHalves, AFindMakesTheHalvesEqualAfterASecond) {
    struct Case {
        const char* what;
        double x;
        int fading;      // the element that changes
        double endAlpha;
    };
    const Case cases[] = {{"found on the left: the left picture goes", 115, CFtd::ELEMENT_LEFT, 0.0},
                          {"found on the right: the right picture comes", 627, CFtd::ELEMENT_RIGHT, 1.0}};
    for (const Case& c : cases) {
        FtdEnv env;
        // The second difference is never clicked. It keeps the scene from completing and shows
        // that a find changes its own pair only.
        env.Layout(2, {{100, 200, false}, {300, 300, false}});
        env.Start(2);
        env.Run(0.1);
        EXPECT_EQ(env.Alpha(CFtd::ELEMENT_LEFT), 1.0) << c.what;
        EXPECT_EQ(env.Alpha(CFtd::ELEMENT_RIGHT), 0.0) << c.what;
        env.ftd->OnLButtonDown(c.x, 210);
        // Still inside the first second after the click: the state is FOUND and the fading element
        // keeps its starting alpha, which is 1 - endAlpha.
        env.Run(0.9);
        EXPECT_EQ(env.State(0), CFtd::STATE_FOUND) << c.what;
        EXPECT_EQ(env.Alpha(c.fading), 1.0 - c.endAlpha) << c.what;
        // Now 1.1 seconds after the click, past the one second wait, so the fade may begin.
        env.Run(0.2);
        EXPECT_EQ(env.State(0), CFtd::STATE_REVEALED) << c.what;
        env.Run(1.2);
        EXPECT_NEAR(env.Alpha(c.fading), c.endAlpha, 1e-9) << c.what;
        EXPECT_EQ(env.State(0), CFtd::STATE_DONE) << c.what;
        // The other difference is untouched.
        EXPECT_EQ(env.Alpha(CFtd::ELEMENT_LEFT + 1), 1.0) << c.what;
        EXPECT_EQ(env.Alpha(CFtd::ELEMENT_RIGHT + 1), 0.0) << c.what;
    }
}

TEST(FtdCount, CoinsStandOnBothHalvesAndAreNotCounted) {
    FtdEnv env;
    env.Layout(2, {{100, 200, false}, {200, 100, true}, {300, 300, false}});
    env.Start(2);
    env.Run(0.05);
    EXPECT_STREQ(env.ftd->screen->GetElementText(CFtd::ELEMENT_COUNT_TEXT), "2");
    EXPECT_STREQ(env.ftd->screen->GetElementText(CFtd::ELEMENT_COINS_TEXT), "");
    // An ordinary difference starts with its right picture at alpha 0; a coin's is visible from
    // the start.
    EXPECT_EQ(env.Alpha(CFtd::ELEMENT_RIGHT + 1), 1.0);
    EXPECT_NE(env.ftd->differences[1].open, nullptr);
    EXPECT_EQ(env.ftd->differences[0].open, nullptr);
    // A coin can be clicked; the count stays.
    env.ftd->OnLButtonDown(215, 110);
    EXPECT_EQ(env.State(1), CFtd::STATE_FOUND);
    env.Run(0.05);
    EXPECT_STREQ(env.ftd->screen->GetElementText(CFtd::ELEMENT_COUNT_TEXT), "2");
    env.ftd->OnLButtonDown(115, 210);
    env.ftd->OnLButtonDown(315, 310);
    env.Run(0.05);
    // The count drops at the click, but completion waits until the found pictures have settled.
    EXPECT_STREQ(env.ftd->screen->GetElementText(CFtd::ELEMENT_COUNT_TEXT), "0");
    EXPECT_FALSE(env.ftd->IsComplete());   // still settling
    env.Run(2.5);
    EXPECT_TRUE(env.ftd->done);
    EXPECT_NE(env.ftd->completionDialog, nullptr);
}

TEST(FtdCount, AsceneOfOnlyCoinsIsCompleteAtOnce) {
    FtdEnv env;
    env.Layout(2, {{100, 200, true}, {300, 300, true}});
    env.Start(2);
    // differenceCount includes the coins, unlike the number on the screen. With nothing left to
    // count, the first updates complete the scene.
    EXPECT_EQ(env.ftd->differenceCount, 2);
    env.Run(0.02);
    EXPECT_TRUE(env.ftd->done);
    ASSERT_NE(env.ftd->completionDialog, nullptr);
    EXPECT_GT(env.ftd->winTimer, 0.0);
    // The hint has nothing to point at.
    env.ftd->OnMessage(CFtd::ELEMENT_HINT, env.ftd->screen);
    EXPECT_EQ(env.ftd->hint.flight, nullptr);
}

TEST(FtdEnd, TheCompletionDialogLeadsToTheEnd) {
    FtdEnv env;
    env.Layout(2, {{100, 200, false}});
    env.Start(2);
    env.ftd->OnLButtonDown(115, 210);
    env.Run(2.5);
    ASSERT_NE(env.ftd->completionDialog, nullptr);
    env.Run(0.6);
    EXPECT_EQ(env.ftd->completionDialog->alpha, 1.0);
    env.ftd->OnMessage(CFtd::ELEMENT_DIALOG_CLOSE, env.ftd->completionDialog);
    env.Run(0.6);
    // Closing the dialog only starts the leaving; the scene must still exist here for the checks
    // below.
    ASSERT_NE(env.ftd, nullptr);
    EXPECT_TRUE(env.ftd->leaving);
    // Skip does nothing after completion.
    env.ftd->OnMessage(CFtd::ELEMENT_SKIP, env.ftd->screen);
    EXPECT_FALSE(env.ftd->Skipped());
    // Starts as true so that the false expected at the end proves the handler wrote it.
    bool skipped = true;
    env.NoteSkipped(&skipped);
    env.Run(3.0);
    EXPECT_EQ(env.owner.codes, std::vector<int>{MSG_FTD_FINISHED});
    EXPECT_FALSE(skipped);
}

// The completion dialog is shared with the card deals; a finished scene shows the words of its own.
TEST(FtdEnd, TheCompletionDialogSpeaksOfTheScene) {
    FtdEnv env;
    // Replaces the one-button dialog from the constructor with the shipped file, so that the real
    // words are tested.
    env.pyx->files["dialogs\\minigame_complete.xml"] =
        ReadFile(std::string(BM_TEST_SOURCE_DIR) + "/content/dialogs/minigame_complete.xml");
    for (const char* font : {"FONT_title", "FONT_text_dark", "FONT_button"})
        env.resources.AddFont(font, "f.png", "f.fnt", 1.0, 1.0);
    env.Layout(2, {{100, 200, false}});
    env.Start(2);
    env.ftd->OnLButtonDown(115, 210);
    env.Run(2.5);
    ASSERT_NE(env.ftd->completionDialog, nullptr);
    const std::string shown = ShownTexts(*env.ftd->completionDialog);
    EXPECT_NE(shown.find("difference"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("table"), std::string::npos) << "the card deal's words: " << shown;
}

TEST(FtdEnd, SkipLeavesAndStopsTheHintAndTheClicks) {
    FtdEnv env;
    env.Layout(2, {{100, 200, false}, {300, 300, false}});
    env.Start(2);
    env.Run(0.1);
    env.ftd->OnMessage(CFtd::ELEMENT_SKIP, env.ftd->screen);
    EXPECT_TRUE(env.ftd->Skipped());
    EXPECT_TRUE(env.ftd->done);
    env.ftd->OnMessage(CFtd::ELEMENT_HINT, env.ftd->screen);
    EXPECT_EQ(env.ftd->hint.flight, nullptr);
    // The refused hint must not use up the charge either.
    EXPECT_EQ(env.ftd->hint.charge, 1.0);
    env.ftd->OnLButtonDown(115, 210);
    EXPECT_EQ(env.State(0), CFtd::STATE_TO_FIND);
    bool skipped = false;
    env.NoteSkipped(&skipped);
    env.Run(3.0);
    // Skipping sends the same code as finishing, and sends it once. Only Skipped() tells the two
    // endings apart.
    EXPECT_EQ(env.owner.codes, std::vector<int>{MSG_FTD_FINISHED});
    EXPECT_TRUE(skipped);
}

TEST(FtdHint, TheHintPointsAtADifferenceAndRecharges) {
    FtdEnv env;
    // The coin comes first, so a hint that took the first picture would end at (115, 210). The one
    // real candidate has its centre at (300 + 15, 300 + 10).
    env.Layout(2, {{100, 200, true}, {300, 300, false}});
    env.Start(2);
    env.Run(0.1);
    env.ftd->OnMessage(CFtd::ELEMENT_HINT, env.ftd->screen);
    ASSERT_NE(env.ftd->hint.flight, nullptr);
    // The coin is never a candidate: the flight goes to the centre of the left picture.
    EXPECT_EQ(env.ftd->hint.flight->curveX[3], 315);
    EXPECT_EQ(env.ftd->hint.flight->curveY[3], 310);
    EXPECT_EQ(env.ftd->hint.charge, 0.0);
    env.Run(3.0);
    // The bar shows the charge from the left.
    const CPicturesSet::Element* gauge = env.ftd->screen->GetElement(CFtd::ELEMENT_GAUGE);
    EXPECT_EQ(gauge->fx0, 0.0);
    EXPECT_NEAR(gauge->fx1, env.ftd->hint.charge, 1e-9);
    EXPECT_NEAR(env.ftd->hint.ChargingParam()->OriginYAmplitude, 25.0, 1e-4);
    double x = 0, y = 0;
    env.ftd->screen->GetElementPosition(CFtd::ELEMENT_CHARGING, &x, &y);
    // The charging effect moves along with the end of the bar: at a charge of 0.5 it would stand
    // at 800 + 87 = 887.
    EXPECT_NEAR(x, 800 + 174 * env.ftd->hint.charge, 1e-6);
    EXPECT_EQ(y, 723);
    EXPECT_FALSE(env.ftd->screen->GetElement(CFtd::ELEMENT_HINT)->active);
    // 29.8 seconds after the hint the charge is just short of full; at 30.2 it has stopped at
    // exactly 1.
    env.Run(26.8);
    EXPECT_LT(env.ftd->hint.charge, 1.0);
    env.Run(0.4);
    EXPECT_EQ(env.ftd->hint.charge, 1.0);
    // The button is switched on by an update that sees the full charge, hence one more short run.
    env.Run(0.02);
    EXPECT_TRUE(env.ftd->screen->GetElement(CFtd::ELEMENT_HINT)->active);
}

TEST(FtdIntro, OnLevelOneTheIntroHintOpensAfterOneAndAHalfSecondsAndBlocksClicks) {
    FtdEnv env;
    // The other tests use level 2, where no intro popup gets in the way of their clicks.
    env.Layout(1, {{100, 200, false}});
    env.Start(1);
    env.Run(1.4);
    EXPECT_EQ(env.ftd->hintPopup, nullptr);
    env.Run(0.2);
    ASSERT_NE(env.ftd->hintPopup, nullptr);
    // The timer rests at -1 once the popup has opened.
    EXPECT_EQ(env.ftd->slideInTimer, -1.0);
    env.ftd->OnLButtonDown(115, 210);
    EXPECT_EQ(env.State(0), CFtd::STATE_TO_FIND);
    env.ftd->hintPopup->Hide();
    // Hide() only begins the closing; updates have to run before the scene drops the popup. The
    // same click that was blocked above then finds the picture.
    env.Run(1.0);
    EXPECT_EQ(env.ftd->hintPopup, nullptr);
    env.ftd->OnLButtonDown(115, 210);
    EXPECT_EQ(env.State(0), CFtd::STATE_FOUND);
}

}  // namespace
