// MORV as a user runs it: the real binary in a tmux pane of 80×25, in an empty folder, on the
// virtual PC. Measures the time from the start to the first complete screen (menu bar and
// register status line drawn), then, with the status line live, the CPU time the idle program's
// threads use and the bytes it sends to the terminal while the drive's status does not change,
// beside the same figures of the framework's small demo program idling in the same way in the
// same run (what the text UI alone costs).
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

// Start-up to the first complete screen, then how fast the first key is answered: F9 sent as
// soon as the screen is there, the time until the register window shows (the stopwatch's
// half-second calibration runs in the background meanwhile, so it must not show here; the goal
// is within 50 ms of the first screen). Then Alt-X and the time until the process has ended.
// The clock starts when the session lets MORV run. Each run is one repetition of its own, so
// every run is reported, with the mean, median and spread after them.
void BM_StartupInTmux(benchmark::State& state) {
    for (auto _ : state) {
        TmuxSession morv(morvBinary());
        const auto start = Clock::now();
        auto msSince = [](Clock::time_point from) {
            return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
        };
        // Looked at every 2 ms, finer than the session's own waits.
        auto waitUntil = [&](auto&& ready) {
            while (!ready(morv.capture())) {
                if (Clock::now() - start > 10s) return false;
                std::this_thread::sleep_for(2ms);
            }
            return true;
        };
        if (!morv.started() || !waitUntil(screenComplete)) {
            state.SkipWithError("the first screen did not appear within 10 s");
            break;
        }
        const double firstScreenMs = msSince(start);
        const auto keySent = Clock::now();
        morv.sendKey("F9");
        if (!waitUntil([](const std::string& screen) {
                return screen.find("Регистры винта") != std::string::npos;
            })) {
            state.SkipWithError("F9 was not answered within 10 s");
            break;
        }
        const double firstKeyMs = msSince(keySent);
        const int pid = morv.commandPid();
        const auto quitSent = Clock::now();
        morv.sendKey("M-x");
        while (alive(pid) && Clock::now() - start < 10s) std::this_thread::sleep_for(1ms);
        state.counters["first_screen_ms"] = firstScreenMs;
        state.counters["first_key_answered_ms"] = firstKeyMs;
        state.counters["quit_answered_ms"] = msSince(quitSent);
    }
}

// Idle with the register status line live: the CPU time the program's threads use and the
// bytes it sends to the terminal while the drive's status does not change; then the demo's.
void BM_IdleInTmux(benchmark::State& state) {
    const auto period = std::chrono::seconds(state.range(0));
    for (auto _ : state) {
        IdleUse idle{};
        {
            TmuxSession morv(morvBinary());
            if (!morv.started() || !morv.waitFor(screenComplete, 10s)) {
                state.SkipWithError("the first screen did not appear within 10 s");
                break;
            }
            // Past the background calibration and the first frames, then listen.
            idle = measureIdle(morv, 1200ms, period);
        }
        state.counters["idle_cpu_percent"] = idle.cpuPercent;
        state.counters["idle_output_bytes"] = static_cast<double>(idle.outputBytes);
        state.counters["threads"] = idle.threads;
        state.counters["threads_ended"] = idle.threadsEnded;
#ifdef TV_DEMO_BINARY
        TmuxSession demo(TV_DEMO_BINARY);
        if (!demo.started() || !demo.waitForText("Выход", 10s)) {
            state.SkipWithError("the demo's screen did not appear within 10 s");
            break;
        }
        const IdleUse reference = measureIdle(demo, 500ms, period);
        state.counters["demo_idle_cpu_percent"] = reference.cpuPercent;
        state.counters["demo_idle_output_bytes"] = static_cast<double>(reference.outputBytes);
#endif
    }
}

BENCHMARK(BM_StartupInTmux)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_IdleInTmux)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
