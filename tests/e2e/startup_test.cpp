// The real game binary: it runs on the offscreen driver until asked to close, and a start that
// cannot get a display ends with a failure status.
#include "tests/support/FakePyx.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts the game with the video driver given. Its sound goes to `audioFile` through SDL's disk
// driver when one is given, else to the dummy driver.
pid_t StartGame(const char* videoDriver, const std::string& home, const std::string& audioFile = "") {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", videoDriver, 1);
        setenv("SDL_AUDIODRIVER", audioFile.empty() ? "dummy" : "disk", 1);
        if (!audioFile.empty()) setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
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

long FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

enum class Start { PLAYING, ENDED, TIMED_OUT };

// Waits up to `seconds` for the game to be up: its sound device, opened as the last step of the
// start before the main loop, writes the sound it mixes into the audio file, which then keeps
// growing. ENDED (with its wait status in *status) when the game ended first.
Start WaitUntilPlaying(pid_t pid, const std::string& audioFile, int seconds, int* status) {
    long first = -1;
    for (int i = 0; i < seconds * 20; ++i) {
        if (waitpid(pid, status, WNOHANG) == pid) return Start::ENDED;
        const long size = FileSize(audioFile);
        if (size > 0 && first < 0) first = size;
        if (first > 0 && size > first) return Start::PLAYING;
        usleep(50000);
    }
    return Start::TIMED_OUT;
}

TEST(GameBinary, ClosesCleanlyOnRequest) {
    std::string home = TestTempDir("close");
    const std::string audio = home + "/sound.raw";
    unlink(audio.c_str());
    pid_t pid = StartGame("offscreen", home, audio);
    ASSERT_GT(pid, 0);
    int status = 0;
    const Start up = WaitUntilPlaying(pid, audio, 60, &status);
    if (up == Start::TIMED_OUT) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_EQ(up, Start::PLAYING) << (up == Start::ENDED ? "the game ended on its own, status " + std::to_string(status)
                                                         : std::string("the game did not come up within a minute"));
    kill(pid, SIGTERM);   // the desktop's request to close: SDL turns it into a quit event
    status = WaitFor(pid, 20);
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
