#include "tv/backends/terminal_restore.h"

#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace tv {

namespace {

// Everything a signal handler needs, prepared beforehand (a handler may not allocate).
struct RestoreState {
    std::atomic<bool> armed{false};
    std::atomic<bool> givenBack{false};  // no more output once the terminal is restored
    std::atomic<int> writers{0};         // threads inside a TerminalOutput
    int fd = -1;
    termios modes{};
    // Two sets of reset bytes: the one `current` names is complete; a new one is written into
    // the other before `current` turns to it.
    char reset[2][512] = {};
    size_t resetLength[2] = {};
    std::atomic<int> current{0};
};

RestoreState restoreState;

constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                            SIGABRT, SIGBUS,  SIGFPE, SIGILL};
struct sigaction previousActions[sizeof(kSignals) / sizeof(kSignals[0])];
bool handlersInstalled = false;

// Waits, a bounded time, for output other threads have under way. The bound matters when the
// signal arrived on the thread that is writing: that thread cannot finish until we return.
void waitForWritersToLeave() {
    const timespec step{0, 1000000};  // 1 ms
    for (int i = 0; i < 200 && restoreState.writers.load() > 0; ++i) nanosleep(&step, nullptr);
}

void onFatalSignal(int sig) {
    restoreTerminalNow();
    // Die of the same signal, as the program would have without us.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

TerminalOutput::TerminalOutput() {
    RestoreState& s = restoreState;
    // Counted before looking, as the restore closes before counting: one of the two always sees
    // the other.
    ++s.writers;
    open_ = !s.givenBack.load();
}

TerminalOutput::~TerminalOutput() {
    --restoreState.writers;
}

void armTerminalRestore(int ttyFd, const char* resetSequence) {
    RestoreState& s = restoreState;
    s.givenBack = false;
    s.fd = ttyFd;
    if (tcgetattr(ttyFd, &s.modes) != 0) s.fd = -1;
    setTerminalResetSequence(resetSequence);
    s.armed = true;
    if (!handlersInstalled) {
        for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
            struct sigaction sa {};
            sa.sa_handler = onFatalSignal;
            sigemptyset(&sa.sa_mask);
            sa.sa_flags = SA_RESETHAND;
            sigaction(kSignals[i], &sa, &previousActions[i]);
        }
        handlersInstalled = true;
    }
}

void setTerminalResetSequence(const char* resetSequence) {
    RestoreState& s = restoreState;
    const int next = 1 - s.current.load();
    s.resetLength[next] = std::min(std::strlen(resetSequence), sizeof(s.reset[next]) - 1);
    std::memcpy(s.reset[next], resetSequence, s.resetLength[next]);
    s.current = next;
}

void restoreTerminalNow() {
    RestoreState& s = restoreState;
    if (!s.armed.exchange(false)) return;
    s.givenBack = true;
    waitForWritersToLeave();
    if (s.fd >= 0) {
        const int c = s.current.load();
        ssize_t ignored = write(s.fd, s.reset[c], s.resetLength[c]);
        (void)ignored;
        tcsetattr(s.fd, TCSAFLUSH, &s.modes);
    }
}

void disarmTerminalRestore() {
    restoreState.armed = false;
    if (handlersInstalled) {
        for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
            sigaction(kSignals[i], &previousActions[i], nullptr);
        handlersInstalled = false;
    }
}

}  // namespace tv
