// The story screen: the pause before it shows, one text per click, and the player's name in the
// Outro (the texts are never used as formats).
#include "app/CPersonage.h"
#include "app/CProfiles.h"
#include "framework/scene/CPicturesSet.h"
#include "tests/framework/widget_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both the story and the widget manager advance by this step, so Run(0.2) makes four updates of
// each.
const float kDt = 0.05f;

// Stands in for whoever opened the story and owns it. It deletes the story while the finishing
// message is still being delivered, so whatever sends that message must not touch the story
// afterwards. Setting the pointer to null lets Run and the destructor carry on.
struct StoryOwner : CMessage {
    std::vector<int> codes;
    CPersonage* story = nullptr;
    void OnMessage(int code, void* sender) override {
        codes.push_back(code);
        EXPECT_EQ(sender, nullptr);
        if (code == MSG_PERSONAGE_FINISHED) {
            delete story;
            story = nullptr;
        }
    }
};

// The old g_pProfiles is saved by a member initializer, which runs before the constructor body
// points the global at this environment's own list.
struct StoryEnv : GuiEnv {
    StoryOwner owner;
    CProfiles profiles;
    CProfiles* savedProfiles = g_pProfiles;
    StoryEnv() {
        manager.SetMainWindow(new CWidgetMainWnd());
        AddFont();
        resources.AddFont("FONT_text_italic", "f.png", "f.fnt", 1.0, 1.0);
        pyx->files["dialogs\\personage.xml"] =
            "<ElementsList><Touch id=\"1000\" tx1=\"0\" ty1=\"0\" tx2=\"1024\" ty2=\"768\"/></ElementsList>";
        // Two Intro entries stand around an unrelated one. Their texts join up to 2 + 1 = 3, while
        // the pause of 1.5 replaces the 2 read first.
        pyx->files["graph\\city\\personage.xml"] =
            "<Personage name=\"Intro\" pause=\"2\">"
            "  <Text txt=\"One %s\"/><Text txt=\"Two\" scale=\"0.8\" line_space=\"4\"/>"
            "</Personage>"
            "<Personage name=\"Other\"><Text txt=\"x\"/></Personage>"
            "<Personage name=\"Intro\" pause=\"1.5\"><Text txt=\"Three\"/></Personage>"
            "<Personage name=\"Outro\"><Text txt=\"Well done, %s! 100%% of %s %d %n\"/></Personage>";
        profiles.AddProfile("Ada", false);
        profiles.SelectProfile(0);
        g_pProfiles = &profiles;
    }
    // A story that has finished is already null here, and deleting null does nothing. The global
    // goes back before the profiles member it points to is destroyed.
    ~StoryEnv() {
        delete owner.story;
        g_pProfiles = savedProfiles;
    }
    CPersonage* Open(const char* name) {
        owner.story = new CPersonage();
        owner.story->Init(&owner, name);
        return owner.story;
    }
    void Run(double seconds) {
        // The small slack keeps rounding in the summed steps from adding one update too many.
        // Run(1.4) makes 28 steps.
        for (double t = 0; t < seconds - 1e-9; t += kDt) {
            // Tested again at each step, because an update can end the story and delete it halfway
            // through the run.
            if (owner.story) owner.story->Update(kDt);
            manager.Update(kDt);
        }
    }
};

TEST(PersonageStory, WaitsItsPauseThenNeedsOneClickPerText) {
    StoryEnv env;
    CPersonage* story = env.Open("Intro");
    ASSERT_EQ(story->count, 3) << "every entry of the name adds its texts";
    EXPECT_DOUBLE_EQ(story->pause, 1.5) << "the last entry's pause wins";
    CPicturesSet* set = story->set;
    EXPECT_EQ(set->GetElementAlpha(10), 1.0);
    EXPECT_EQ(set->GetElementAlpha(11), 0.0);
    EXPECT_EQ(set->GetElementAlpha(12), 0.0);
    EXPECT_DOUBLE_EQ(set->GetElement(11)->scale, 0.8);
    EXPECT_EQ(set->GetElement(11)->lineSpace, 4);
    EXPECT_TRUE(set->GetElement(12)->wrap);
    EXPECT_STREQ(set->GetElementText(10), "One %s") << "only the Outro takes the name";

    env.Run(1.4);
    EXPECT_EQ(set->alpha, 0.0) << "hidden during the pause";
    // The two runs make 1.6 seconds against a pause of 1.5, so the countdown has just passed zero.
    env.Run(0.2);
    EXPECT_LT(story->pause, 0.0);
    env.Run(0.6);
    ASSERT_EQ(set->alpha, 1.0);

    for (int click = 0; click < 3; ++click) {
        // The finishing message must not come before the third click has been made.
        ASSERT_TRUE(env.owner.codes.empty()) << "click " << click;
        env.Send(PYX_INPUT_MBUTTONDOWN, 1, 500, 400);
        env.Send(PYX_INPUT_MBUTTONUP, 1, 500, 400);
        env.Run(0.6);
        // After the third click the story is deleted, so the local pointer may be used only for
        // the first two.
        if (click < 2) {
            EXPECT_EQ(story->current, click + 1);
            EXPECT_EQ(set->GetElementAlpha(10 + click), 0.0);
            EXPECT_EQ(set->GetElementAlpha(11 + click), 1.0);
        }
    }
    EXPECT_EQ(env.owner.codes, std::vector<int>{MSG_PERSONAGE_FINISHED});
    EXPECT_EQ(env.owner.story, nullptr);
}

TEST(PersonageStory, OutroShowsThePlayersNameInItsFirstPlaceholderOnly) {
    StoryEnv env;
    CPersonage* story = env.Open("Outro");
    ASSERT_EQ(story->count, 1);
    // The doubled percent sign stays doubled; a printf-style call would have made it one.
    EXPECT_STREQ(story->set->GetElementText(10), "Well done, Ada! 100%% of %s %d %n");
}

TEST(PersonageStory, SubstitutionNeverReadsTheTextAsAFormat) {
    struct Case {
        const char* text;
        const char* name;
        const char* result;
    };
    const Case cases[] = {
        {"Hello %s.", "Ada", "Hello Ada."},
        {"No placeholder %d %n %x", "Ada", "No placeholder %d %n %x"},
        {"%s and %s", "Bo", "Bo and %s"},
        {"Hi %s", "%s%n", "Hi %s%n"},   // a name is inserted as it stands
        {"Hi %s", "", "Hi "},
        {"", "Ada", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CPersonage::SubstituteName(c.text, c.name), c.result) << c.text;
}

TEST(PersonageStory, UnknownNameGivesAnEmptyStoryClosedByTheFirstClick) {
    StoryEnv env;
    CPersonage* story = env.Open("Nobody");
    EXPECT_EQ(story->count, 0);
    env.Run(0.6);
    // The click is delivered as a message from the picture set, without going through mouse input.
    story->OnMessage(CPersonage::ELEMENT_NEXT, story->set);
    env.Run(0.6);
    EXPECT_EQ(env.owner.codes, std::vector<int>{MSG_PERSONAGE_FINISHED});
}

}  // namespace
