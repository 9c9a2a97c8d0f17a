// An idle framework program (the small demo the terminal tests drive) in a tmux pane of 80×25:
// the CPU time its threads use over a measuring period and the bytes it writes to the terminal
// meanwhile. Nothing changes on its screen, so both should stay near zero.
#include <benchmark/benchmark.h>

#include <chrono>

#include "idle_in_tmux.h"
#include "support/tmux_session.h"

namespace {

using namespace std::chrono_literals;

void BM_DemoIdleInTmux(benchmark::State& state) {
    const auto period = std::chrono::seconds(state.range(0));
    for (auto _ : state) {
        TmuxSession demo(TV_DEMO_BINARY);
        if (!demo.started() || !demo.waitForText("Выход", 10s)) {
            state.SkipWithError("the demo's screen did not appear within 10 s");
            break;
        }
        // Past the start-up and the first screen, then listen.
        const IdleUse idle = measureIdle(demo, 500ms, period);
        state.counters["idle_cpu_percent"] = idle.cpuPercent;
        state.counters["idle_output_bytes"] = static_cast<double>(idle.outputBytes);
        state.counters["threads"] = idle.threads;
        state.counters["threads_ended"] = idle.threadsEnded;
    }
}

BENCHMARK(BM_DemoIdleInTmux)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
