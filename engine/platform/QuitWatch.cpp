// The quit watch over POSIX signals: SIGTERM arms alarm(), and SIGALRM ends the process with the
// default action of SIGTERM. Only async-signal-safe calls are made from the handlers.
#include "engine/platform/QuitWatch.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace plat {
namespace {

struct sigaction s_previousTerm;
struct sigaction s_previousAlarm;
bool s_watching = false;
unsigned s_seconds = 0;
volatile sig_atomic_t s_armed = 0;

// Ends the process as an unhandled SIGTERM would.
void EndAsTerminated() {
    struct sigaction plain;
    std::memset(&plain, 0, sizeof plain);
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGTERM, &plain, nullptr);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &term, nullptr);
    raise(SIGTERM);
    _exit(128 + SIGTERM);   // not reached
}

void OnAlarm(int) { EndAsTerminated(); }

void OnTerm(int sig, siginfo_t* info, void* context) {
    const struct sigaction& before = s_previousTerm;
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) return;
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_DFL) EndAsTerminated();
    if (!s_armed) {
        s_armed = 1;
        alarm(s_seconds);
    }
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction) before.sa_sigaction(sig, info, context);
    } else {
        before.sa_handler(sig);
    }
}

}  // namespace

void StartQuitWatch(unsigned seconds) {
    if (s_watching) return;
    s_seconds = seconds > 0 ? seconds : 1;
    s_armed = 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnAlarm;
    if (sigaction(SIGALRM, &action, &s_previousAlarm) != 0) return;
    action.sa_handler = nullptr;
    action.sa_sigaction = OnTerm;
    action.sa_flags = SA_SIGINFO;
    if (sigaction(SIGTERM, &action, &s_previousTerm) != 0) {
        sigaction(SIGALRM, &s_previousAlarm, nullptr);
        return;
    }
    s_watching = true;
}

void StopQuitWatch() {
    if (!s_watching) return;
    alarm(0);
    // SDL's handler puts itself back with signal() when it runs: restoring it comes to the same.
    sigaction(SIGTERM, &s_previousTerm, nullptr);
    sigaction(SIGALRM, &s_previousAlarm, nullptr);
    s_armed = 0;
    s_watching = false;
}

}  // namespace plat
