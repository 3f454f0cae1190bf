// The real game binary: it runs on the offscreen driver until asked to close, and a start that
// cannot get a display ends with a failure status.
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t StartGame(const char* videoDriver, const std::string& home) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", videoDriver, 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        std::string exe = std::string(BM_GAME_DIR) + "/brightmoor";
        execl(exe.c_str(), exe.c_str(), (char*)nullptr);
        _exit(127);
    }
    return pid;
}

// Waits up to `seconds` for the child; returns its wait status, or -1 on time-out.
int WaitFor(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(50000);
    }
    return -1;
}

TEST(GameBinary, ClosesCleanlyOnRequest) {
    std::string home = TestTempDir("close");
    pid_t pid = StartGame("offscreen", home);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitFor(pid, 2), -1) << "the game ended on its own";
    kill(pid, SIGTERM);   // the desktop's request to close: SDL turns it into a quit event
    int status = WaitFor(pid, 20);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the game did not close";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(GameBinary, FailedStartExitsNonZero) {
    std::string home = TestTempDir("fail");
    pid_t pid = StartGame("no-such-driver", home);
    ASSERT_GT(pid, 0);
    int status = WaitFor(pid, 20);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the game hung instead of failing";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
}

}  // namespace
