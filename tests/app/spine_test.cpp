// The program's skeleton: start-up and shutdown order, failure exits, the first frames.
#include "app/CUpdater.h"
#include "app/CWyvernApp.h"
#include "app/Spine.h"
#include "engine/CDataPack.h"
#include "engine/PackFormat.h"
#include "engine/platform/Platform.h"
#include "framework/Globals.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Borrowed, not owned: a test points this at an engine on its own stack before it calls RunGame
// with FakeFactory.
FakePyx* s_fake = nullptr;
// A start that asks for any version but PYX_VERSION gets null, just as from NullFactory, so a
// version mismatch fails these tests too.
PYX* FakeFactory(int version) { return version == PYX_VERSION ? s_fake : nullptr; }
PYX* NullFactory(int) { return nullptr; }

// The data a start needs, as plain files the fake engine serves.
void GiveData(FakePyx& fake) { fake.files["fonts\\fonts.xml"] = "<font name=\"f\" tex=\"f.png\" fnt=\"f.fnt\"/>"; }

// Gets one step further than NullFactory: the engine object exists, but its initiation reports
// failure.
struct FailingStart : FakePyx {
    bool System_Initiate() override { return false; }
};

// Message text and caption of each box, in the order shown. The hook fills it instead of a real
// window opening.
std::vector<std::pair<std::string, std::string>> s_boxes;
void RecordBox(const char* text, const char* caption) { s_boxes.push_back({text, caption}); }

// The folder ends in a slash because the tests append file names to it directly. The hook is
// removed after each test so that later ones do not record into s_boxes.
struct SpineTest : ::testing::Test {
    std::string folder;
    void SetUp() override {
        folder = TestTempDir("spine") + "/";
        s_boxes.clear();
        plat::SetMessageBoxHook(RecordBox);
    }
    void TearDown() override { plat::SetMessageBoxHook(nullptr); }
};

// Gives the first match, or v.size() when there is none. So "less than size" means the step was
// traced, and "equal to size" means it never happened.
size_t IndexOf(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) - v.begin();
}

TEST_F(SpineTest, StartsAndShutsDownInOrder) {
    // Outlives RunGame, so the states set on it can still be read after the engine was shut down.
    FakePyx fake;
    GiveData(fake);
    s_fake = &fake;
    std::vector<std::string> trace;
    SpineOptions o;
    o.factory = FakeFactory;
    o.settingsFolder = folder.c_str();
    o.runLoop = false;
    o.trace = &trace;
    EXPECT_EQ(RunGame(o), 0);
    // These steps must appear in this order, but others may stand between them, so a new start-up
    // step does not break the test.
    const char* order[] = {"create engine", "create settings", "engine initiate", "create render list",
                           "create data pack", "create widget manager", "create updater", "create gui flags",
                           "create resource cache", "create profiles", "create cursor", "create sound manager", "install callbacks", "create app",
                           "clear callbacks", "destroy widget manager", "destroy cursor", "destroy profiles", "destroy sound manager",
                           "destroy app",
                           "destroy render list", "destroy updater", "destroy resource cache",
                           "destroy settings", "engine shutdown"};
    size_t last = 0;
    for (const char* step : order) {
        size_t at = IndexOf(trace, step);
        // Stops the test at once: a missing step has index trace.size(), and carrying that on as
        // last would report every later step as out of order.
        ASSERT_LT(at, trace.size()) << step << " missing";
        // Equality is allowed for the first step, which may stand at index 0 while last is still
        // 0.
        EXPECT_GE(at, last) << step << " out of order";
        last = at;
    }
    // The engine was set up as the game wants it before it started.
    EXPECT_STREQ(fake.System_GetStateString(PYX_TITLE), "Brightmoor");
    EXPECT_FALSE(fake.System_GetStateBool(PYX_SHOWSPLASH));
    EXPECT_FALSE(fake.System_GetStateBool(PYX_USESOUND));
    EXPECT_FALSE(fake.System_GetStateBool(PYX_TEXTUREFILTER));
    EXPECT_EQ(fake.System_GetStateInt(PYX_FPS), PYX_FPS_VSYNC);
    // Shutdown cleared the callbacks and every global.
    EXPECT_EQ(fake.System_GetStateFunc(PYX_FRAMEFUNC), nullptr);
    EXPECT_EQ(g_pPyx, nullptr);
    EXPECT_EQ(g_pApp, nullptr);
    EXPECT_EQ(g_pUpdater, nullptr);
    EXPECT_TRUE(s_boxes.empty());
    // Without players nothing is written to Profiles.dat.
    FILE* profiles = fopen((folder + "Profiles.dat").c_str(), "r");
    EXPECT_EQ(profiles, nullptr);
    // EXPECT does not stop the test, so a file that exists against expectation still has to be
    // closed.
    if (profiles) fclose(profiles);
    // The settings file is rewritten at every start.
    FILE* f = fopen((folder + "Settings.dat").c_str(), "r");
    EXPECT_NE(f, nullptr);
    if (f) fclose(f);
}

TEST_F(SpineTest, NoEngineShowsBoxAndFails) {
    SpineOptions o;
    o.factory = NullFactory;
    o.settingsFolder = folder.c_str();
    EXPECT_NE(RunGame(o), 0);
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0].first, "Cannot initialize system");
    EXPECT_EQ(s_boxes[0].second, "Brightmoor");
}

// No game data is given here, yet the only box is about the engine: its failure is reported before
// any missing data.
TEST_F(SpineTest, EngineStartFailureShowsBoxAndFails) {
    FailingStart fake;
    s_fake = &fake;
    std::vector<std::string> trace;
    SpineOptions o;
    o.factory = FakeFactory;
    o.settingsFolder = folder.c_str();
    o.trace = &trace;
    EXPECT_NE(RunGame(o), 0);
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0].first, "Cannot initialize system, please reinstall");
    // The caption differs from the box for a missing engine, which says "Brightmoor".
    EXPECT_EQ(s_boxes[0].second, "Ostrel");
    EXPECT_EQ(IndexOf(trace, "create app"), trace.size());   // nothing else was made
    EXPECT_EQ(g_pPyx, nullptr);
}

// The frame callback as the loop calls it: the volume setter runs on the first frame only and the
// application walks on from the logo screen.
int s_framesRun = 0;
// Starts at a value the test does not expect, so the 0 checked later can only come from a first
// frame that really ran.
size_t s_updatersAfterFirst = 99;

// Plays the engine's main loop: three frames, each an update followed by a render, then a return
// that lets RunGame go on to shutdown. The updater count is taken inside the loop because
// g_pUpdater is null again once RunGame returns.
struct LoopingFake : FakePyx {
    bool System_Start() override {
        for (int i = 0; i < 3; ++i) {
            FrameFunc();
            if (i == 0) s_updatersAfterFirst = g_pUpdater->Count();
            RenderFunc();
            ++s_framesRun;
        }
        return true;
    }
};

TEST_F(SpineTest, FirstFramesRunTheVolumeSetterOnceAndWalkTheApp) {
    LoopingFake fake;
    GiveData(fake);
    s_fake = &fake;
    SpineOptions o;
    o.factory = FakeFactory;
    o.settingsFolder = folder.c_str();
    s_framesRun = 0;
    EXPECT_EQ(RunGame(o), 0);
    EXPECT_EQ(s_framesRun, 3);
    // Zero means the volume setter had already left the updater list when the first FrameFunc
    // returned.
    EXPECT_EQ(s_updatersAfterFirst, 0u);
    EXPECT_EQ(fake.scenesBegun, 3);
    EXPECT_EQ(fake.scenesEnded, 3);
}

// Without usable data nothing could be shown: the start says why in the engine's message box and
// fails, with nothing of the game made; a good pack (no plain files) starts.
TEST_F(SpineTest, AStartWithoutUsableDataShowsWhyAndFails) {
    std::string good;
    std::string error;
    ASSERT_TRUE(packfmt::BuildPack({{"fonts\\fonts.xml", "<font/>"}, {"reslist.xml", "<total units=\"1\"/>"}},
                                   &good, &error))
        << error;
    // A well-formed pack without the game's files, to tell "wrong pack" apart from "damaged pack".
    std::string other;
    ASSERT_TRUE(packfmt::BuildPack({{"readme.txt", "not the game"}}, &other, &error)) << error;
    enum Kind { NO_PACK, PACK_FILE, PACK_FIFO, PACK_FOLDER };
    struct Case {
        const char* what;
        Kind kind;             // what stands at the pack's name
        // Written only for PACK_FILE; the other kinds ignore it.
        std::string bytes;
        const char* reason;    // part of the message; null: the start succeeds
        // Null means the engine serves no such file, while "" means the file is there but empty.
        // The second is an error of its own, named in the message.
        const char* plainFonts = nullptr;   // a plain "fonts\fonts.xml" beside the program
    } cases[] = {
        {"missing", NO_PACK, "", "its data file data.bin is missing"},
        {"empty", PACK_FILE, "", "its data file data.bin is empty"},
        {"a pipe", PACK_FIFO, "", "its data file data.bin is not a file"},
        {"a folder", PACK_FOLDER, "", "its data file data.bin is not a file"},
        {"truncated", PACK_FILE, good.substr(0, good.size() - 3), "data.bin is damaged (entry data past the end of the file)"},
        {"garbage", PACK_FILE, std::string(300, '\x5A'), "data.bin is damaged"},
        {"only a length word", PACK_FILE, std::string("\x02\0\0", 3), "data.bin is damaged"},
        {"another program's pack", PACK_FILE, other, "its data file data.bin does not hold the game's files"},
        {"an empty font list beside another pack", PACK_FILE, other, "its file fonts\\fonts.xml is empty", ""},
        {"an empty font list and no pack", NO_PACK, "",
         "its data file data.bin is missing, and its file fonts\\fonts.xml is empty", ""},
        {"plain files without a pack", NO_PACK, "", nullptr, "<font/>"},
        {"the game's pack", PACK_FILE, good, nullptr},
    };
    for (const Case& c : cases) {
        s_boxes.clear();
        const std::string pack = folder + "data.bin";
        // The case before may have left a file, a pipe or a folder here. mkfifo and
        // create_directory need the name free, and writing to a leftover pipe would block.
        std::filesystem::remove_all(pack);
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before RunGame reads them. Empty bytes still create a file of length zero.
        if (c.kind == PACK_FILE) std::ofstream(pack, std::ios::binary) << c.bytes;
        if (c.kind == PACK_FIFO) {
            // Nothing ever writes to this pipe, so a start that simply opened it for reading would
            // hang instead of failing.
            ASSERT_EQ(mkfifo(pack.c_str(), 0600), 0);
        }
        if (c.kind == PACK_FOLDER) std::filesystem::create_directory(pack);
        FakePyx fake;   // serves no plain files but the font list of the case
        if (c.plainFonts) fake.files["fonts\\fonts.xml"] = c.plainFonts;
        s_fake = &fake;
        std::vector<std::string> trace;
        SpineOptions o;
        o.factory = FakeFactory;
        o.settingsFolder = folder.c_str();
        o.dataPack = pack.c_str();
        o.runLoop = false;
        o.trace = &trace;
        const int status = RunGame(o);
        // Holds for failed and successful starts alike, since both have shut down by now.
        EXPECT_EQ(g_pPyx, nullptr) << c.what;
        EXPECT_EQ(g_pDataPack, nullptr) << c.what;
        if (!c.reason) {
            EXPECT_EQ(status, 0) << c.what;
            EXPECT_TRUE(s_boxes.empty()) << c.what;
            continue;
        }
        EXPECT_NE(status, 0) << c.what;
        ASSERT_EQ(s_boxes.size(), 1u) << c.what;
        EXPECT_NE(s_boxes[0].first.find(c.reason), std::string::npos) << c.what << ": " << s_boxes[0].first;
        EXPECT_EQ(s_boxes[0].second, "Brightmoor");
        // The failure must fall after the engine is created and before the widget manager is, and
        // the engine must still be shut down.
        EXPECT_EQ(IndexOf(trace, "create widget manager"), trace.size()) << c.what;
        EXPECT_EQ(IndexOf(trace, "create app"), trace.size()) << c.what;
        EXPECT_LT(IndexOf(trace, "engine shutdown"), trace.size()) << c.what;
    }
}

TEST_F(SpineTest, LostDeviceFrameDrawsNothing) {
    ScopedFakePyx scoped;
    scoped->sceneOk = false;
    RenderFunc();
    EXPECT_EQ(scoped->clears, 0);
    // A scene that did not begin must not be ended either.
    EXPECT_EQ(scoped->scenesEnded, 0);
}

}  // namespace

// The updater list: an object may remove itself, or another, while it is updated.
namespace {
// Counts its updates and can remove one object, itself included, on each of them. list must be set
// whenever removeOnUpdate is, as it is used unchecked.
struct Counter : CUpdatingObject {
    int calls = 0;
    CUpdatingObject* removeOnUpdate = nullptr;
    CUpdater* list = nullptr;
    bool Update(float) override {
        ++calls;
        if (removeOnUpdate) list->Remove(removeOnUpdate);
        return true;
    }
};

TEST(Updater, RemovalDuringUpdate) {
    CUpdater u;
    Counter a, b, c;
    a.list = b.list = &u;
    a.removeOnUpdate = &b;   // a removes b before b's turn
    // Does not fire in the first pass, because a takes b out before its turn.
    b.removeOnUpdate = &b;
    u.Add(&a);
    u.Add(&b);
    u.Add(&c);
    u.Update(0.01f);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 0);
    // Removing b must not make the pass skip c, the object right behind it.
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(u.Count(), 2u);
    c.list = &u;
    c.removeOnUpdate = &c;   // removes itself
    // a asks for b's removal again, which must change nothing as b is already gone; c then removes
    // itself, so the count goes from 2 to 1.
    u.Update(0.01f);
    EXPECT_EQ(c.calls, 2);
    EXPECT_EQ(u.Count(), 1u);
}

// Both pointers have no default and must be set before the first update. toAdd is cleared after
// use, so the object is added once only.
struct Adder : CUpdatingObject {
    CUpdater* list;
    Counter* toAdd;
    bool Update(float) override {
        if (toAdd) list->Add(toAdd);
        toAdd = nullptr;
        return true;
    }
};

TEST(Updater, ObjectAddedDuringUpdateRunsInTheSamePass) {
    CUpdater u;
    Counter late;
    Adder adder;
    adder.list = &u;
    adder.toAdd = &late;
    u.Add(&adder);
    u.Update(0.01f);
    // The list held one object when the pass began; a pass limited to that starting count would
    // leave this at 0.
    EXPECT_EQ(late.calls, 1);
}
}  // namespace
