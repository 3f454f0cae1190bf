// Every list that a data file fills is bounded: a file that names more than the bound gets the
// bound's worth, and one line (on stderr, or on the engine's log for the solitaire) names the file
// and says the rest is left out. One row per list, each with the file name the game reads and a
// few entries more than the bound; the bounds sit far above what our own files hold.
#include "app/CLoadingGUI.h"
#include "app/CPersonage.h"
#include "app/CProfiles.h"
#include "framework/gui/CWidgetMainWnd.h"
#include "framework/sound/CSoundManager.h"
#include "minigames/ftd/CFtd.h"
#include "minigames/hog/CHog.h"
#include "minigames/shared/MiniGameScreen.h"
#include "minigames/solitaire/CSolitaire.h"
#include "tests/framework/widget_env.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <functional>
#include <string>

namespace {

// `n` copies of `make(i)`.
std::string Many(int n, const std::function<std::string(int)>& make) {
    std::string s;
    // Calls make with 0, 1, ... n - 1 in that order and joins the pieces with nothing between
    // them, so a row that wants names or levels starting at 1 adds the 1 itself. An n of 0 gives
    // an empty string.
    for (int i = 0; i < n; ++i) s += make(i);
    return s;
}

// Stands in where CPersonage::Init wants an owner to send messages to, and drops whatever it is
// sent, so the story row needs no screen behind it.
struct NullOwner : CMessage {
    void OnMessage(int, void*) override {}
};

// Each row goes through the real loader: its text is put into the fake engine under the row's file
// name, `read` loads it and returns what was kept, and the loop at the end compares that count and
// the message. Rows may share a file name, since each gets its own GuiEnv.
TEST(ListBounds, EveryListAFileFillsKeepsItsBoundAndSaysSo) {
    struct Case {
        // Serves twice: as the key of the text in the fake engine's files, and as the start of the
        // expected message.
        const char* file;
        std::string text;
        // Reads the file; the number of entries the reader kept.
        std::function<size_t(GuiEnv&)> read;
        // Taken from the reader's own constant, while `said` spells the same number out in words.
        // When a constant changes, the words of its row have to be brought in line by hand.
        size_t bound;
        const char* said;   // the words of the line, after the file's name
    } cases[] = {
        {"fonts\\fonts.xml",
         Many(CResourceManager::kMaxFonts + 2,
              [](int i) { return "<font name=\"f" + std::to_string(i) + "\" tex=\"f.png\" fnt=\"f.fnt\" />"; }),
         [](GuiEnv& env) {
             env.resources.LoadFonts();
             size_t n = 0;
             // Asks for the two names past the bound as well. With 256 kept, f256 and f257 must
             // come back null; a loader without the bound would give 258.
             for (size_t i = 0; i < CResourceManager::kMaxFonts + 2; ++i)
                 n += env.resources.FindFont(("f" + std::to_string(i)).c_str()) != nullptr;
             return n;
         },
         CResourceManager::kMaxFonts, "more than 256 fonts"},
        {"graph\\pack.xml",
         "<texpack file=\"graph\\atlas.png\">" +
             Many(CResourceManager::kMaxPackPictures + 2,
                  [](int i) { return "<texture name=\"t" + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"4\" h=\"4\" />"; }) +
             "</texpack>",
         [](GuiEnv& env) {
             // The pictures all cut the same 4 x 4 corner out of one atlas, so they differ by name
             // alone and looking the names up counts them.
             env.resources.LoadTexPack("graph\\pack.xml");
             size_t n = 0;
             for (int i = 0; i < CResourceManager::kMaxPackPictures + 2; ++i)
                 n += env.resources.GetSprite(("t" + std::to_string(i)).c_str()) != nullptr;
             return n;
         },
         (size_t)CResourceManager::kMaxPackPictures, "more than 4096 pictures"},
        {"dialogs\\loading.txt",
         "<window w=\"800\" h=\"600\" id=\"3\">" +
             Many((int)CWidgetMainWnd::kMaxWidgets + 2,
                  [](int i) { return "<image x=\"0\" y=\"0\" w=\"8\" h=\"8\" id=\"" + std::to_string(i + 1) + "\" />"; }) +
             "</window>",
         [](GuiEnv&) {
             CWidgetMainWnd window;
             window.LoadFromFile("dialogs\\loading.txt");
             return window.widgets.size();
         },
         CWidgetMainWnd::kMaxWidgets, "more than 1024 widgets"},
        {"sound\\volumes.xml",
         Many(CSoundManager::MAX_VOLUME_ENTRIES + 2,
              [](int i) { return "<Sample file=\"s" + std::to_string(i) + ".ogg\" volume=\"0.5\" />"; }),
         [](GuiEnv&) {
             // None of the samples named in the text exists in the fake engine: the row count is
             // about the volume table and needs no sound to load.
             CSoundManager sound;
             sound.LoadVolumes();
             return (size_t)sound.GetVolumeRowCount();
         },
         (size_t)CSoundManager::MAX_VOLUME_ENTRIES, "more than 200 samples"},
        {"level\\levels.xml",
         "<Levels>" + Many(CProfiles::MAX_LEVELS + 2, [](int i) { return "<Level number=\"" + std::to_string(i + 1) + "\" />"; }) +
             "</Levels>",
         [](GuiEnv&) {
             CProfiles profiles;
             profiles.LoadLevelTable();
             return (size_t)profiles.GetLevelCount();
         },
         (size_t)CProfiles::MAX_LEVELS, "more than 200 entries"},
        {"reslist.xml",
         Many(CLoadingScreenWidget::kMaxEntries + 2, [](int) { return std::string("<city val=\"1\" />"); }),
         [](GuiEnv& env) {
             // This reader is handed the text itself, not a file name, and is driven by LoadNext
             // until no element is current, without frames or a time budget. Each element has val
             // 1, so units of progress and elements loaded are the same number.
             CLoadingScreenWidget loading;
             loading.SetList(env.pyx->files["reslist.xml"].c_str());
             while (loading.current) loading.LoadNext();
             return (size_t)loading.progress;
         },
         (size_t)CLoadingScreenWidget::kMaxEntries, "more than 4096 elements"},
        {"graph\\city\\personage.xml",
         "<Personage name=\"Intro\">" +
             Many(CPersonage::MAX_TEXTS + 2, [](int i) { return "<Text txt=\"page " + std::to_string(i) + "\" />"; }) +
             "</Personage><Personage name=\"Intro\"><Text txt=\"one more\" /></Personage>",
         [](GuiEnv&) {
             // The owner is declared before the story, so it is destroyed after it. The text holds
             // a second Intro block behind the full one: its single text must neither raise the
             // count nor bring a second message.
             NullOwner owner;
             CPersonage story;
             story.Init(&owner, "Intro");
             return (size_t)story.count;
         },
         (size_t)CPersonage::MAX_TEXTS, "story Intro has more than 256 texts"},
        {"graph\\Cards\\Layout.xml",
         "<layout level=\"1\"><card num=\"1\" /><card num=\"2\">" +
             Many(CSolitaire::MAX_BLOCKERS + 2, [](int) { return std::string("<blocked_with num=\"1\" />"); }) +
             "</card></layout>",
         [](GuiEnv&) {
             // Level 1 is layouts[0], and its second card carries the blockers. If the layout did
             // not give two cards, the 0 returned here fails the comparison instead of indexing
             // past the end. The blockers all name card 1, so repeats must count as separate
             // entries.
             CSolitaire game;
             game.LoadLayouts();
             return game.layouts[0].table.size() == 2 ? game.layouts[0].table[1].blockedWith.size() : 0;
         },
         (size_t)CSolitaire::MAX_BLOCKERS, "level 1: a card under more than 64 cards"},
        {"graph\\Cards\\Layout.xml",
         "<layout level=\"2\"><deck>" +
             Many(CSolitaire::MAX_DECK_CARDS + 2, [](int) { return std::string("<card val=\"S2\" />"); }) +
             "</deck></layout>",
         [](GuiEnv&) {
             // Level 2 lands in layouts[1] although the file has no level 1. The deck is the same
             // card over and over, and each copy counts.
             CSolitaire game;
             game.LoadLayouts();
             return game.layouts[1].deck.size();
         },
         (size_t)CSolitaire::MAX_DECK_CARDS, "level 2: more than 64 deck cards"},
        {"hog\\layouts.xml",
         "<layout level=\"1\" back=\"b.png\" dir=\"1\">" +
             Many(CHog::MAX_PICTURES + 2,
                  [](int i) { return "<picture hidden=\"p.png\" x=\"" + std::to_string(i) + "\" y=\"0\" xh=\"0\" yh=\"0\" />"; }) +
             "</layout>",
         [](GuiEnv&) {
             CHog hog;
             hog.LoadLayout(1);
             return (size_t)hog.pictureCount;
         },
         (size_t)CHog::MAX_PICTURES, "level 1: more than 30 pictures"},
        {"hog\\layouts.xml",
         "<layout level=\"1\" back=\"b.png\" dir=\"1\">" +
             Many(CHog::MAX_LIST + 2, [](int i) { return "<Hint hint=\"h" + std::to_string(i) + "\" x=\"0\" y=\"0\" />"; }) +
             "</layout>",
         [](GuiEnv&) {
             // The hints go into a list with its own bound, apart from the pictures of the row
             // above, so this layout has no picture at all.
             CHog hog;
             hog.LoadLayout(1);
             return (size_t)hog.listCount;
         },
         (size_t)CHog::MAX_LIST, "level 1: more than 20 list entries"},
        {"hog\\layouts.xml",
         Many(minigame::kMaxLayouts + 3,
              [](int i) {
                  // The x of the picture is the layout's number in the file, from 1. Since the
                  // last layout read stays, x tells how many were read: 8 when the bound holds, 11
                  // if all were taken.
                  return "<layout level=\"1\" back=\"b.png\" dir=\"1\"><picture hidden=\"p.png\" x=\"" +
                         std::to_string(i + 1) + "\" y=\"0\" xh=\"0\" yh=\"0\" /></layout>";
              }),
         [](GuiEnv&) {
             CHog hog;
             hog.LoadLayout(1);
             return (size_t)hog.pictures[0].x;   // each layout read replaces the one before
         },
         (size_t)minigame::kMaxLayouts, "level 1: more than 8 layouts"},
        {"ftd\\layouts.xml",
         "<layout level=\"1\" back=\"b.png\">" +
             Many(CFtd::MAX_DIFFERENCES + 2, [](int) { return std::string("<picture hidden=\"p.png\" xh=\"0\" yh=\"0\" />"); }) +
             "</layout>",
         [](GuiEnv&) {
             CFtd ftd;
             ftd.LoadLayout(1);
             return (size_t)ftd.differenceCount;
         },
         (size_t)CFtd::MAX_DIFFERENCES, "level 1: more than 30 pictures"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.file);
        GuiEnv env;
        env.manager.SetMainWindow(new CWidgetMainWnd());
        env.AddPicture("graph\\atlas.png", 64, 64);
        std::string glyphs(2048, '\0');
        // The fonts row names f.fnt and f.png bare, and they are found under the fonts folder.
        // Both have to be there, or no font would load and the count would be 0.
        env.pyx->files["fonts\\f.fnt"] = glyphs;
        env.AddPicture("fonts\\f.png", 64, 64);
        // The hog and ftd rows also name p.png bare; it is looked for in the game's folder for
        // level 1.
        env.AddPicture("hog\\1\\p.png", 8, 8);
        env.AddPicture("ftd\\1\\p.png", 8, 8);
        env.pyx->files[c.file] = c.text;
        // Capturing starts after the set-up, so only what the reader prints to stderr is taken.
        // Google Test allows one capture at a time, so it has to be collected below before the
        // next row begins.
        testing::internal::CaptureStderr();
        const size_t kept = c.read(env);
        std::string said = testing::internal::GetCapturedStderr();
        // The solitaire reports on the engine's log instead of stderr; joining the two lets one
        // set of checks serve all rows.
        for (const std::string& line : env.pyx->log) said += line + "\n";
        EXPECT_EQ(kept, c.bound);
        EXPECT_NE(said.find(std::string(c.file) + ": " ), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("the rest are left out"), std::string::npos) << said;
        // The first and the last occurrence being the same means the words stand there at most
        // once. Both searches also agree when the words are missing, so the check above is needed
        // to make it exactly once.
        EXPECT_EQ(said.find("the rest are left out"), said.rfind("the rest are left out")) << "said once: " << said;
    }
}

}  // namespace
