// Kills a process in the middle of its work: for the tests that a save interrupted at any moment
// leaves whole files behind.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>

// Forks; the child runs start() once and then the step it returns for 0, 1, 2, ... until it is
// killed, saying so after its first step. The parent kills it after a random delay of up to
// maxDelayUs and returns once it is gone. Use with ASSERT_NO_FATAL_FAILURE.
inline void KillMidWork(std::mt19937& rng, int maxDelayUs, const std::function<std::function<void(int)>()>& start) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        std::function<void(int)> step = start();
        for (int i = 0;; ++i) {
            step(i);
            if (i == 0) {
                char one = 1;
                if (write(ready[1], &one, 1) != 1) _exit(1);
                close(ready[1]);
            }
        }
    }
    close(ready[1]);
    char one = 0;
    ASSERT_EQ(read(ready[0], &one, 1), 1);
    close(ready[0]);
    usleep(std::uniform_int_distribution<int>(0, maxDelayUs)(rng));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}
