// Profiles.dat round trips, the level table, the accessors and the choice of the next level.
#include "app/CProfiles.h"
#include "framework/Globals.h"
#include "tests/app/profiles_support.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace profiles_test;

namespace {

// Every plain integer field with its key, for the round trip.
struct IntField {
    // Used only in failure messages, to say which field differs.
    const char* key;
    // A pointer to member lets one loop set, read and compare the same field on different
    // profiles.
    int32_t CProfile::*field;
};
// A new int32_t field is covered by the round trip and the defaults test only once it is listed
// here. Completed, TimedMode, MovesLimitMode, the two times and the arrays are checked separately.
const IntField kIntFields[] = {
    {"EnabledHints", &CProfile::EnabledHints},     {"CoinsCount", &CProfile::CoinsCount},
    {"level", &CProfile::level},                   {"TotalBonusUsed", &CProfile::TotalBonusUsed},
    {"SolitaireCompleted", &CProfile::SolitaireCompleted}, {"MahjongCompleted", &CProfile::MahjongCompleted},
    {"HogCompleted", &CProfile::HogCompleted},     {"InitStatus", &CProfile::InitStatus},
    {"ComboCount", &CProfile::ComboCount},         {"SkipSolitairesCount", &CProfile::SkipSolitairesCount},
    {"SkipMahjongCount", &CProfile::SkipMahjongCount}, {"AddedTime", &CProfile::AddedTime},
    {"AddedMoves", &CProfile::AddedMoves},         {"OopsHintCount", &CProfile::OopsHintCount},
    {"OutroStatus", &CProfile::OutroStatus},       {"Status", &CProfile::Status},
    {"CityPosition", &CProfile::CityPosition},     {"GreatTimingCounter", &CProfile::GreatTimingCounter},
    {"BarrelLevelCompleted", &CProfile::BarrelLevelCompleted}, {"WasChallengeMode", &CProfile::WasChallengeMode},
    {"LastBuilding", &CProfile::LastBuilding},     {"TotalCoinsCount", &CProfile::TotalCoinsCount},
    {"Season", &CProfile::Season},                 {"Clouds", &CProfile::Clouds},
    {"Rain", &CProfile::Rain},                     {"Snow", &CProfile::Snow},
    {"Rainbow", &CProfile::Rainbow},               {"Fog", &CProfile::Fog},
    {"Illumination", &CProfile::Illumination},     {"CurrentDate", &CProfile::CurrentDate},
    {"SnowInM3", &CProfile::SnowInM3},
};

class ProfilesTest : public ::testing::Test {
protected:
    ScopedFakePyx pyx;
    std::string dir;
    std::string file;

    void SetUp() override {
        // The folder is named after the running test, so tests don't see each other's
        // Profiles.dat.
        dir = TestTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        file = dir + "/Profiles.dat";
        pyx->files["level\\levels.xml"] = TableXml(std::string(60, 'L'));
    }

    // Sets the folder and loads the level table, but doesn't read Profiles.dat; tests that need
    // that call Load themselves. A failed ASSERT here leaves only this helper, so the test body
    // still goes on, marked as failed.
    void Init(CProfiles& p) {
        p.SetFolder(dir);
        ASSERT_TRUE(p.LoadLevelTable());
    }
};

// ---- the file ---------------------------------------------------------------------------------

TEST_F(ProfilesTest, NewProfileIsWrittenInTheFileForm) {
    CProfiles p;
    Init(p);
    ASSERT_EQ(p.AddProfile("Ann", false), 0);
    ASSERT_TRUE(p.SelectProfile(0));
    ASSERT_TRUE(p.Save());
    // The whole file is compared byte for byte, so the order of attributes, the CRLF line ends and
    // the defaults are all fixed by this text. A new record has no buildings, achievements or
    // level records, so the profile is one self-closing tag without children. InitStatus,
    // CurrentDate, Illumination, EnabledHints and SnowInM3 start at 1 rather than 0.
    EXPECT_EQ(ReadFile(file),
              "<?xml version=\"1.0\" ?>\r\n"
              "<meta active=\"0\" />\r\n"
              "<profile name=\"Ann\" level=\"1\" CoinsCount=\"0\" TotalCoinsCount=\"0\" Status=\"0\" "
              "TotalBonusUsed=\"0\" CityPosition=\"0\" AddedTime=\"0\" AddedMoves=\"0\" OopsHintCount=\"0\" "
              "TimedMode=\"0\" MovesLimitMode=\"0\" InitStatus=\"1\" OutroStatus=\"0\" HogCompleted=\"0\" "
              "SolitaireCompleted=\"0\" BarrelLevelCompleted=\"0\" GreatTimingCounter=\"0\" ComboCount=\"0\" "
              "SkipSolitairesCount=\"0\" SkipMahjongCount=\"0\" WasChallengeMode=\"0\" LastBuilding=\"0\" "
              "Season=\"0\" Clouds=\"0\" Rain=\"0\" Rainbow=\"0\" CurrentDate=\"1\" Fog=\"0\" Illumination=\"1\" "
              "Snow=\"0\" EnabledHints=\"1\" MahjongCompleted=\"0\" SnowInM3=\"1\" TotalTime=\"0.000000\" "
              "TimeInLevel=\"0.000000\" />\r\n");
}

TEST_F(ProfilesTest, EveryFieldSurvivesSaveAndLoad) {
    CProfiles p;
    Init(p);
    p.AddProfile("First", false);
    p.AddProfile("Second", true);
    ASSERT_TRUE(p.SelectProfile(1));
    CProfile* s = p.GetProfile(1);
    int v = 11;
    // Each field gets a different value, counting up from 11, so two keys swapped in the reader or
    // the writer would show.
    for (const IntField& f : kIntFields) s->*(f.field) = v++;
    // Replaces the 13 given by the loop. The value has to stay within the 60 entries of the table,
    // because loading brings a level outside it back into range.
    s->level = 42;
    s->Completed = 1;
    s->TimedMode = 1;
    s->MovesLimitMode = 1;
    // Times are written with six decimals, and this value uses all six, so it comes back
    // unchanged. A seventh digit would be lost in the file.
    s->TotalTime = 12345.678901;
    s->TimeInLevel = -0.5;
    // The value carries its index, so building 14 holds -1014 and a shifted index would be
    // noticed. The buildings in between stay 0 and must come back as 0.
    for (int i = 0; i < CProfile::BUILDINGS; i += 7) s->buildings[i] = -1000 - i;
    s->achievement[0] = 2;
    s->achievement[49] = 2;
    // Level n is stored at index n - 1. The steps of three reach level 100 exactly (1 + 33 * 3),
    // giving it 100 moves and a time of 1000 that is replaced below, and then go on to levels such
    // as 103 that are not written to the file.
    for (int n = 1; n <= CProfile::LEVEL_RECORDS; n += 3) {
        s->bestMoves[n - 1] = n;
        s->bestTime[n - 1] = n * 10;
    }
    s->bestTime[99] = 5;   // level 100, time only
    s->hintstatus[9] = 1;
    s->GhostStatus[0] = 1;
    s->RandomCoinStatus[4] = 1;
    ASSERT_TRUE(p.Save());

    const std::string text = ReadFile(file);
    EXPECT_EQ(text.find("num=\"101\""), std::string::npos);   // records above 100 stay in memory
    EXPECT_NE(text.find("<level num=\"100\" moves=\"100\" time=\"5\" />"), std::string::npos);

    CProfiles q;
    Init(q);
    ASSERT_TRUE(q.Load());
    ASSERT_EQ(q.GetProfileCount(), 2);
    EXPECT_EQ(q.GetCurrentIndex(), 1);
    const CProfile* r = q.GetProfile(1);
    EXPECT_EQ(r->name, "Second");
    for (const IntField& f : kIntFields) EXPECT_EQ(r->*(f.field), s->*(f.field)) << f.key;
    EXPECT_EQ(r->Completed, 1);
    EXPECT_EQ(r->TimedMode, 1);
    EXPECT_EQ(r->MovesLimitMode, 1);
    EXPECT_DOUBLE_EQ(r->TotalTime, 12345.678901);
    EXPECT_DOUBLE_EQ(r->TimeInLevel, -0.5);
    for (int i = 0; i < CProfile::BUILDINGS; ++i) EXPECT_EQ(r->buildings[i], s->buildings[i]) << i;
    for (int i = 0; i < CProfile::ACHIEVEMENTS; ++i) EXPECT_EQ(r->achievement[i], s->achievement[i]) << i;
    for (int n = 1; n <= CProfile::LEVEL_RECORDS; ++n) {
        // The saved profile still holds its records above the stored range in memory, so the
        // expected value there is 0 and not what s contains. Level 103 has 103 moves in s and none
        // in r.
        const bool stored = n <= CProfile::STORED_RECORDS;
        EXPECT_EQ(r->bestMoves[n - 1], stored ? s->bestMoves[n - 1] : 0) << n;
        EXPECT_EQ(r->bestTime[n - 1], stored ? s->bestTime[n - 1] : 0) << n;
    }
    for (int i = 0; i < CProfile::FLAGS; ++i) {
        EXPECT_EQ(r->hintstatus[i], s->hintstatus[i]);
        EXPECT_EQ(r->GhostStatus[i], s->GhostStatus[i]);
        EXPECT_EQ(r->RandomCoinStatus[i], s->RandomCoinStatus[i]);
    }
    // And the file written from what was read is the same file.
    EXPECT_EQ(q.WriteProfiles(), text);
}

TEST_F(ProfilesTest, AbsentValuesTakeTheirDefaults) {
    CProfiles p;
    Init(p);
    // Each child tests one rule. An achievement value of 7 is reduced to 2, and a child without
    // its value changes nothing. Level numbers 0 and 101 lie outside the stored range, and flag
    // number 10 is past the last slot. Level 6 has only a time, which is kept with 0 moves.
    // Unknown tags are skipped without failing the read.
    const char* text =
        "<profile name=\"Old\">\n"
        "  <achievement id=\"3\" value=\"7\" />\n"
        "  <achievement id=\"4\" />\n"
        "  <buildings id=\"5\" />\n"
        "  <level num=\"0\" moves=\"1\" time=\"1\" />\n"
        "  <level num=\"101\" moves=\"1\" time=\"1\" />\n"
        "  <level num=\"5\" moves=\"0\" time=\"0\" />\n"
        "  <level num=\"6\" time=\"33\" />\n"
        "  <hintstatus num=\"10\" />\n"
        "  <hintstatus />\n"
        "  <unknown num=\"1\" />\n"
        "</profile>\n";
    ASSERT_TRUE(p.ReadProfiles(text, strlen(text)));
    ASSERT_EQ(p.GetProfileCount(), 1);
    const CProfile* r = p.GetProfile(0);
    // The expected record is a new profile with just the differences the text should cause, so
    // defaults set by the constructor need not be repeated here.
    CProfile fresh("Old", false);
    fresh.CoinsCount = 30;      // a record from before coins existed
    // This differs from a new profile too, which is written with CityPosition 0.
    fresh.CityPosition = 1024;
    fresh.achievement[3] = 2;
    fresh.bestTime[5] = 33;
    for (const IntField& f : kIntFields) EXPECT_EQ(r->*(f.field), fresh.*(f.field)) << f.key;
    EXPECT_EQ(r->TimedMode, 0);
    EXPECT_EQ(r->Completed, 0);
    for (int i = 0; i < CProfile::ACHIEVEMENTS; ++i) EXPECT_EQ(r->achievement[i], fresh.achievement[i]) << i;
    for (int i = 0; i < CProfile::BUILDINGS; ++i) EXPECT_EQ(r->buildings[i], 0) << i;
    for (int n = 0; n < CProfile::LEVEL_RECORDS; ++n) {
        EXPECT_EQ(r->bestMoves[n], 0) << n;
        EXPECT_EQ(r->bestTime[n], fresh.bestTime[n]) << n;
    }
    for (int i = 0; i < CProfile::FLAGS; ++i) EXPECT_EQ(r->hintstatus[i], 0);

    const std::string out = p.WriteProfiles();
    EXPECT_NE(out.find("<achievement id=\"3\" value=\"2\" />"), std::string::npos);
    EXPECT_EQ(out.find("num=\"5\""), std::string::npos);   // an empty record is not written
    EXPECT_NE(out.find("<level num=\"6\" moves=\"0\" time=\"33\" />"), std::string::npos);

    // A new profile starts with no coins, unlike an old record without the attribute.
    EXPECT_EQ(p.GetProfile(p.AddProfile("New", false))->CoinsCount, 0);
}

// An index that fits the list is kept. One that is out of range, absent or not a number becomes 0,
// so 7 with three profiles selects the first. With no profiles at all the result is -1.
// ReadProfiles is called directly here, without a folder or a level table.
TEST_F(ProfilesTest, ActiveIndexIsNormalised) {
    struct Case {
        const char* meta;
        int profiles;
        int expected;
    } cases[] = {
        {"<meta active=\"2\" />", 3, 2}, {"<meta active=\"7\" />", 3, 0}, {"<meta active=\"-1\" />", 3, 0},
        {"<meta active=\"7\" />", 0, -1}, {"", 2, 0},                     {"<meta active=\"x\" />", 2, 0},
    };
    for (const Case& c : cases) {
        std::string text = c.meta;
        for (int i = 0; i < c.profiles; ++i) text += "<profile name=\"P" + std::to_string(i) + "\" />";
        CProfiles p;
        ASSERT_TRUE(p.ReadProfiles(text.data(), text.size())) << text;
        EXPECT_EQ(p.GetProfileCount(), c.profiles) << text;
        EXPECT_EQ(p.GetCurrentIndex(), c.expected) << text;
    }
}

TEST_F(ProfilesTest, MissingFileGivesNoProfilesAndEmptyListWritesNothing) {
    CProfiles p;
    Init(p);
    EXPECT_FALSE(p.Load());
    EXPECT_EQ(p.GetProfileCount(), 0);
    EXPECT_EQ(p.GetCurrentIndex(), -1);
    // Having nothing to write counts as success, so a caller can tell it from a save that failed.
    EXPECT_TRUE(p.Save());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::is_empty(dir));   // nothing moved aside either
}

TEST_F(ProfilesTest, UnreadableFileIsMovedAsideNotOverwritten) {
    // The length is passed because the text holds a zero byte. Built from the bare literal, the
    // string would end after the first profile and be a readable file.
    const std::string zero("<meta active=\"0\" />\r\n<profile name=\"A\" />\0<profile name=\"B\" />", 60);
    std::string deep = "<meta active=\"0\" /><profile name=\"A\">";
    for (int i = 0; i < 200000; ++i) deep += "<level>";   // would run the parser out of stack
    const std::string cases[] = {"", "<profile name=\"Ann\" level=\"3\"", "garbage", zero, deep};
    for (const std::string& bad : cases) {
        // Each case starts from an empty folder, since the check below expects to find exactly one
        // file.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        WriteFile(file, bad);
        CProfiles p;
        Init(p);
        // Load returns false for a missing file as well; what sets this case apart is the file
        // that was moved.
        EXPECT_FALSE(p.Load());
        EXPECT_EQ(p.GetProfileCount(), 0);

        std::vector<std::string> aside;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            aside.push_back(e.path().filename().string());
        ASSERT_EQ(aside.size(), 1u);
        // A result of 0 from rfind with start position 0 means that the name begins with this
        // prefix. What follows the prefix is left open.
        EXPECT_EQ(aside[0].rfind("Profiles.dat.corrupt-", 0), 0u) << aside[0];
        EXPECT_EQ(ReadFile(dir + "/" + aside[0]), bad);

        // The next save makes a new file and leaves the old bytes where they were put.
        p.AddProfile("New", false);
        p.SelectProfile(0);
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(ReadFile(dir + "/" + aside[0]), bad);
        CProfiles q;
        Init(q);
        ASSERT_TRUE(q.Load());
        // The new file is read by a second list, which shows that the player was saved and
        // selected despite the unreadable file before it.
        EXPECT_STREQ(q.GetCurrentName(), "New");
    }
}

TEST_F(ProfilesTest, FailedSaveKeepsTheOldFileAndSaysSo) {
    CProfiles p;
    Init(p);
    p.AddProfile("Ann", false);
    p.SelectProfile(0);
    ASSERT_TRUE(p.Save());
    const std::string before = ReadFile(file);

    // The temporary file cannot be made.
    std::filesystem::create_directory(file + ".tmp");
    // SetCoins changes only the memory; the file stays as it was until a Save succeeds.
    p.SetCoins(77);
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(ReadFile(file), before);
    std::filesystem::remove(file + ".tmp");
    // The failed save left the 77 coins in memory, so trying again once the obstacle is gone
    // writes them. The temporary name must then be free again.
    EXPECT_TRUE(p.Save());
    EXPECT_NE(ReadFile(file), before);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

TEST_F(ProfilesTest, FolderIsMadeOnDemand) {
    CProfiles p;
    Init(p);
    p.SetFolder(dir + "/sub");
    EXPECT_EQ(p.GetFilePath(), dir + "/sub/Profiles.dat");
    // The folder is there before anything has been saved to it.
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/sub"));
}

// ---- the level table --------------------------------------------------------------------------

TEST_F(ProfilesTest, LevelTableEntries) {
    CProfiles p;
    // For a Level entry, a counts the match-3 levels in order and b is its number attribute, or 0
    // when that is absent or not a number. For the other kinds a is the number itself and b stays
    // 0. Those entries are dropped when the number is missing or 0, but -3 is kept. Unknown tags
    // and anything outside Levels are ignored, and a second Levels block continues the first, so
    // its match-3 level gets a = 3.
    const char* xml =
        "<Other><Level number=\"99\" /></Other>\n"
        "<Levels>\n"
        "  <Level number=\"7\" />\n"
        "  <Level />\n"
        "  <Hog number=\"0\" />\n"
        "  <Solitaire />\n"
        "  <Solitaire number=\"4\" />\n"
        "  <Mahjong number=\"2\" />\n"
        "  <Unknown number=\"3\" />\n"
        "  <Ftd number=\"-3\" />\n"
        "</Levels>\n"
        "<Levels><Level number=\"x\" /><Hog number=\"5\" /></Levels>\n";
    ASSERT_TRUE(p.LoadLevelTableFromText(xml));
    const LevelEntry expected[] = {{LEVEL_MATCH3, 1, 7},     {LEVEL_MATCH3, 2, 0}, {LEVEL_SOLITAIRE, 4, 0},
                                   {LEVEL_MAHJONG, 2, 0},    {LEVEL_FTD, -3, 0},   {LEVEL_MATCH3, 3, 0},
                                   {LEVEL_HOG, 5, 0}};
    ASSERT_EQ(p.GetLevelCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const LevelEntry& e = p.GetLevelEntry(i + 1);
        EXPECT_EQ(e.kind, expected[i].kind) << i;
        EXPECT_EQ(e.a, expected[i].a) << i;
        EXPECT_EQ(e.b, expected[i].b) << i;
    }
    // Entries are numbered from 1. Any number outside the loaded table gives a blank entry of kind
    // 0 instead of reading past the array; 8 is the first one beyond these seven.
    for (int n : {0, -1, 8, 200, 201}) {
        EXPECT_EQ(p.GetLevelEntry(n).kind, 0) << n;
        EXPECT_EQ(p.GetLevelEntry(n).a, 0) << n;
    }

    // A second table replaces the first; broken ones leave it as it was.
    ASSERT_TRUE(p.LoadLevelTableFromText(TableXml(std::string(250, 'L')).c_str()));
    // A table of 250 entries still loads successfully, but is cut at MAX_LEVELS.
    EXPECT_EQ(p.GetLevelCount(), CProfiles::MAX_LEVELS);
    EXPECT_EQ(p.GetLevelEntry(200).a, 200);
    std::string deep = "<Levels>";
    for (int i = 0; i < 200000; ++i) deep += "<Level number='1'>";
    for (std::string bad : {std::string(), std::string("<Levels><Level number=\"1\">"), std::string("just text"),
                            std::string("<!-- only a comment -->"), deep}) {
        // The count from the previous table must survive each failure. Only the first 40
        // characters go into the message, because the deeply nested text is over three million
        // long.
        EXPECT_FALSE(p.LoadLevelTableFromText(bad.c_str())) << bad.substr(0, 40);
        EXPECT_EQ(p.GetLevelCount(), CProfiles::MAX_LEVELS) << bad.substr(0, 40);
    }
    // Nesting a real file never reaches: comments, quotes and self-closing tags do not count.
    std::string flat = "<Levels>";
    // Counting every angle bracket as nesting would find two extra openings per entry, one in the
    // comment and one in the quoted note, and would refuse this flat table.
    for (int i = 0; i < 150; ++i) flat += "<!-- <a> --><Level number='" + std::to_string(i + 1) + "' note='<b>' />";
    ASSERT_TRUE(p.LoadLevelTableFromText((flat + "</Levels>").c_str()));
    EXPECT_EQ(p.GetLevelCount(), 150);
}

TEST_F(ProfilesTest, LevelTableComesThroughTheResourceLoader) {
    CProfiles p;
    pyx->files["level\\levels.xml"] = TableXml("LSLH");
    ASSERT_TRUE(p.LoadLevelTable());
    EXPECT_EQ(p.GetLevelCount(), 4);
    pyx->files.erase("level\\levels.xml");
    // When the file can't be loaded, the four entries read before stay in use.
    EXPECT_FALSE(p.LoadLevelTable());
    EXPECT_EQ(p.GetLevelCount(), 4);
}

// The game's own table: the menu makes its offers after entries 5 and 26, and the replay of
// finished players needs more than five match-3 entries.
TEST_F(ProfilesTest, ShippedLevelTableFitsTheMenuRules) {
    pyx->fileRoot = std::string(BM_TEST_SOURCE_DIR) + "/content";
    // Removes the 60-entry table that SetUp put under the same name, so the one from the content
    // folder is read.
    pyx->files.clear();
    CProfiles p;
    ASSERT_TRUE(p.LoadLevelTable());
    ASSERT_GE(p.GetLevelCount(), 27);
    EXPECT_EQ(p.GetLevelEntry(5).kind, LEVEL_MATCH3);
    EXPECT_EQ(p.GetLevelEntry(26).kind, LEVEL_MATCH3);
    int match3 = 0, lastA = 0;
    std::set<int> kinds;
    for (int n = 1; n <= p.GetLevelCount(); ++n) {
        const LevelEntry& e = p.GetLevelEntry(n);
        kinds.insert(e.kind);
        if (e.kind == LEVEL_MATCH3) {
            ++match3;
            // Match-3 levels are numbered 1, 2, 3 and so on through the table, without gaps or
            // repeats.
            EXPECT_EQ(e.a, ++lastA);
            EXPECT_GT(e.b, 0) << "entry " << n << " names no level file";
            if (e.a <= 3) {
                EXPECT_LT(n, 6) << "match-3 levels 1 to 3 come before entry 6";
            }
        } else {
            EXPECT_GT(e.a, 0) << n;
        }
    }
    // The replay avoids the last HISTORY choices, so there must be at least one match-3 entry more
    // than that for a fresh one to be available.
    EXPECT_GT(match3, CProfiles::HISTORY);
    // The comparison is exact, so the shipped table must contain all four of these kinds and no
    // mahjong.
    EXPECT_EQ(kinds, (std::set<int>{LEVEL_MATCH3, LEVEL_SOLITAIRE, LEVEL_HOG, LEVEL_FTD}));
}

// ---- accessors --------------------------------------------------------------------------------

TEST_F(ProfilesTest, WithoutCurrentProfileQueriesDefaultAndChangesDoNothing) {
    CProfiles p;
    pyx->files["level\\levels.xml"] = TableXml("SL");
    Init(p);
    // The first round has no player selected and the index is -1. In the second the index is 0 but
    // the list is empty. Both have to behave as having no current player, so testing the index
    // against -1 alone would not be enough.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            // A deleted last record leaves the index outside the list.
            p.AddProfile("Gone", false);
            p.SelectProfile(0);
            p.DeleteProfile(0);
            EXPECT_EQ(p.GetCurrentIndex(), 0);
        }
        // None of these calls may change anything or write a file, including those that save when
        // there is a player. The check for Profiles.dat at the end of the round covers that.
        p.SetCoins(5);
        p.AddCoins(5);
        p.AddTotalCoins(5);
        p.SetTimedMode(true);
        p.SetMovesLimitMode(true);
        p.SetEnabledHints(false);
        p.SetHintStatus(1);
        p.AddExtraTime();
        p.AddExtraMoves();
        p.SetLevelRecord(1, 5, 5);
        p.AddTimeInLevel(3);
        p.AddTotalTime(3);
        p.AddComboCount(2);
        p.CountGreatTiming(false);
        p.IncOopsHintCount();
        p.SetSkipSolitairesDecision(true);
        EXPECT_FALSE(p.WasChallengeMode(true));

        // Without a player the current level counts as 1. The table here is "SL", so entry 1 is a
        // solitaire and the match-3 query gives 0.
        EXPECT_EQ(p.GetCurrentLevel(), 1);
        EXPECT_EQ(p.GetSolitaireLevel(), 1);   // level 1 is used
        EXPECT_EQ(p.GetMatch3Level(), 0);
        EXPECT_STREQ(p.GetCurrentName(), "");
        EXPECT_EQ(p.GetCoins(), 0);
        EXPECT_EQ(p.GetTotalCoins(), 0);
        EXPECT_EQ(p.GetAddedTime(), 0);
        EXPECT_EQ(p.GetAddedMoves(), 0);
        EXPECT_EQ(p.GetInitStatus(), 0);
        EXPECT_EQ(p.ClearInitStatus(), 0);
        EXPECT_EQ(p.GetOopsHintCount(), 0);
        EXPECT_DOUBLE_EQ(p.GetTimeInLevel(), 0.0);
        EXPECT_FALSE(p.IsCompleted());
        EXPECT_FALSE(p.IsOutroShown());
        EXPECT_FALSE(p.WasChallengeMode(false));
        EXPECT_FALSE(p.IsTimedMode());
        EXPECT_FALSE(p.IsMovesLimitMode());
        EXPECT_FALSE(p.AreHintsOff());
        EXPECT_FALSE(p.GetHintStatus(1));
        EXPECT_FALSE(p.CountSkippedSolitaire(true));
        EXPECT_TRUE(p.AreSolitairesEnabled());
        // The odd starting values show that the outputs are left untouched when there is no
        // player. With a player who merely has no record, they are set to 0.
        int t = -7, m = -7;
        EXPECT_FALSE(p.GetLevelRecord(1, &t, &m));
        EXPECT_EQ(t, -7);
        EXPECT_EQ(m, -7);
        EXPECT_EQ(p.GetCurrentProfile(), nullptr);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST_F(ProfilesTest, CoinsRecordsAndCounters) {
    CProfiles p;
    Init(p);
    p.SelectProfile(p.AddProfile("Ann", false));

    // Adding coins stops at 9999, while SetCoins stores what it is given, even a negative amount.
    p.AddCoins(20000);
    EXPECT_EQ(p.GetCoins(), 9999);
    p.SetCoins(-5);
    EXPECT_EQ(p.GetCoins(), -5);
    p.SetCoins(INT32_MIN + 1);
    p.AddCoins(INT32_MIN);
    EXPECT_EQ(p.GetCoins(), INT32_MIN);   // saturates instead of wrapping
    // The running total has no limit of 9999; it only stops at the largest int32 value.
    p.AddTotalCoins(INT32_MAX);
    p.AddTotalCoins(10);
    EXPECT_EQ(p.GetTotalCoins(), INT32_MAX);

    p.SetLevelRecord(4, 90, 30);
    int t = 0, m = 0;
    EXPECT_TRUE(p.GetLevelRecord(4, &t, &m));
    EXPECT_EQ(t, 90);
    EXPECT_EQ(m, 30);
    // Time and moves are kept as separate bests. After 90 and 30, a game of 100 and 25 leaves the
    // time at 90 and lowers the moves to 25, so the record may combine two different games.
    p.SetLevelRecord(4, 100, 25);
    EXPECT_TRUE(p.GetLevelRecord(4, &t, &m));
    EXPECT_EQ(t, 90);
    EXPECT_EQ(m, 25);
    EXPECT_FALSE(p.GetLevelRecord(5, &t, &m));
    EXPECT_EQ(t, 0);
    for (int n : {0, -1, 151, INT32_MAX}) {
        p.SetLevelRecord(n, 1, 1);   // ignored, not written out of bounds
        EXPECT_FALSE(p.GetLevelRecord(n, &t, &m)) << n;
    }
    // Level 150 is the last that can hold a record in memory, although only the first 100 are
    // written to the file.
    p.SetLevelRecord(150, 7, 8);
    EXPECT_TRUE(p.GetLevelRecord(150, &t, &m));

    // There are ten flags, numbered 0 to 9; other numbers are ignored when set and read as false.
    for (int n : {-1, 10, 1000}) {
        p.SetHintStatus(n);
        EXPECT_FALSE(p.GetHintStatus(n)) << n;
    }
    p.SetHintStatus(9);
    EXPECT_TRUE(p.GetHintStatus(9));
    EXPECT_FALSE(p.GetHintStatus(8));

    // The question comes on the third skip in a row. The counter goes 1, 2, 3, the fourth skip
    // doesn't ask again, the solitaire that was not skipped resets it, and the last skip leaves it
    // at 1.
    const bool skips[] = {true, true, true, true, false, true};
    const bool asks[] = {false, false, true, false, false, false};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.CountSkippedSolitaire(skips[i]), asks[i]) << i;
    EXPECT_EQ(p.GetCurrentProfile()->SkipSolitairesCount, 1);
    p.SetSkipSolitairesDecision(true);
    EXPECT_FALSE(p.AreSolitairesEnabled());
    // Once the player has decided to keep solitaires, the counter sits so far below three that the
    // next skips don't bring the question back.
    p.SetSkipSolitairesDecision(false);
    EXPECT_TRUE(p.AreSolitairesEnabled());
    EXPECT_FALSE(p.CountSkippedSolitaire(true));
    EXPECT_EQ(p.GetCurrentProfile()->SkipSolitairesCount, -9999);

    p.AddTotalTime(1.5);
    // A NaN or an infinity added once would spoil the total for good, so such times are ignored
    // and the sum stays at 1.5.
    p.AddTotalTime(std::numeric_limits<double>::quiet_NaN());
    p.AddTotalTime(std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(p.GetCurrentProfile()->TotalTime, 1.5);
    p.AddTimeInLevel(2.0);
    p.AddTimeInLevel(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(p.GetTimeInLevel(), 2.0);
    p.ResetTimeInLevel();
    EXPECT_DOUBLE_EQ(p.GetTimeInLevel(), 0.0);

    // Each call returns the mode stored by the call before and stores its own argument. The true
    // passed in the second call therefore shows only in the third.
    EXPECT_FALSE(p.WasChallengeMode(false));
    EXPECT_FALSE(p.WasChallengeMode(true));
    EXPECT_TRUE(p.WasChallengeMode(false));
    EXPECT_FALSE(p.AreHintsOff());
    // Finishing the game turns the hints off by itself; EnabledHints is not changed here.
    p.GetCurrentProfile()->Completed = 1;
    EXPECT_TRUE(p.AreHintsOff());
}

// The test makes no call to Save, so each change has to write the file on its own.
TEST_F(ProfilesTest, ChangesThatSave) {
    CProfiles p;
    Init(p);
    p.SelectProfile(p.AddProfile("Ann", false));
    struct Change {
        const char* what;
        void (*apply)(CProfiles&);
        const char* inFile;
    } changes[] = {
        {"timed", [](CProfiles& q) { q.SetTimedMode(true); }, "TimedMode=\"1\""},
        {"moves", [](CProfiles& q) { q.SetMovesLimitMode(true); }, "MovesLimitMode=\"1\""},
        {"hints", [](CProfiles& q) { q.SetEnabledHints(false); }, "EnabledHints=\"0\""},
        {"extra time", [](CProfiles& q) { q.AddExtraTime(); }, "AddedTime=\"40\""},
        {"extra moves", [](CProfiles& q) { q.AddExtraMoves(); }, "AddedMoves=\"5\""},
        {"init", [](CProfiles& q) { EXPECT_EQ(q.ClearInitStatus(), 0); }, "InitStatus=\"0\""},
        {"advance", [](CProfiles& q) { q.AdvanceLevel(); }, "level=\"2\""},
    };
    for (const Change& c : changes) {
        // The changes pile up on one player, so the file is searched right after each of them.
        // Advancing would later halve the 40 and the 5.
        c.apply(p);
        EXPECT_NE(ReadFile(file).find(c.inFile), std::string::npos) << c.what;
    }
}

TEST_F(ProfilesTest, NamesAddDeleteSelect) {
    CProfiles p;
    Init(p);
    // The default name takes the lowest free number.
    EXPECT_EQ(p.MakeDefaultName(), "Spieler1");
    EXPECT_EQ(p.AddProfile("Spieler1", false), 0);
    EXPECT_EQ(p.AddProfile("Spieler2", true), 1);
    EXPECT_EQ(p.MakeDefaultName(), "Spieler3");
    // A name already taken gives -1 and adds nothing, while success returns the index of the new
    // profile.
    EXPECT_EQ(p.AddProfile("Spieler2", false), -1);
    EXPECT_EQ(p.AddProfile("spieler2", false), 2);   // names differ by case
    EXPECT_TRUE(p.HasProfile("Spieler2"));
    EXPECT_FALSE(p.HasProfile("SPIELER1"));
    EXPECT_FALSE(p.HasProfile(nullptr));
    EXPECT_EQ(p.GetCurrentIndex(), -1);   // adding does not select
    EXPECT_TRUE(p.GetProfile(1)->TimedMode);

    EXPECT_TRUE(p.SelectProfile(2));
    EXPECT_FALSE(p.SelectProfile(3));
    EXPECT_FALSE(p.SelectProfile(-1));
    EXPECT_EQ(p.GetCurrentIndex(), 2);
    EXPECT_TRUE(p.DeleteProfile(0));      // before the current one: same player stays current
    // The current index was 2 and has moved down to 1 with the player it belongs to.
    EXPECT_STREQ(p.GetCurrentName(), "spieler2");
    EXPECT_FALSE(p.DeleteProfile(5));
    EXPECT_FALSE(p.DeleteProfile(-1));
    EXPECT_EQ(p.GetProfileCount(), 2);
    EXPECT_TRUE(p.SelectProfile(0));
    EXPECT_TRUE(p.DeleteProfile(0));      // the current one: the next takes its place
    EXPECT_STREQ(p.GetCurrentName(), "spieler2");

    // Control characters never reach a name.
    EXPECT_EQ(p.AddProfile("\tBo\x01" "b\x7f", false), 1);
    // The tab, the byte 01 and the byte 7F are dropped. The literal is split in two because
    // "\x01b" would be read as one longer escape.
    EXPECT_EQ(p.GetProfile(1)->name, "Bob");
    // The name is cleaned before it is compared, so this counts as a second "Bob" and is refused.
    EXPECT_EQ(p.AddProfile("Bob\n", false), -1);

    CProfiles full;
    for (int n = 1; n <= 100; ++n) full.AddProfile(("Spieler" + std::to_string(n)).c_str(), false);
    // With all hundred numbers taken, the search ends and returns the first name although it is in
    // use, so AddProfile would refuse it.
    EXPECT_EQ(full.MakeDefaultName(), "Spieler1");
    // Index 49 holds Spieler50, which becomes the only free number.
    full.DeleteProfile(49);
    EXPECT_EQ(full.MakeDefaultName(), "Spieler50");
}

// ---- the next level ---------------------------------------------------------------------------

class AdvanceTest : public ProfilesTest {
protected:
    CProfiles p;
    // Points to the record inside p and isn't owned by the test. It is set by Make, so it is null
    // until that has been called.
    CProfile* ann = nullptr;

    // The table must be put in place before Init, which loads it. The fixed seed makes the random
    // choices the same in each run.
    void Make(const std::string& kinds) {
        pyx->files["level\\levels.xml"] = TableXml(kinds);
        Init(p);
        p.SelectProfile(p.AddProfile("Ann", false));
        ann = p.GetCurrentProfile();
        pyx->seed = 12345;
    }
};

TEST_F(AdvanceTest, StepsThroughTheTableAndHalvesBoughtExtras) {
    Make("LLSLHLFL");
    // An odd and a negative amount show the rounding: halving goes towards zero, so 41 becomes 20
    // and -5 becomes -2, where a shift to the right would give -3.
    ann->AddedTime = 41;
    ann->AddedMoves = -5;
    p.AdvanceLevel();
    EXPECT_EQ(ann->level, 2);
    EXPECT_EQ(ann->AddedTime, 20);
    EXPECT_EQ(ann->AddedMoves, -2);
    p.AdvanceLevel();
    EXPECT_EQ(p.GetSolitaireLevel(), 3);
    EXPECT_EQ(p.GetMatch3Level(), 0);
    p.AdvanceLevel();
    int number = -1;
    // Entry 4 is the third match-3 level of "LLSLHLFL", after entries 1 and 2. The return value is
    // that position, 3, and the output is the level's own number attribute, 4.
    EXPECT_EQ(p.GetMatch3Level(&number), 3);
    EXPECT_EQ(number, 4);
    p.AdvanceLevel();
    EXPECT_EQ(p.GetHogLevel(), 5);
    p.AdvanceLevel();
    p.AdvanceLevel();
    EXPECT_EQ(p.GetFtdLevel(), 7);
    const int* h = p.GetHistory();
    // The newest choice comes first. Six advances were made, so level 2, the oldest, has already
    // dropped out of the five places.
    EXPECT_EQ(std::vector<int>(h, h + 5), (std::vector<int>{7, 6, 5, 4, 3}));
    EXPECT_FALSE(p.IsCompleted());
    // No coin flag is given yet, because the player is still below level 10.
    EXPECT_EQ(std::count(ann->RandomCoinStatus, ann->RandomCoinStatus + 10, 1), 0);
}

// The last entry of the table is played like any other: only advancing past it completes.
TEST_F(AdvanceTest, TheLastEntryIsPlayedBeforeTheTableCompletes) {
    Make("LLLLLLLF");
    ann->level = 7;
    p.AdvanceLevel();
    EXPECT_EQ(ann->level, 8);
    EXPECT_EQ(p.GetFtdLevel(), 8) << "the last entry, a find-the-difference scene, comes next";
    EXPECT_FALSE(p.IsCompleted());
    p.AdvanceLevel();
    EXPECT_TRUE(p.IsCompleted());
    EXPECT_EQ(p.GetLevelEntry(ann->level).kind, LEVEL_MATCH3) << "then the replay of match-3 levels";
}

TEST_F(AdvanceTest, LastEntryCompletesAndFinishedPlayersReplayFreshMatch3Levels) {
    const std::string kinds = "LSLLHLLFLLSL";
    Make(kinds);
    // Starting on the last entry makes the very first advance complete the table, so all 300
    // choices come from the replay.
    ann->level = (int)kinds.size();
    std::vector<int> chosen;
    for (int i = 0; i < 300; ++i) {
        p.AdvanceLevel();
        EXPECT_TRUE(p.IsCompleted());
        chosen.push_back(ann->level);
    }
    std::set<int> seen;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const int n = chosen[i];
        seen.insert(n);
        ASSERT_EQ(kinds[n - 1], 'L') << "choice " << i << " is entry " << n;
        // This table has eight match-3 entries. With the last five barred, three remain to choose
        // from each time.
        for (size_t back = 1; back <= 5 && back <= i; ++back)
            ASSERT_NE(chosen[i - back], n) << "entry " << n << " repeated after " << back;
    }
    // Avoiding repeats alone could still leave some levels out, so the set of chosen entries must
    // match the full count.
    EXPECT_EQ(seen.size(), (size_t)std::count(kinds.begin(), kinds.end(), 'L'));   // all get their turn
}

TEST_F(AdvanceTest, CoinFlagEveryFifthLevelFromTen) {
    Make(std::string(80, 'L'));
    std::vector<int> flagsAt;
    for (int level = 1; level < 75; ++level) {
        // Counting the set flags before and after shows when one was given, without depending on
        // which slot the random draw picked.
        const int before = (int)std::count(ann->RandomCoinStatus, ann->RandomCoinStatus + 10, 1);
        p.AdvanceLevel();
        const int after = (int)std::count(ann->RandomCoinStatus, ann->RandomCoinStatus + 10, 1);
        ASSERT_GE(after, before);
        if (after > before) {
            EXPECT_EQ(after, before + 1);
            flagsAt.push_back(ann->level);
        }
    }
    // Ten flags go out between level 10 and level 55, which fills the array. Levels 60, 65, 70 and
    // 75 then pass without a new one.
    EXPECT_EQ(flagsAt, (std::vector<int>{10, 15, 20, 25, 30, 35, 40, 45, 50, 55}));
}

TEST_F(AdvanceTest, SmallTablesStillFinish) {
    struct Case {
        const char* kinds;
        int match3;
    } cases[] = {{"L", 1}, {"LL", 2}, {"SLHLF", 2}, {"LLLLL", 5}, {"SHF", 0}};
    for (const Case& c : cases) {
        CProfiles q;
        q.SetFolder(dir);
        ASSERT_TRUE(q.LoadLevelTableFromText(TableXml(c.kinds).c_str()));
        q.SelectProfile(q.AddProfile("Ann", false));
        // Set by hand so that each of the 40 advances is a replay choice, even in tables this
        // short.
        q.GetCurrentProfile()->Completed = 1;
        std::vector<int> chosen;
        for (int i = 0; i < 40; ++i) {
            q.AdvanceLevel();
            chosen.push_back(q.GetCurrentLevel());
        }
        for (size_t i = 0; i < chosen.size(); ++i) {
            const int n = chosen[i];
            ASSERT_GE(n, 1);
            ASSERT_LE(n, (int)strlen(c.kinds));
            // Without any match-3 entry the advance must still return and stay inside the table;
            // nothing more is asked of it. For the others the barred stretch shrinks with the
            // table: "LL" has to alternate, and "L" may repeat its only level.
            if (c.match3 == 0) continue;
            ASSERT_EQ(c.kinds[n - 1], 'L') << c.kinds;
            // Too few entries for the history: the least recently chosen comes back first.
            for (size_t back = 1; back < (size_t)c.match3 && back <= i; ++back)
                ASSERT_NE(chosen[i - back], n) << c.kinds << " choice " << i;
        }
    }
}

// A generator that never gives an acceptable draw must not keep the player waiting.
class StuckPyx : public FakePyx {
public:
    // Returns the lowest allowed number each time, so drawing again until something fits would not
    // end.
    int Random_Int(int min, int max) override { return min; }
};

TEST_F(AdvanceTest, UnluckyGeneratorStillFinishes) {
    Make("SLLLLLLLHLLLLLLLLLLL");
    StuckPyx stuck;
    // The pointer has to be put back at the end, because stuck is a local object and the fixture
    // goes on using its own platform afterwards.
    PYX* previous = g_pPyx;
    g_pPyx = &stuck;
    ann->Completed = 1;
    p.AdvanceLevel();                  // every draw is entry 1, a solitaire
    EXPECT_EQ(p.GetLevelEntry(ann->level).kind, LEVEL_MATCH3);
    ann->Completed = 0;
    ann->level = 9;
    // All flags except 7 are set, and going from level 9 to 10 earns one. Since the draw keeps
    // landing on a used slot, the free one has to be found in another way.
    for (int i = 0; i < 10; ++i) ann->RandomCoinStatus[i] = i != 7;
    p.AdvanceLevel();                  // every draw is flag 0, already set
    EXPECT_EQ(ann->level, 10);
    EXPECT_EQ(ann->RandomCoinStatus[7], 1);
    g_pPyx = previous;
}

TEST_F(AdvanceTest, EmptyTableChangesNothing) {
    Make("L");
    // An empty Levels element is a valid table that replaces the old one, unlike the broken texts,
    // which are refused.
    ASSERT_TRUE(p.LoadLevelTableFromText("<Levels />"));
    ASSERT_EQ(p.GetLevelCount(), 0);
    ann->AddedTime = 40;
    p.AdvanceLevel();
    EXPECT_EQ(ann->level, 1);
    // With no entries the advance stops before the bought extras are halved.
    EXPECT_EQ(ann->AddedTime, 40);
    EXPECT_FALSE(p.IsCompleted());
    // A history place that has not been used holds -1.
    EXPECT_EQ(p.GetHistory()[0], -1);
}

TEST_F(AdvanceTest, WithoutProfileOnlyTheHistoryMoves) {
    pyx->files["level\\levels.xml"] = TableXml("LLL");
    Init(p);
    p.AdvanceLevel();
    p.AdvanceLevel();
    // Without a player the current level is taken as 1 on both calls, so each of them chooses
    // entry 2 and the history records it twice.
    EXPECT_EQ(p.GetHistory()[0], 2);
    EXPECT_EQ(p.GetHistory()[1], 2);
    EXPECT_EQ(p.GetHistory()[2], -1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
