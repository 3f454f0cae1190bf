// Hostile Profiles.dat files: whatever one record holds, every other record is kept, nothing is
// read out of bounds, and what loads is written back so that it loads the same again.
#include "app/CProfiles.h"
#include "tests/app/profiles_support.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace profiles_test;

namespace {

// Builds 10240 bytes by a fixed rule, so the expected name can be made again wherever it is
// needed. Positions divisible by 97 hold the single byte E4 and the rest hold letters: byte 0 is
// E4, byte 1 is 'B', byte 97 is E4 again.
std::string LongName() {
    std::string s;
    for (int i = 0; i < 10240; ++i) s += (i % 97) ? (char)('A' + i % 26) : '\xE4';
    return s;
}

struct HostileCase {
    const char* fixture;
    std::vector<std::string> names;   // in list order; the last is always the intact "Zoe"
    int active;
    // Runs twice, on the list as first loaded and on the list read back after a save, so it must
    // hold for both.
    std::function<void(const CProfiles&)> check;
};

// Returns the first record with exactly this name. On a miss the test is marked failed but goes
// on, and the static blank record keeps the returned reference valid for the comparisons that
// follow.
const CProfile& ByName(const CProfiles& p, const std::string& name) {
    for (int i = 0; i < p.GetProfileCount(); ++i)
        if (p.GetProfile(i)->name == name) return *p.GetProfile(i);
    ADD_FAILURE() << "no profile " << name;
    static CProfile none("", false);
    return none;
}

// The table is built on the first call, so the suite's instantiation, its name generator and the
// test bodies can all use it without depending on the order in which globals are initialized.
const std::vector<HostileCase>& Cases() {
    static const std::vector<HostileCase> cases = {
        {"duplicate_names.dat",
         {"Ann", "Bob", "Ann (2)", "Ann (2) (2)", "Zoe"},
         2,
         [](const CProfiles& p) {
             // The differing levels show that each renamed record kept its own values and was not
             // merged with its namesake.
             EXPECT_EQ(ByName(p, "Ann").level, 3);
             EXPECT_EQ(ByName(p, "Ann (2)").level, 7);
             EXPECT_EQ(ByName(p, "Ann (2)").CoinsCount, 12);
             EXPECT_EQ(ByName(p, "Ann (2) (2)").level, 8);
         }},
        {"no_active.dat", {"Ann", "Zoe"}, 0, [](const CProfiles& p) { EXPECT_EQ(ByName(p, "Ann").level, 3); }},
        {"levels_out_of_range.dat",
         {"Zero", "Minus", "Far", "Word", "Twelve", "Zoe"},
         0,
         [](const CProfiles& p) {
             // A loaded level has to lie between 1 and the length of the table, which the test
             // sets to 60 entries. The upper limit is asked from the list, so the check follows
             // the table if that length changes.
             EXPECT_EQ(ByName(p, "Zero").level, 1);
             EXPECT_EQ(ByName(p, "Minus").level, 1);
             EXPECT_EQ(ByName(p, "Far").level, p.GetLevelCount());
             EXPECT_EQ(ByName(p, "Word").level, 1);
             EXPECT_EQ(ByName(p, "Twelve").level, 12);
         }},
        {"long_name.dat",
         {LongName(), "Zoe"},
         0,
         [](const CProfiles& p) { EXPECT_EQ(ByName(p, LongName()).level, 9); }},
        {"markup_name.dat",
         {"&<b>\"Tom's\" & co", "say \"hi\"", "a>b", "Zoe"},
         0,
         [](const CProfiles& p) { EXPECT_EQ(ByName(p, "say \"hi\"").level, 3); }},
        {"control_bytes.dat",
         {"ABCDE", "", "Zoe", "Zoe (2)"},
         0,
         [](const CProfiles& p) {
             EXPECT_EQ(ByName(p, "ABCDE").level, 2);
             // An empty name is a key like any other: the record stays in the list and can be
             // looked up.
             EXPECT_EQ(ByName(p, "").level, 3);
             EXPECT_EQ(ByName(p, "Zoe (2)").level, 6);
         }},
        {"overflow.dat",
         {"Big", "Zoe"},
         0,
         [](const CProfiles& p) {
             const CProfile& b = ByName(p, "Big");
             // The same 30 that a record without a CoinsCount attribute gets, whereas other
             // counters here fall back to 0.
             EXPECT_EQ(b.CoinsCount, 30);
             EXPECT_EQ(b.TotalCoinsCount, INT32_MAX);
             EXPECT_EQ(b.Status, INT32_MIN);
             EXPECT_EQ(b.ComboCount, 0);
             EXPECT_EQ(b.HogCompleted, 0);
             EXPECT_EQ(b.level, 1);
             EXPECT_EQ(b.buildings[0], 0);
             EXPECT_EQ(b.buildings[1], 0);
             EXPECT_EQ(b.buildings[2], INT32_MIN);
             EXPECT_EQ(b.bestMoves[0], 0);
             EXPECT_EQ(b.bestMoves[2], 0);
             EXPECT_EQ(b.bestTime[2], 12);
             EXPECT_EQ(b.hintstatus[0], 0);
             EXPECT_EQ(b.achievement[1], 0);
         }},
        {"nan_times.dat",
         {"T1", "T2", "T3", "T4", "Zoe"},
         0,
         [](const CProfiles& p) {
             // Comparing with 0.0 also rules out a stored NaN, since NaN equals nothing.
             for (const char* n : {"T1", "T2", "T4"}) {
                 EXPECT_EQ(ByName(p, n).TotalTime, 0.0) << n;
                 EXPECT_EQ(ByName(p, n).TimeInLevel, 0.0) << n;
             }
             EXPECT_EQ(ByName(p, "T3").TotalTime, 12.5);
             EXPECT_EQ(ByName(p, "T3").TimeInLevel, 3.25);
         }},
        {"cp1252_name.dat",
         {"Jos\xE9", "M\xFCller \x80", "\xC3\xA9", "Zoe"},
         0,
         [](const CProfiles& p) {
             EXPECT_EQ(ByName(p, "Jos\xE9").level, 6);
             EXPECT_EQ(ByName(p, "Jos\xE9").CoinsCount, 8);
             EXPECT_EQ(ByName(p, "M\xFCller \x80").level, 7);
             EXPECT_EQ(ByName(p, "\xC3\xA9").level, 8);
         }},
    };
    return cases;
}

std::vector<std::string> Names(const CProfiles& p) {
    std::vector<std::string> names;
    for (int i = 0; i < p.GetProfileCount(); ++i) names.push_back(p.GetProfile(i)->name);
    return names;
}

// The parameter is an index into Cases(), not the case itself, so the test and the name generator
// look up the same row.
class HostileProfiles : public ::testing::TestWithParam<size_t> {
protected:
    ScopedFakePyx pyx;
};

TEST_P(HostileProfiles, KeepsEveryOtherProfileAndRoundTrips) {
    const HostileCase& c = Cases()[GetParam()];
    SCOPED_TRACE(c.fixture);
    const std::string dir = TestTempDir(std::string("hostile_") + std::to_string(GetParam()));
    const std::string original = ReadFile(FixturePath(c.fixture));
    // ReadFile gives an empty string when a file can't be opened, so this catches a missing
    // fixture before it is taken for a hostile one.
    ASSERT_FALSE(original.empty());
    WriteFile(dir + "/Profiles.dat", original);
    pyx->files["level\\levels.xml"] = TableXml(std::string(60, 'L'));

    CProfiles p;
    p.SetFolder(dir);
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(Names(p), c.names);
    EXPECT_EQ(p.GetCurrentIndex(), c.active);
    // The sentinel after the hostile records is whole.
    const CProfile& zoe = ByName(p, "Zoe");
    EXPECT_EQ(zoe.level, 4);
    EXPECT_EQ(zoe.CoinsCount, 77);
    EXPECT_EQ(zoe.bestMoves[1], 31);
    EXPECT_EQ(zoe.bestTime[1], 95);
    c.check(p);

    // Saved and loaded again, the same players with the same values.
    ASSERT_TRUE(p.Save());
    const std::string saved = ReadFile(dir + "/Profiles.dat");
    CProfiles q;
    q.SetFolder(dir);
    ASSERT_TRUE(q.Load());
    EXPECT_EQ(Names(q), c.names);
    EXPECT_EQ(q.GetCurrentIndex(), c.active);
    c.check(q);
    // Writing what was read back must give the same bytes as the saved file, so one load and save
    // is enough to reach a stable form.
    EXPECT_EQ(q.WriteProfiles(), saved);

    // Nothing was taken for unreadable and moved aside.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    // Only Profiles.dat may remain. A copy moved aside or a leftover temporary file would make it
    // two.
    EXPECT_EQ(files, 1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HostileProfiles, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // extension is cut off: "no_active.dat" becomes "no_active".
                             std::string n = Cases()[info.param].fixture;
                             return n.substr(0, n.find('.'));
                         });

TEST(HostileProfilesTable, CoversEveryFixture) {
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(FixturePath(""))) {
        (void)e;
        ++files;
    }
    // A fixture added to the folder without a row in Cases() fails here, as does a row whose
    // fixture was removed.
    EXPECT_EQ(files, Cases().size());
}

}  // namespace
