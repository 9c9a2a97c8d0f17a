// The program's screen on a real terminal for the scan benchmarks: the terminal backend on the
// slave side of a pseudo-terminal of 80x25, with the application object on it. Every keyboard
// poll then costs what it costs the user (ncurses asks the terminal device), which a headless
// screen, whose input is a queue in memory, hides. What the program writes to the terminal is
// read off the master side and thrown away, so that output never blocks on a full buffer.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "tv/tv.h"

class PseudoTerminal {
  public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            error_ = "no pseudo-terminal";
            return;
        }
        const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (slave < 0) {
            error_ = "the pseudo-terminal's slave side does not open";
            return;
        }
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ioctl(slave, TIOCSWINSZ, &size);
        // Input and output are two streams on one device, as a program's stdin and stdout are.
        in_ = fdopen(slave, "r");
        out_ = fdopen(dup(slave), "w");
        if (in_ == nullptr || out_ == nullptr) {
            error_ = "no streams on the pseudo-terminal";
            return;
        }
        drain_ = std::thread([this] { drain(); });
        pthread_getcpuclockid(drain_.native_handle(), &drainClock_);
    }
    ~PseudoTerminal() {
        // With the slave side closed the master reads end of file (or EIO), which ends the
        // drain.
        if (in_ != nullptr) std::fclose(in_);
        if (out_ != nullptr) std::fclose(out_);
        if (drain_.joinable()) drain_.join();
        if (master_ >= 0) close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    FILE* in() const { return in_; }
    FILE* out() const { return out_; }
    long bytesDrained() const { return drained_; }
    // The CPU time of the thread that reads the master side: the terminal's work, not the
    // program's.
    uint64_t drainCpuNs() const {
        timespec t{};
        if (!drain_.joinable() || clock_gettime(drainClock_, &t) != 0) return 0;
        return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
    }

  private:
    void drain() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) return;
            drained_ += n;
        }
    }

    int master_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    std::thread drain_;
    clockid_t drainClock_{};
    std::atomic<long> drained_{0};
    std::string error_;
};

// The application object on the terminal backend over a pseudo-terminal, as the scan windows
// and the keyboard poll (kbhit/getch through the event queue) need it.
class TerminalProgramScreen {
  public:
    TerminalProgramScreen() {
        if (!pty_.ok()) {
            error_ = pty_.error();
            return;
        }
        // The size the pseudo-terminal reports wins over what the environment may say.
        setenv("LINES", "25", 1);
        setenv("COLUMNS", "80", 1);
        auto backend = tv::makeTerminalBackend(pty_.out(), pty_.in(), "xterm-256color");
        if (!backend) {
            error_ = "no terminal description for xterm-256color";
            return;
        }
        TScreen::setBackend(std::move(backend));
        app_ = new TApplication();
        app_->redraw();
        TScreen::flush();
    }
    ~TerminalProgramScreen() {
        if (app_ == nullptr) return;
        TObject::destroy(app_);
        TScreen::shutdown();
    }
    TerminalProgramScreen(const TerminalProgramScreen&) = delete;
    TerminalProgramScreen& operator=(const TerminalProgramScreen&) = delete;

    bool ok() const { return app_ != nullptr; }
    const std::string& error() const { return error_; }
    TApplication& app() { return *app_; }
    // The terminal's slave side, as the program's standard input would be.
    int terminalFd() const { return fileno(pty_.in()); }
    const PseudoTerminal& terminal() const { return pty_; }

  private:
    PseudoTerminal pty_;
    std::string error_;
    TApplication* app_ = nullptr;
};

// The opening every terminal benchmark shares: its machine and its screen, or the benchmark
// skipped with the reason when either could not be had.
template <class Machine>
bool machineAndScreenReady(benchmark::State& state, const Machine& pc,
                           const TerminalProgramScreen& screen) {
    if (!pc.ok()) {
        state.SkipWithError(pc.error().c_str());
        return false;
    }
    if (!screen.ok()) {
        state.SkipWithError(screen.error().c_str());
        return false;
    }
    return true;
}
