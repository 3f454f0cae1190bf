// A process killed while it saves Settings.dat leaves the file whole and no pile of temporaries
// beside it: only the one fixed temporary can be left, and the next save takes it over.
#include "app/CSettings.h"
#include "engine/IniFile.h"
#include "framework/Globals.h"
#include "tests/app/kill_support.h"
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

namespace {

std::set<std::string> FilesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST(SettingsCrash, KilledSavesLeaveOneWholeFileAndNoStrays) {
    ScopedFakePyx pyx;
    const std::string dir = TestTempDir("settings_crash");
    const std::string file = dir + "/Settings.dat";
    std::mt19937 rng(20261222);
    const int rounds = 60;
    for (int round = 1; round <= rounds; ++round) {
        // Saves as fast as it can until it is killed.
        ASSERT_NO_FATAL_FAILURE(KillMidWork(rng, 2000, [&] {
            CSettings* settings = new CSettings;
            settings->SetFolder(dir);
            settings->LoadAndApply();
            return [settings](int i) {
                settings->SoundVol = i % 100;
                settings->Save();
            };
        }));

        // Whole after every kill; at most the fixed temporary beside it.
        IniFile ini;
        ASSERT_TRUE(ini.Load(file)) << "round " << round;
        EXPECT_EQ(ini.GetInt("Graphics", "CustomCursor", -1), 1) << "round " << round;
        std::set<std::string> names = FilesIn(dir);
        names.erase("Settings.dat.tmp");
        ASSERT_EQ(names, std::set<std::string>{"Settings.dat"}) << "round " << round;
    }

    // The next start's save takes the temporary over.
    CSettings settings;
    settings.SetFolder(dir);
    settings.LoadAndApply();
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(FilesIn(dir), std::set<std::string>{"Settings.dat"});
}

// A save that cannot be written leaves the old file as it was and no temporary.
TEST(SettingsCrash, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    const std::string dir = TestTempDir("settings_fail");
    const std::string file = dir + "/Settings.dat";
    ASSERT_TRUE(WriteFileReplacing(file, "[Audio]\nSoundVol=5\n"));
    // A folder where the file should go: the rename over it fails.
    const std::string blocked = dir + "/blocked";
    std::filesystem::create_directory(blocked);
    std::filesystem::create_directory(blocked + "/inner");
    int err = 0;
    EXPECT_FALSE(WriteFileReplacing(blocked, "x", &err));
    EXPECT_NE(err, 0);
    EXPECT_FALSE(std::filesystem::exists(blocked + ".tmp"));
    // A link planted at the temporary's name is not followed.
    std::filesystem::create_symlink(file, file + ".tmp");
    EXPECT_FALSE(WriteFileReplacing(file, "[Audio]\nSoundVol=7\n"));
    IniFile ini;
    ASSERT_TRUE(ini.Load(file));
    EXPECT_EQ(ini.GetInt("Audio", "SoundVol", -1), 5);
}

}  // namespace
