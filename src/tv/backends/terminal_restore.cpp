#include "tv/backends/terminal_restore.h"

#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#ifndef __has_feature
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
#define MORV_ADDRESS_SANITIZER 1
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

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

// Every signal whose default action ends the process, so that none of them leaves the terminal
// raw on the alternate screen: the named ones here, and the real-time signals (their numbers
// are known only at run time). SIGKILL cannot be caught.
constexpr int kFatalSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
// A write to a pipe whose reader is gone fails with EPIPE, which the writer handles; the
// signal would only kill the program for it.
constexpr int kIgnoredSignal = SIGPIPE;

struct sigaction previousActions[NSIG];
bool handlerSet[NSIG] = {};
bool handlersInstalled = false;

template <typename Visit>
void forEachFatalSignal(Visit visit) {
    for (int sig : kFatalSignals) visit(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) visit(sig);
}

void setAction(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    handlerSet[sig] = sigaction(sig, &sa, &previousActions[sig]) == 0;
}

// Waits, a bounded time, for output other threads have under way. The bound matters when the
// signal arrived on the thread that is writing: that thread cannot finish until we return.
void waitForWritersToLeave() {
    const timespec step{0, 1000000};  // 1 ms
    for (int i = 0; i < 200 && restoreState.writers.load() > 0; ++i) nanosleep(&step, nullptr);
}

// Restores modes and screen once; false when there was nothing to give back.
bool giveTerminalBack() {
    RestoreState& s = restoreState;
    if (!s.armed.exchange(false)) return false;
    s.givenBack = true;
    waitForWritersToLeave();
    if (s.fd >= 0) {
        const int c = s.current.load();
        ssize_t ignored = write(s.fd, s.reset[c], s.resetLength[c]);
        (void)ignored;
        tcsetattr(s.fd, TCSAFLUSH, &s.modes);
    }
    return true;
}

#ifdef MORV_ADDRESS_SANITIZER
// A sanitizer ends the program on its own path (a report, then _exit): no signal handler and no
// atexit runs. Its death callback gives the terminal back, and the report, written while our
// screen was up and gone with it, is shown again on the normal screen.
char sanitizerReport[16384];
std::atomic<size_t> sanitizerReportLength{0};

void keepSanitizerReport(const char* report) {
    const size_t length = std::min(std::strlen(report), sizeof sanitizerReport);
    std::memcpy(sanitizerReport, report, length);
    sanitizerReportLength = length;
}

void onSanitizerDeath() {
    if (!giveTerminalBack()) return;
    ssize_t ignored = write(STDERR_FILENO, sanitizerReport, sanitizerReportLength.load());
    (void)ignored;
}

void hookSanitizerDeath() {
    __asan_set_error_report_callback(keepSanitizerReport);
    __sanitizer_set_death_callback(onSanitizerDeath);
}
#else
void hookSanitizerDeath() {}
#endif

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
        // A signal ignored when the program started stays ignored: under nohup a hang-up must
        // not end a scan.
        forEachFatalSignal([](int sig) {
            struct sigaction inherited {};
            if (sigaction(sig, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) return;
            setAction(sig, onFatalSignal, SA_RESETHAND);
        });
        setAction(kIgnoredSignal, SIG_IGN, 0);
        handlersInstalled = true;
        hookSanitizerDeath();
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
    giveTerminalBack();
}

void disarmTerminalRestore() {
    restoreState.armed = false;
    if (handlersInstalled) {
        for (int sig = 1; sig < NSIG; ++sig) {
            if (handlerSet[sig]) sigaction(sig, &previousActions[sig], nullptr);
            handlerSet[sig] = false;
        }
        handlersInstalled = false;
    }
}

}  // namespace tv
