// MORV as a user runs it: the real binary in a tmux pane of 80×25, in an empty folder, on the
// virtual PC. Measures the time from the start to the first complete screen (menu bar and
// register status line drawn), then, with the status line live, the CPU time the idle program
// uses and the bytes it sends to the terminal while the drive's status does not change.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "idle_in_tmux.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The morv binary of this build tree (the environment may name another).
std::string morvBinary() {
    if (const char* path = std::getenv("MORV_BINARY")) return path;
#ifdef MORV_BINARY
    return MORV_BINARY;
#else
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "morv").string();
#endif
}

// The menu bar on the first row (the K of "~K~онфигурация" is Latin) and the register status
// line for the secondary master on the last.
bool screenComplete(const std::string& screen) {
    std::istringstream lines(screen);
    std::string first, line, last;
    std::getline(lines, first);
    while (std::getline(lines, line)) {
        if (!line.empty()) last = line;
    }
    const bool menuBar =
        first.find("Файл") != std::string::npos && first.find("онфигурация") != std::string::npos;
    const bool statusLine = last.find(" 170h M") == 0 && last.find("AMNF") != std::string::npos;
    return menuBar && statusLine;
}

// Running: neither gone nor a zombie that its parent has yet to reap.
bool alive(int pid) {
    const std::string content = processStat(pid);
    const size_t close = content.rfind(')');
    return close != std::string::npos && close + 2 < content.size() && content[close + 2] != 'Z';
}

// Start-up to the first complete screen, and to the moment the program has answered a key:
// Alt-X sent as soon as the screen is there, the time until the process has ended (the
// time-stamp counter's half-second calibration runs after the first screen is drawn, so it
// shows here). The clock starts when the session lets MORV run.
void BM_StartupInTmux(benchmark::State& state) {
    for (auto _ : state) {
        TmuxSession morv(morvBinary());
        const auto start = Clock::now();
        // Looked at every 2 ms, finer than the session's own waits.
        bool complete = morv.started();
        while (complete && !screenComplete(morv.capture())) {
            complete = Clock::now() - start < 10s;
            std::this_thread::sleep_for(2ms);
        }
        if (!complete) {
            state.SkipWithError("the first screen did not appear within 10 s");
            break;
        }
        const double firstScreenMs =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const int pid = morv.commandPid();
        morv.sendKey("M-x");
        while (alive(pid) && Clock::now() - start < 10s) std::this_thread::sleep_for(1ms);
        state.counters["first_screen_ms"] = firstScreenMs;
        state.counters["quit_answered_ms"] =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
}

// Idle with the register status line live: the CPU time the program uses and the bytes it
// sends to the terminal while the drive's status does not change.
void BM_IdleInTmux(benchmark::State& state) {
    const auto period = std::chrono::seconds(state.range(0));
    for (auto _ : state) {
        TmuxSession morv(morvBinary());
        if (!morv.started() || !morv.waitFor(screenComplete, 10s)) {
            state.SkipWithError("the first screen did not appear within 10 s");
            break;
        }
        // Past the calibration and the first frames, then listen.
        const IdleUse idle = measureIdle(morv, 1200ms, period);
        state.counters["idle_cpu_percent"] = idle.cpuPercent;
        state.counters["idle_output_bytes"] = static_cast<double>(idle.outputBytes);
    }
}

BENCHMARK(BM_StartupInTmux)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleInTmux)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
