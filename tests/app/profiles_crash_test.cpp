// A process killed while it saves never leaves a torn Profiles.dat: the file always parses and
// holds one whole version, the old one or a newer one.
#include "app/CProfiles.h"
#include "tests/app/kill_support.h"
#include "tests/app/profiles_support.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

using namespace profiles_test;

namespace {

const int kPlayers = 3;

// Every value of every player follows from one version number, so a file mixing two versions
// (or cut short) is told apart from a whole one.
void Fill(CProfiles& p, int version) {
    for (int i = 0; i < kPlayers; ++i) {
        CProfile* r = p.GetProfile(i);
        r->CoinsCount = version;
        r->TotalCoinsCount = version + i;
        r->level = 1 + version % 50;
        r->TotalTime = version * 0.5;
        for (int n = 0; n < CProfile::STORED_RECORDS; ++n) {
            r->bestMoves[n] = version + n;
            r->bestTime[n] = version * 2 + n;
        }
    }
}

// The version the file holds, or -1 when it is not one whole version.
int VersionOf(const std::string& text) {
    CProfiles p;
    if (!p.ReadProfiles(text.data(), text.size()) || p.GetProfileCount() != kPlayers) return -1;
    const int version = p.GetProfile(0)->CoinsCount;
    CProfiles expected;
    for (int i = 0; i < kPlayers; ++i) expected.AddProfile(p.GetProfile(i)->name.c_str(), false);
    expected.SelectProfile(0);
    Fill(expected, version);
    return p.WriteProfiles() == expected.WriteProfiles() ? version : -1;
}

CProfiles* MakePlayers(const std::string& dir) {
    CProfiles* p = new CProfiles;
    p->SetFolder(dir);
    p->LoadLevelTableFromText(TableXml(std::string(50, 'L')).c_str());
    for (int i = 0; i < kPlayers; ++i)
        p->AddProfile((std::string(2000, (char)('a' + i)) + std::to_string(i)).c_str(), false);
    p->SelectProfile(0);
    return p;
}

TEST(ProfilesCrash, KilledWhileSavingLeavesAWholeFile) {
    const std::string dir = TestTempDir("crash");
    const std::string file = dir + "/Profiles.dat";
    {
        CProfiles* p = MakePlayers(dir);
        Fill(*p, 0);
        ASSERT_TRUE(p->Save());
        delete p;
    }
    ASSERT_EQ(VersionOf(ReadFile(file)), 0);

    std::mt19937 rng(20240607);
    int last = 0;
    const int rounds = 60;
    for (int round = 1; round <= rounds; ++round) {
        const int base = round * 1000000;
        // Saves newer versions as fast as it can, killed somewhere in the middle of a later save.
        ASSERT_NO_FATAL_FAILURE(KillMidWork(rng, 3000, [&] {
            CProfiles* p = MakePlayers(dir);
            return [p, base](int i) {
                Fill(*p, base + i);
                p->Save();
            };
        }));

        const int version = VersionOf(ReadFile(file));
        ASSERT_NE(version, -1) << "round " << round << ": torn or unreadable file";
        // A version this round saved whole (the first one at least), never an older one.
        ASSERT_GE(version, base) << "round " << round;
        ASSERT_GT(version, last) << "round " << round;
        last = version;

        // The next start reads it as any other file.
        CProfiles reader;
        reader.SetFolder(dir);
        reader.LoadLevelTableFromText(TableXml(std::string(50, 'L')).c_str());
        ASSERT_TRUE(reader.Load());
        ASSERT_EQ(reader.GetProfileCount(), kPlayers);
    }
}

}  // namespace
