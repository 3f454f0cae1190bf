// The quit watch: a SIGTERM that the main loop does not answer in time (a frame stuck in a long
// load) ends the process; one that is answered (the watch stopped) leaves it running. Each case
// runs in a child process, the handler standing in for SDL's records that it was still called.
#include "engine/platform/QuitWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

volatile sig_atomic_t s_quitEvents = 0;
void StandInForSdl(int) { ++s_quitEvents; }

void InstallStandIn() {
    struct sigaction a;
    std::memset(&a, 0, sizeof a);
    a.sa_handler = StandInForSdl;
    sigemptyset(&a.sa_mask);
    sigaction(SIGTERM, &a, nullptr);
}

// Runs `child` in a child process and returns its wait status; a child still running after
// `limit` seconds is killed (and the status then says SIGKILL).
template <class F>
int RunChild(F child, int limit) {
    const pid_t pid = fork();
    if (pid == 0) {
        child();
        _exit(0);
    }
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
}

}  // namespace

TEST(QuitWatch, AnUnansweredQuitEndsTheProcess) {
    const int status = RunChild(
        [] {
            InstallStandIn();
            plat::StartQuitWatch(1);
            raise(SIGTERM);
            // The quit event was made; the "loop" never gets to it.
            if (s_quitEvents != 1) _exit(3);
            for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        30);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(QuitWatch, AnAnsweredQuitLeavesTheProcessRunning) {
    const int status = RunChild(
        [] {
            InstallStandIn();
            plat::StartQuitWatch(1);
            raise(SIGTERM);
            plat::StopQuitWatch();   // the loop has ended
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            // The handler that was there before the watch is back.
            raise(SIGTERM);
            _exit(s_quitEvents == 2 ? 0 : 4);
        },
        30);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(QuitWatch, WithoutAHandlerTheQuitEndsAtOnce) {
    const int status = RunChild(
        [] {
            signal(SIGTERM, SIG_DFL);
            plat::StartQuitWatch(30);
            raise(SIGTERM);
            _exit(5);
        },
        10);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}
