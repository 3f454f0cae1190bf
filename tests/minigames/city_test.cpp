// The city behind the menu on the fake engine: reading "graph\city\changes.xml", the stage and
// the before/after rule, the board's three questions, the pre-warmed effects, and the morph from
// its first trail to the story at its end, also when the data would keep it going for ever.
#include "app/CMainMenu.h"
#include "app/CPersonage.h"
#include "engine/platform/Mixer.h"
#include "engine/platform/Platform.h"
#include "framework/effects/CFlyer.h"
#include "framework/effects/CParticleSystem.h"
#include "framework/effects/CBpsParam.h"
#include "framework/effects/CPsParam.h"
#include "framework/resources/XmlFile.h"
#include "framework/sound/CSoundManager.h"
#include "minigames/city/CHouse.h"
#include "tests/app/menu_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Entries 1-3 match-3, 4 solitaire, 5 match-3, 6 solitaire, 7-12 match-3.
const char* kLevels =
    "<Levels><Level number=\"1\"/><Level number=\"2\"/><Level number=\"3\"/><Solitaire number=\"1\"/>"
    "<Level number=\"4\"/><Solitaire number=\"2\"/><Level number=\"5\"/><Level number=\"6\"/><Level number=\"7\"/>"
    "<Level number=\"8\"/><Level number=\"9\"/><Level number=\"10\"/></Levels>";

// A small town: decoration 99, element 1 (110 before, 160 after), the pictures the rules name.
const char* kCity =
    "<ElementsList>"
    "<Texture id=\"99\" fname=\"graph\\city\\t_pic.png\" x=\"0\" y=\"0\" alpha=\"0.5\"/>"
    "<Texture id=\"110\" fname=\"graph\\city\\t_pic.png\" x=\"100\" y=\"200\"/>"
    "<Texture id=\"160\" fname=\"graph\\city\\t_pic.png\" x=\"100\" y=\"200\"/>"
    "<Texture id=\"260\" fname=\"graph\\city\\t_pic.png\" x=\"300\" y=\"200\"/>"
    "<Texture id=\"349\" fname=\"graph\\city\\t_pic.png\" x=\"400\" y=\"200\"/>"
    "<Texture id=\"350\" fname=\"graph\\city\\t_pic.png\" x=\"400\" y=\"200\"/>"
    "<Texture id=\"650\" fname=\"graph\\city\\t_pic.png\" x=\"500\" y=\"300\"/>"
    "<Texture id=\"1249\" fname=\"graph\\city\\t_pic.png\" x=\"600\" y=\"300\"/>"
    "<Texture id=\"1251\" fname=\"graph\\city\\t_pic.png\" x=\"600\" y=\"300\"/>"
    "<Texture id=\"1250\" fname=\"graph\\city\\t_pic.png\" x=\"600\" y=\"300\"/>"
    "<Ps id=\"554\" fname=\"particles\\t_glow.psi\" x=\"50\" y=\"60\" fire=\"1\"/>"
    "<Ps id=\"555\" fname=\"particles\\t_glow.psi\" x=\"50\" y=\"60\" fire=\"1\"/>"
    "<Ps id=\"1550\" fname=\"particles\\t_glow.psi\" x=\"700\" y=\"100\" fire=\"1\"/>"
    "</ElementsList>";

// A template rather than a finished description: Psi() puts in the emission and replaces the
// Lifetime. The exact text Lifetime="-1" must stay in it, because Psi() searches for it.
const char* kPsi =
    "<ps Lifetime=\"-1\" ParticleLifeMin=\"0.5\" ParticleLifeMax=\"1\" Direction=\"0\" Spread=\"1\""
    " SpeedMin=\"10\" SpeedMax=\"20\" GravityMin=\"0\" GravityMax=\"0\" RadialAccelMin=\"0\""
    " RadialAccelMax=\"0\" TangentialAccelMin=\"0\" TangentialAccelMax=\"0\" SizeStart=\"1\" SizeEnd=\"0.5\""
    " SizeVar=\"0\" SpinStart=\"0\" SpinEnd=\"1\" SpinVar=\"0\" ColorVar=\"0\" AlphaVar=\"0\""
    " ColorStartR=\"1\" ColorStartG=\"0.5\" ColorStartB=\"0\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"0\""
    " ColorEndB=\"0\" ColorEndA=\"0\" nEmission=\"%EMISSION%\" BlendMode=\"0\" ParticleWidth=\"16\""
    " ParticleHeight=\"16\" ParticleHotX=\"8\" ParticleHotY=\"8\" Tex=\"particles\\t_dot.png\"/>";

// A particle description with the given emitter life (-1: endless).
std::string Psi(double lifetime, int emission = 25) {
    std::string s = kPsi;
    // 13 is the length of Lifetime="-1" and 10 that of %EMISSION%, so a change to either text in
    // the template needs its count changed too. Psi(0.1, 300) yields Lifetime="0.100000" and
    // nEmission="300".
    s.replace(s.find("Lifetime=\"-1\""), 13, "Lifetime=\"" + std::to_string(lifetime) + "\"");
    s.replace(s.find("%EMISSION%"), 10, std::to_string(emission));
    return s;
}

// This effect is finite: it emits for 0.3 s and its particles live 0.6 s at most, so it can't hold
// up the end of a morph.
const char* kBeam =
    "<psb Tex=\"particles\\t_dot.png\" BlendMode=\"0\" BeamWidthMin=\"4\" BeamWidthMax=\"6\" BeamLengthMin=\"10\""
    " BeamLengthMax=\"20\" nEmission=\"20\" Lifetime=\"0.3\" ParticleLifeMin=\"0.4\" ParticleLifeMax=\"0.6\"/>";

// One player, the small town and the effect files, all served from memory by the fake engine.
// Tests set the player's level and Completed on it before they call ApplyProgress; a new CityEnv
// per case keeps the cases apart.
struct CityEnv {
    MenuEnv env;
    explicit CityEnv(const char* name, const std::string& changes, bool effects = true) : env(name) {
        plat::SetMessageBoxHook([](const char*, const char*) {});
        // An earlier case's missing description must not stick.
        CPsParam::ForgetFailures();
        CBpsParam::ForgetFailures();
        EXPECT_TRUE(env.profiles.LoadLevelTableFromText(kLevels));
        env.AddPlayers({"builder"});
        env.pyx->files["graph\\city\\city.xml"] = kCity;
        // Every town picture is 80 x 60, which is where the expected centres come from: a picture
        // at (100, 200) has its centre at (140, 230).
        env.pyx->textureSizes["graph\\city\\t_pic.png"] = {80, 60};
        env.pyx->textureSizes["particles\\t_dot.png"] = {16, 16};
        env.pyx->files["particles\\t_glow.psi"] = Psi(-1);
        // Without effects the trail, the area hit and the beam have no description at all, while
        // the town's own glow stays available.
        if (effects) {
            env.pyx->files["particles\\house_morph_trail.psi"] = Psi(-1, 60);
            env.pyx->files["particles\\house_morph_area_hit.psi"] = Psi(0.1, 300);
            env.pyx->files["particles\\star_appears.psb"] = kBeam;
        }
        // An empty text means that the file does not exist, which is a different case from a file
        // that is there and does not parse.
        if (!changes.empty()) env.pyx->files["graph\\city\\changes.xml"] = changes;
    }
    ~CityEnv() { plat::SetMessageBoxHook(nullptr); }
    CProfile& Player() { return *env.profiles.GetCurrentProfile(); }
};

std::string Changes(const std::string& inner) { return "<ElementsList>" + inner + "</ElementsList>"; }

// Runs the city (and its picture set) for up to `limit` seconds or until the morph has ended;
// the time it took.
double RunMorph(CHouse& house, MenuEnv& env, double limit, double step = 0.05) {
    double t = 0;
    while (house.IsMorphing() && t < limit) {
        // The picture set is animated by the manager, not by the house, so both have to be stepped
        // for fades to progress during a morph. The returned time includes the step that ended it
        // and can pass the limit by up to one step.
        env.manager.Update((float)step);
        house.Update(step);
        t += step;
    }
    return t;
}

}  // namespace

// ---- the file ---------------------------------------------------------------------------------

TEST(CityChanges, EveryRuleOfTheFile) {
    // 22 trails and 22 objects are two more than the limits. Trail i has time i and object i has
    // id 100 + i, so the last ones kept, time 19 and id 120, show that the first twenty survive in
    // order and the surplus is dropped.
    std::string trails;
    for (int i = 0; i < 22; ++i) trails += "<Trail time=\"" + std::to_string(i) + "\"/>";
    std::string objects;
    for (int i = 1; i <= 22; ++i) objects += "<Object id=\"" + std::to_string(100 + i) + "\"/>";
    // The valid numbers are 1 to 30, so 0, 31 and a Change without a number must leave no trace.
    // Number 1 comes twice, in two separate ElementsList blocks, to show that a later Change is
    // merged into the slot instead of replacing it.
    const std::string text =
        "<ElementsList>"
        "<Change level=\"5\" title=\"no number\"/>"
        "<Change num=\"0\" level=\"5\"/><Change num=\"31\" level=\"5\"/>"
        "<Change num=\"1\" level=\"3\" title=\"Mill\" when_ready=\"MillStory\">"
        "  <Trail time=\"0.5\" color=\"ff0000\" x=\"10\" y=\"20\"><Object id=\"150\"/><Object/></Trail>"
        "  <Trail/>"
        "</Change>"
        "<Change num=\"2\" level=\"100\" title=\"Never\"/>"
        "<Change num=\"3\" level=\"7\">" + trails + "</Change>"
        "<Other num=\"4\" level=\"9\"/>"
        "<Change num=\"5\" level=\"9\"><Trail>" + objects + "</Trail></Change>"
        "</ElementsList>"
        "<Ignored><Change num=\"6\" level=\"2\"/></Ignored>"
        "<ElementsList>"
        "<Change num=\"1\" title=\"Water Mill\"><Trail time=\"2\"/></Change>"
        "<Change num=\"30\" level=\"11\" title=\"Last\"/>"
        "</ElementsList>";
    TiXmlDocument doc;
    ASSERT_TRUE(ParseXmlText(doc, text.c_str(), "changes"));
    CHouse house;
    // The parsed document goes straight to the reader, so neither Init nor a player is needed
    // here.
    house.ReadChanges(doc);

    struct Slot {
        int num, level;
        const char* title;
        const char* story;
    };
    const Slot slots[] = {
        {1, 3, "Water Mill", "MillStory"},   // merged: title replaced, level and story kept
        {2, 0, "Never", ""},                 // level 100 builds nothing
        {3, 7, "", ""},                      // no title reads as empty
        {4, 0, "", ""},                      // not a Change
        {5, 9, "", ""},
        {6, 0, "", ""},                      // not inside an ElementsList
        {30, 11, "Last", ""},
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.num);
        // Slots are stored from index 0: Change number 30 is elements[29].
        const CHouse::Element& e = house.elements[s.num - 1];
        EXPECT_EQ(e.level, s.level);
        EXPECT_EQ(e.title, s.title);
        EXPECT_EQ(e.whenReady, s.story);
    }
    // Merged trails are stored from the first on; the second trail of the first Change stays.
    const CHouse::Trail* t = house.elements[0].trails;
    // The slot merges attribute by attribute, but a trail is replaced as a whole: the new one
    // gives only a time, so the red colour and object 150 of the old trail are gone.
    EXPECT_TRUE(t[0].present);
    EXPECT_DOUBLE_EQ(t[0].time, 2.0);
    EXPECT_EQ(t[0].color, CHouse::DEFAULT_TRAIL_COLOR);
    EXPECT_EQ(t[0].objects[0], 0);
    EXPECT_TRUE(t[1].present);
    // This trail has no attributes, so the literal pins the colour a trail gets when the file
    // names none.
    EXPECT_EQ(t[1].color, 0x50DD70u);
    EXPECT_FALSE(t[2].present);

    // The first Change's own first trail, as read before the merge, lives on in a fresh read.
    TiXmlDocument one;
    ASSERT_TRUE(ParseXmlText(one, Changes("<Change num=\"1\" level=\"3\"><Trail time=\"0.5\" color=\"ff0000\" "
                                          "x=\"10\" y=\"20\"><Object id=\"150\"/><Object/><Object id=\"151\"/>"
                                          "</Trail></Change>").c_str(), "changes"));
    CHouse fresh;
    fresh.ReadChanges(one);
    const CHouse::Trail& r = fresh.elements[0].trails[0];
    EXPECT_DOUBLE_EQ(r.time, 0.5);
    EXPECT_EQ(r.color, 0xFF0000u);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.objects[0], 150);
    // The reader keeps the gap in place: the Object without an id is stored as 0 and the next id
    // still goes to index 2.
    EXPECT_EQ(r.objects[1], 0);   // an Object without id ends the list
    EXPECT_EQ(r.objects[2], 151);

    // Limits: 20 trails, 20 objects.
    for (int i = 0; i < CHouse::TRAILS; ++i) EXPECT_TRUE(house.elements[2].trails[i].present) << i;
    EXPECT_DOUBLE_EQ(house.elements[2].trails[19].time, 19.0);
    EXPECT_EQ(house.elements[4].trails[0].objects[19], 120);
}

TEST(CityChanges, MissingOrBrokenFileLeavesNoElement) {
    // The empty text leaves the file out altogether; the other is present but breaks off before
    // its closing tags.
    for (const char* text : {"", "<ElementsList><Change num=\"1\" level=\"3\">"}) {
        SCOPED_TRACE(text);
        CityEnv c("city_no_changes", text);
        CHouse house;
        house.Init(nullptr);
        house.ApplyProgress();
        EXPECT_EQ(house.stage, 0);
        EXPECT_EQ(house.FindElementForLevel(3), 0);
        EXPECT_EQ(house.CountLevelsToNextElement(), 0);
        EXPECT_EQ(house.GetNextElementTitle(), nullptr);
        // Number 1 lies in the valid range, but its slot has no level, so there is nothing to
        // build and the call is ignored.
        house.StartMorph(1);
        EXPECT_FALSE(house.IsMorphing());
        // The completed rule still shows the whole town.
        c.Player().Completed = 1;
        house.ApplyProgress();
        EXPECT_EQ(house.stage, CHouse::STAGE_COMPLETED);
        EXPECT_DOUBLE_EQ(house.set->GetElementAlpha(160), 1.0);
    }
}

// ---- progress -----------------------------------------------------------------------------------

TEST(CityProgress, StageFromTheCurrentLevel) {
    // A level of 0 in a slot leaves its Change out of the file. The stage is the highest slot
    // whose level the player has passed, not a count: with slots 1 and 2 at levels 12 and 3, a
    // player at 5 has passed only slot 2, and the stage is 2.
    struct Case {
        const char* what;
        int levels[3];   // slots 1..3
        int current;
        bool completed;
        int stage;
    };
    const Case cases[] = {
        {"on the first element's level", {3, 7, 12}, 3, false, 0},
        {"past the first", {3, 7, 12}, 4, false, 1},
        {"on the third", {3, 7, 12}, 12, false, 2},
        {"past the third", {3, 7, 12}, 13, false, 3},
        {"slots out of level order", {12, 3, 0}, 5, false, 2},
        {"a completed player", {3, 7, 12}, 1, true, CHouse::STAGE_COMPLETED},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string inner;
        for (int i = 0; i < 3; ++i)
            if (k.levels[i])
                inner += "<Change num=\"" + std::to_string(i + 1) + "\" level=\"" + std::to_string(k.levels[i]) + "\"/>";
        CityEnv c("city_stage", Changes(inner));
        c.Player().level = k.current;
        c.Player().Completed = k.completed;
        CHouse house;
        house.Init(nullptr);
        house.ApplyProgress();
        EXPECT_EQ(house.stage, k.stage);
    }
}

TEST(CityProgress, BeforeAndAfterPicturesByStage) {
    struct Case {
        int id, stage;
        double alpha;
    };
    // An id is 100 times the element plus a remainder: below 50 is the picture before, from 50 on
    // the one after. So 349 is element 3 before and 350 element 3 after; they swap as the stage
    // goes from 2 to 3. Ids below 100 belong to no element and keep the alpha of the file.
    const Case cases[] = {
        {110, 0, 1}, {160, 0, 0}, {110, 1, 0}, {160, 1, 1},
        {349, 2, 1}, {350, 2, 0}, {349, 3, 0}, {350, 3, 1},
        {260, 2, 1},   // element 2 built, with element 1 built too
        {99, 0, 0.5}, {99, 23, 0.5},   // decoration is never touched
        {1250, 12, 1}, {1249, 12, 0}, {1250, 11, 0}, {1249, 11, 1},
    };
    // Slots 1..12 at levels 1..12 (slot n is passed at level n + 1); a completed player for 23.
    std::string inner;
    for (int n = 1; n <= 12; ++n)
        inner += "<Change num=\"" + std::to_string(n) + "\" level=\"" + std::to_string(n) + "\"/>";
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "id " << k.id << " stage " << k.stage);
        CityEnv c("city_alpha", Changes(inner));
        // Stage 12 needs level 13, one past slot 12. Stage 23 can't be reached by level, since
        // only twelve slots are filled, so that case uses the Completed flag.
        c.Player().level = k.stage + 1;
        c.Player().Completed = k.stage == CHouse::STAGE_COMPLETED;
        CHouse house;
        house.Init(nullptr);
        house.ApplyProgress();
        // The expected alphas hold for this one stage, so a wrong stage ends the test here instead
        // of showing up as a wrong picture.
        ASSERT_EQ(house.stage, k.stage);
        EXPECT_DOUBLE_EQ(house.set->GetElementAlpha(k.id), k.alpha);
    }
}

TEST(CityProgress, ShownEffectsStartSettled) {
    // 554 is pre-warmed while shown; 555 is no pre-warmed id; with element 5 not built, 554 is
    // hidden and stays cold.
    for (bool built : {true, false}) {
        SCOPED_TRACE(built ? "element 5 built" : "element 5 not built");
        CityEnv c("city_prewarm", Changes("<Change num=\"5\" level=\"2\"/>"));
        // Element 5 is built at level 2: a player at 3 is past it and sees its effects, while one
        // at 1 is not.
        c.Player().level = built ? 3 : 1;
        CHouse house;
        house.Init(nullptr);
        house.ApplyProgress();
        auto* warm = static_cast<CParticleSystem*>(house.set->GetElementResource(554));
        auto* cold = static_cast<CParticleSystem*>(house.set->GetElementResource(555));
        ASSERT_NE(warm, nullptr);
        ASSERT_NE(cold, nullptr);
        // Nothing has been updated since Init, so any live particle must come from the
        // pre-warming. 555 belongs to element 5 just as 554 does, which makes it the control.
        EXPECT_EQ(cold->GetLiveCount(), 0);
        if (built) {
            EXPECT_GT(warm->GetLiveCount(), 0);
            EXPECT_EQ(warm->GetAge(), -1.0f);   // an endless emitter keeps running
        } else {
            EXPECT_EQ(warm->GetLiveCount(), 0);
        }
    }
}

// ---- the board's questions ----------------------------------------------------------------------

TEST(CityQuestions, ElementNextCountAndTitle) {
    // The level to look up and the player's own level are separate inputs: an element is found by
    // its level even if it was built long ago, while the count and the title look ahead from the
    // current level.
    struct Case {
        const char* what;
        std::string changes;
        int current;
        bool completed;
        int findLevel, found;
        int count;
        const char* title;   // null: none
    };
    const std::string three = "<Change num=\"1\" level=\"3\" title=\"Cottage\"/><Change num=\"2\" level=\"7\" "
                              "title=\"Bridge\"/><Change num=\"3\" level=\"12\" title=\"Tower\"/>";
    // The count takes in both ends and skips the solitaires. From entry 5 to level 12 that is
    // eight entries less the solitaire at 6, so 7; from entry 9 towards level 40 it stops at the
    // end of the table: 9, 10, 11 and 12 make 4. The next element is the first slot, by number,
    // whose level is not yet passed.
    const Case cases[] = {
        {"a level that builds element 2", three, 5, false, 7, 2, 2, "Bridge"},   // entries 5, 6, 7: m3, sol, m3
        {"a level that builds nothing", three, 5, false, 8, 0, 2, "Bridge"},
        {"the next element on the current level", three, 7, false, 3, 1, 1, "Bridge"},
        {"from the start", three, 1, false, 12, 3, 3, "Cottage"},
        {"past the last element", three, 13, false, 12, 3, 0, nullptr},
        {"a completed player", three, 5, true, 7, 0, 0, nullptr},
        {"level 0 is no element", three, 5, false, 0, 0, 2, "Bridge"},
        {"slot order, not level order", "<Change num=\"1\" level=\"12\" title=\"Far\"/><Change num=\"2\" level=\"7\" "
                                         "title=\"Near\"/>", 5, false, 12, 1, 7, "Far"},
        {"an element past the end of the table", "<Change num=\"1\" level=\"40\" title=\"Beyond\"/>", 9, false, 40,
         1, 4, "Beyond"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CityEnv c("city_questions", Changes(k.changes));
        c.Player().level = k.current;
        c.Player().Completed = k.completed;
        CHouse house;
        house.Init(nullptr);
        // ApplyProgress has not been called: the answers come from the profile and the element
        // table, not from the stage.
        EXPECT_EQ(house.FindElementForLevel(k.findLevel), k.found);
        EXPECT_EQ(house.CountLevelsToNextElement(), k.count);
        const char* title = house.GetNextElementTitle();
        if (k.title)
            EXPECT_STREQ(title, k.title);
        else
            EXPECT_EQ(title, nullptr);
    }
}

// ---- the morph -----------------------------------------------------------------------------------

TEST(CityMorph, StartOnlyForAnElementThatExists) {
    CityEnv c("city_start", Changes("<Change num=\"1\" level=\"2\"><Trail><Object id=\"160\"/></Trail></Change>"
                                    "<Change num=\"30\" level=\"9\"/>"));
    CHouse house;
    house.Init(nullptr);
    // The first four numbers lie outside 1 to 30; 5 is inside, but no Change fills it.
    for (int element : {0, -1, 31, 1000, 5}) {
        house.StartMorph(element);
        EXPECT_FALSE(house.IsMorphing()) << element;
    }
    house.StartMorph(30);
    EXPECT_EQ(house.morphing, 30);
    house.Update(0.01);   // no trails: built at once
    EXPECT_FALSE(house.IsMorphing());
    // The player's level has not moved, so this stage is set by the end of the morph and not
    // worked out from the progress.
    EXPECT_EQ(house.stage, 30);
}

TEST(CityMorph, TrailsStartOnTimeAndFlyToTheirTargets) {
    CityEnv c("city_trails", Changes("<Change num=\"12\" level=\"2\">"
                                     "<Trail time=\"0\"><Object id=\"1251\"/><Object id=\"1249\"/></Trail>"
                                     "<Trail time=\"2.5\" x=\"300\" y=\"40\" color=\"F2B63D\"><Object id=\"1250\"/></Trail>"
                                     "<Trail time=\"2.5\" x=\"0\" y=\"40\"><Object id=\"160\"/></Trail>"
                                     "</Change>"));
    CHouse house;
    house.Init(nullptr);
    house.ApplyProgress();
    house.StartMorph(12);
    house.Update(0.0);
    EXPECT_TRUE(house.morphEffects.empty()) << "a trail at 0 waits for time to pass";
    house.Update(0.01);
    ASSERT_EQ(house.morphEffects.size(), 1u);
    // A flight's curve has four points: index 0 is where it starts and index 3 where it arrives,
    // so the target can be checked without waiting for the flight.
    const CFlyer& first = *house.morphEffects[0]->flight;
    EXPECT_DOUBLE_EQ(first.curveX[3], 640.0);   // the centre of 1251's 80 x 60 picture at (600, 300)
    EXPECT_DOUBLE_EQ(first.curveY[3], 330.0);
    EXPECT_EQ(first.colour, CHouse::DEFAULT_TRAIL_COLOR);
    // Of a trail's several objects the first is the one it flies to.
    EXPECT_EQ(house.currentTarget, 1251);
    // The start lies off screen.
    const double sx = first.curveX[0], sy = first.curveY[0];
    // The start lies 30 outside an edge: -30, or 1024 + 30 = 1054. Which edge is not fixed, so one
    // coordinate on such a line is enough.
    EXPECT_TRUE(sx == -30 || sx == 1054 || sy == -30 || sy == 1054) << sx << ", " << sy;

    // 2.49 s after the start the later trails wait; past 2.5 s both fly.
    const CHouse::Trail* trails = house.elements[11].trails;
    // The clock stands at 0.01 already, and 248 more steps bring it to 2.49. The next step of 0.02
    // goes to 2.51, clear of 2.5 itself, where rounding would decide.
    for (int i = 0; i < 248; ++i) house.Update(0.01);
    EXPECT_FALSE(trails[1].started);
    EXPECT_FALSE(trails[2].started);
    // The first trail may have left other effects in the list by now, so the new flights are found
    // relative to its size, in the order of the trails in the file.
    const size_t before = house.morphEffects.size();
    house.Update(0.02);
    EXPECT_TRUE(trails[1].started);
    EXPECT_TRUE(trails[2].started);
    ASSERT_EQ(house.morphEffects.size(), before + 2);
    const CFlyer& toPoint = *house.morphEffects[before]->flight;
    const CFlyer& toPicture = *house.morphEffects[before + 1]->flight;
    EXPECT_DOUBLE_EQ(toPoint.curveX[3], 300.0);
    EXPECT_DOUBLE_EQ(toPoint.curveY[3], 40.0);
    EXPECT_EQ(toPoint.colour, 0xF2B63Du);
    EXPECT_DOUBLE_EQ(toPicture.curveX[3], 140.0);   // x 0: the picture's centre
    EXPECT_DOUBLE_EQ(toPicture.curveY[3], 230.0);
}

TEST(CityMorph, WhereEachTrailFlies) {
    struct Case {
        const char* what;
        const char* trail;
        double x, y;
    };
    // A trail's own point counts only when x and y are both non-zero; otherwise its first object
    // decides. The effect 1550 stands at (700, 100) and its target is (740, 125), the middle of an
    // 80 x 50 area, while 555 has no such size and is hit at its own point. The last case falls
    // back to half of 1024 x 768.
    const Case cases[] = {
        {"a point of its own", "<Trail x=\"300\" y=\"40\"><Object id=\"160\"/></Trail>", 300, 40},
        {"a point without objects", "<Trail x=\"300\" y=\"40\"/>", 300, 40},
        {"x 0: the picture's centre", "<Trail x=\"0\" y=\"40\"><Object id=\"160\"/></Trail>", 140, 230},
        {"y 0: the picture's centre", "<Trail x=\"300\" y=\"0\"><Object id=\"160\"/></Trail>", 140, 230},
        {"an effect with the size of its own", "<Trail><Object id=\"1550\"/></Trail>", 740, 125},
        {"any other effect: its point", "<Trail><Object id=\"555\"/></Trail>", 50, 60},
        {"no such picture: the middle of the screen", "<Trail><Object id=\"4242\"/></Trail>", 512, 384},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CityEnv c("city_targets", Changes(std::string("<Change num=\"1\" level=\"2\">") + k.trail + "</Change>"));
        CHouse house;
        house.Init(nullptr);
        house.StartMorph(1);
        // A trail without a time is due at 0, so the first step above zero launches it, and the
        // single effect in the list is its flight.
        house.Update(0.01);
        ASSERT_EQ(house.morphEffects.size(), 1u);
        EXPECT_DOUBLE_EQ(house.morphEffects[0]->flight->curveX[3], k.x);
        EXPECT_DOUBLE_EQ(house.morphEffects[0]->flight->curveY[3], k.y);
    }
}

TEST(CityMorph, ArrivalFadesShakesAndTheEndBuildsTheElement) {
    CityEnv c("city_arrival", Changes("<Change num=\"12\" level=\"2\" when_ready=\"Bridge\">"
                                      "<Trail><Object id=\"1251\"/><Object id=\"1249\"/><Object id=\"554\"/></Trail>"
                                      "</Change>"));
    CHouse house;
    house.Init(nullptr);
    house.ApplyProgress();
    // The fades can only be seen from the opposite state: the picture after must start hidden and
    // the one before must start shown.
    ASSERT_DOUBLE_EQ(house.set->GetElementAlpha(1251), 0.0);
    ASSERT_DOUBLE_EQ(house.set->GetElementAlpha(1249), 1.0);
    house.StartMorph(12);
    bool flashed = false, shook = false;
    double t = 0;
    // The loop is written out instead of using RunMorph because the flashes and the shake are
    // passing states that have to be looked for on every frame. The 20 s keep a morph that does
    // not end from hanging the test.
    while (house.IsMorphing() && t < 20) {
        c.env.manager.Update(0.02f);
        house.Update(0.02);
        t += 0.02;
        const CPicturesSet::Element* in = house.set->GetElement(1251);
        const CPicturesSet::Element* out = house.set->GetElement(1249);
        // Both pictures must be fading on the same frame. The direction follows from the id: 1251
        // is a picture after and comes in, 1249 one before and goes out.
        if (in->animator.fadingIn && in->animator.GetFlashId() == 3 && out->animator.fadingOut &&
            out->animator.GetFlashId() == 3)
            flashed = true;
        // The shake moves the whole picture set up and down by no more than 1.
        if (house.set->posY != 0.0) shook = true;
        EXPECT_LE(std::fabs(house.set->posY), 1.0);
    }
    EXPECT_FALSE(house.IsMorphing());
    EXPECT_TRUE(flashed) << "both pictures fade with three flashes";
    EXPECT_TRUE(shook);
    EXPECT_EQ(house.stage, 12);
    EXPECT_TRUE(house.morphEffects.empty());
    // The morph may end while the fades are still running, so the final alphas are read only after
    // the set has had time to finish them.
    c.env.Run(2.0);
    EXPECT_DOUBLE_EQ(house.set->GetElementAlpha(1251), 1.0);
    EXPECT_DOUBLE_EQ(house.set->GetElementAlpha(1249), 0.0);
    EXPECT_GT(house.set->GetElementAlpha(554), 0.9);   // an effect fades in over 2 s
    // No menu here: the story has nowhere to go and is not kept.
    EXPECT_TRUE(house.pendingStory.empty());
}

TEST(CityMorph, EndsWhateverTheData) {
    struct Case {
        const char* what;
        bool effects;          // the three effect descriptions exist
        std::string areaHit;   // replaces the area-hit description when not empty
        std::string trail;
        double limit;          // the morph must have ended by then (seconds)
    };
    // Each row takes away one way for a morph to end by itself: the effects finishing, the flight
    // arriving or the trail coming due. A time of 1e30 is never reached and no clock compares
    // greater than NaN, so in those two rows the cap of MAX_MORPH_SECONDS has to end it; the extra
    // second leaves room for the step of 0.1.
    const Case cases[] = {
        {"every description missing", false, "", "<Trail><Object id=\"160\"/></Trail>", 10},
        {"an endless area hit", true, Psi(-1, 300), "<Trail><Object id=\"160\"/></Trail>", 20},
        {"an area hit whose particles never die", true,
         Psi(0.1, 300).replace(Psi(0.1, 300).find("ParticleLifeMax=\"1\""), 19, "ParticleLifeMax=\"1e9\""),
         "<Trail><Object id=\"160\"/></Trail>", 20},
        {"a flight to a point it cannot reach", true, "", "<Trail x=\"2000000000\" y=\"2000000000\"/>", 20},
        {"a trail that never starts", true, "", "<Trail time=\"1e30\"><Object id=\"160\"/></Trail>",
         CHouse::MAX_MORPH_SECONDS + 1},
        {"a trail whose time is not a number", true, "", "<Trail time=\"nan\"><Object id=\"160\"/></Trail>",
         CHouse::MAX_MORPH_SECONDS + 1},
        {"a trail with no picture of the town", true, "", "<Trail><Object id=\"4242\"/></Trail>", 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CityEnv c("city_bounded", Changes("<Change num=\"1\" level=\"2\">" + k.trail + "</Change>"), k.effects);
        // This replaces the description CityEnv has just stored, so it has to come before the
        // morph asks for it.
        if (!k.areaHit.empty()) c.env.pyx->files["particles\\house_morph_area_hit.psi"] = k.areaHit;
        CHouse house;
        house.Init(nullptr);
        house.ApplyProgress();
        house.StartMorph(1);
        // The 200 s only stop a morph that would never end; the row's own limit is the real check.
        const double took = RunMorph(house, c.env, 200.0, 0.1);
        EXPECT_FALSE(house.IsMorphing());
        EXPECT_LE(took, k.limit);
        // A morph that was cut short still builds its element, so bad data can't leave the town
        // without it.
        EXPECT_EQ(house.stage, 1);
        EXPECT_TRUE(house.morphEffects.empty());
        c.env.Run(2.5);
        // Picture 160 must be fully shown even in the rows where its trail never started: the end
        // of the morph brings in what the trails did not reach. The other rows name no picture to
        // check.
        if (k.trail.find("160") != std::string::npos) {
            EXPECT_DOUBLE_EQ(house.set->GetElementAlpha(160), 1.0);
        }
    }
}

TEST(CityMorph, OverlappingPicturesGiveWay) {
    CityEnv c("city_links", Changes("<Change num=\"12\" level=\"2\"/>"));
    CHouse house;
    house.Init(nullptr);
    // Picture 650 may be no more visible than 1250 leaves room for: its alpha becomes the smaller
    // of its own and 1 minus that of 1250. With 0.3 over 1.0 that gives 0.7; with 0.3 over 0.2 it
    // stays at 0.2.
    const struct {
        double first, second, after;
    } cases[] = {{1.0, 1.0, 0.0}, {0.3, 1.0, 0.7}, {0.3, 0.2, 0.2}, {0.0, 1.0, 1.0}};
    for (const auto& k : cases) {
        house.set->SetElementAlpha(1250, k.first);
        house.set->SetElementAlpha(650, k.second);
        // A step of zero time is enough: the rule is applied on every update, also when no morph
        // runs.
        house.Update(0.0);
        EXPECT_NEAR(house.set->GetElementAlpha(650), k.after, 1e-9) << k.first << " over " << k.second;
    }
}

// ---- the story at the end -------------------------------------------------------------------------

TEST(CityMorph, StoryGoesIntoTheMenusSlotAndNeverOverAnother) {
    for (bool slotTaken : {false, true}) {
        SCOPED_TRACE(slotTaken ? "slot taken" : "slot free");
        CityEnv c("city_story", Changes("<Change num=\"2\" level=\"2\" when_ready=\"Bridge\"/>"));
        c.Player().InitStatus = 0;
        CMainMenu menu;
        struct : CMessage {
            void OnMessage(int, void*) override {}
        } owner;
        menu.Init(&owner);
        CPersonage* other = nullptr;
        if (slotTaken) {
            other = new CPersonage();
            // The slot is filled before the house exists, so the morph finds it taken when it
            // ends.
            menu.story = other;
            other->Init(&menu, "Intro");
        }
        CHouse house;
        house.Init(nullptr);
        // Element 2 has no trails, so the one update below both builds it and tries to open its
        // story.
        house.StartMorph(2);
        house.Update(0.01);
        EXPECT_FALSE(house.IsMorphing());
        EXPECT_EQ(house.stage, 2);
        if (slotTaken) {
            EXPECT_EQ(menu.story, other) << "the story already open stays";
            EXPECT_EQ(other->count, 3);
            // The house keeps the name and tries again on later updates. It waits for the slot
            // alone: the element is built already.
            EXPECT_EQ(house.pendingStory, "Bridge");
            // The menu empties its slot on this message, and the house's next update finds it free
            // and opens the story it kept.
            menu.OnMessage(MSG_PERSONAGE_FINISHED, nullptr);   // the other story ends
            EXPECT_EQ(menu.story, nullptr);
            house.Update(0.01);
        }
        ASSERT_NE(menu.story, nullptr);
        EXPECT_EQ(menu.story->count, 1) << "the city's one-text story, not the three texts of Intro";
        EXPECT_TRUE(house.pendingStory.empty());
        house.Update(0.01);
    }
}

// ---- the waterfall ----------------------------------------------------------------------------------

TEST(CityWaterfall, PlaysFromLevel10InTheMenuAndStopsForAnActivity) {
    // Element 1 keeps morphing for 5 s before its one trail starts.
    CityEnv c("city_waterfall", Changes("<Change num=\"1\" level=\"2\"><Trail time=\"5\"><Object id=\"160\"/>"
                                        "</Trail></Change>"));
    // A real sound file is served under the name the city asks for. A missing fixture would read
    // as an empty string, so the check stops the test before a silent waterfall could be mistaken
    // for a wrong rule.
    std::ifstream in(std::string(BM_TEST_SOURCE_DIR) + "/tests/framework/fixtures/sound_mono22k.ogg", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ASSERT_FALSE(bytes.str().empty());
    c.env.pyx->files["sound\\waterfall.ogg"] = bytes.str();
    plat::Mixer mixer;
    CSoundManager sound;
    ASSERT_TRUE(sound.Init(&mixer));
    // The house gets its sounds while it is set up, so the manager must be in place before Init.
    g_pSoundManager = &sound;
    c.Player().InitStatus = 0;
    {
        // The menu and the house live in this inner block so that they are gone before the sound
        // manager is shut down.
        struct : CMessage {
            void OnMessage(int, void*) override {}
        } owner;
        CMainMenu menu;
        menu.Init(&owner);
        CHouse house;
        house.Init(nullptr);
        CSoundEffect* waterfall = house.sounds[CHouse::SOUND_WATERFALL];
        ASSERT_NE(waterfall, nullptr);

        // An activity that does nothing: for the waterfall it matters only that the menu has one.
        struct Idle : CActivity {
            void Start(CMessage*, int) override {}
        };
        // wasPlaying starts the sound by hand before the update, so that the activity row sees it
        // being stopped and not merely not started.
        struct Case {
            const char* what;
            int level;
            bool activity, story, morph;
            bool wasPlaying, playing;
        };
        const Case cases[] = {
            {"below level 10", 9, false, false, false, false, false},
            {"level 10 in the menu", 10, false, false, false, false, true},
            {"an activity runs", 10, true, false, false, true, false},
            {"a story is open", 12, false, true, false, false, true},
            {"the city builds", 12, false, false, true, false, true},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            c.Player().level = k.level;
            if (k.activity) menu.board = new Idle();
            if (k.story) {
                menu.story = new CPersonage();
                menu.story->Init(&menu, "Bridge");
            }
            // The only trail is due after 5 s, so the morph is sure to be still running after the
            // single step of 0.02 s.
            if (k.morph) house.StartMorph(1);
            if (k.wasPlaying) waterfall->Play(0, -1.0);
            house.Update(0.02);
            EXPECT_EQ(house.IsMorphing(), k.morph);
            EXPECT_EQ(waterfall->IsPlaying(), k.playing);
            // All rows share one menu, house and sound, so each has to put back what it set.
            // Clearing morphing by hand drops the morph without building the element.
            delete menu.board;
            menu.board = nullptr;
            delete menu.story;
            menu.story = nullptr;
            house.morphing = 0;
            waterfall->Stop();
        }
    }
    g_pSoundManager = nullptr;
    sound.Shutdown();
}
