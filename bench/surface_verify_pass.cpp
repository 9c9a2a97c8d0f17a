// Pass 1 of the verify test over a zero-latency virtual drive of 10^8 sectors: the program's
// own cost per 256-sector command with its list handling and progress calls included, first with
// the window's drawing and keyboard left out, then with the pass window on a real terminal (a
// pseudo-terminal), whose refresh (the LBA, the bar, the list) should take under 1% of the pass
// and whose keyboard poll is shown apart. Each beside its reference from the same run: the bare
// polling loop of the same commands on the same drive (goal: at most twice its time).
#include <benchmark/benchmark.h>

#include <string>

#include "ata/drive_handle.h"
#include "platform/clock.h"
#include "pty_program_screen.h"
#include "surface/surface_wait.h"
#include "surface/verify_pass_window.h"
#include "surface/verify_scan.h"
#include "verify_bench_setup.h"

namespace {

constexpr uint64_t kSectors = 100000000;
const char* const kProfile =
    "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
    "[drive primary master]\nsectors 100000000\nlatency none\ndefect unc 5000000 count 64\n";

class CountingObserver : public VerifyObserver {
  public:
    void progress(uint64_t done, uint64_t total) override { last = done * 52 / total; }
    uint64_t last = 0;
};

// One pass over the whole drive watched by `observer`; its host time in ns.
double timedPass(VerifyObserver& observer, VerifyRun& run) {
    run.capacity = kSectors;
    run.start = 0;
    run.end = run.capacity;
    const uint64_t start = platform::hostSteadyNs();
    verifyPass1(currentDrive(), run, observer);
    return static_cast<double>(platform::hostSteadyNs() - start);
}

void verifyPass1OverAHundredMillionSectors(benchmark::State& state) {
    VerifyBenchPc pc(kProfile);
    if (!pc.ok()) {
        state.SkipWithError(pc.error().c_str());
        return;
    }
    const uint64_t commands = kSectors / 256;
    for (auto _ : state) {
        const double pass = bestOf(3, [] {
            VerifyRun run;
            CountingObserver observer;
            const double ns = timedPass(observer, run);
            benchmark::DoNotOptimize(run.count1);
            return ns;
        });
        const double bare = bestBareVerifyLoopNs(commands);
        countAgainstTheBareLoop(state, pass, bare, commands);
    }
}
BENCHMARK(verifyPass1OverAHundredMillionSectors)->Unit(benchmark::kMillisecond)->Iterations(1);

// The pass with its window, the best of three, and the share of it that the window's refresh
// takes: the refresh calls the pass made (the LBA and the bar every 64 commands), timed alone,
// against the whole pass. The keyboard poll (Esc stops the pass) is shown apart: what one poll
// of the terminal costs, timed alone, however often the pass makes it.
void verifyPass1WithItsWindow(benchmark::State& state) {
    VerifyBenchPc pc(kProfile);
    TerminalProgramScreen screen;
    if (!machineAndScreenReady(state, pc, screen)) return;
    const uint64_t commands = kSectors / 256;
    const uint64_t refreshes = (kSectors + 16383) / 16384;
    for (auto _ : state) {
        const double pass = bestOf(3, [] {
            VerifyRun run;
            VerifyPassWindow window(1, &run.list1);
            return timedPass(window, run);
        });
        const double refresh = bestOf(3, [refreshes] {
            DefectList list{kPass1ListCapacity};
            VerifyPassWindow window(1, &list);
            const uint64_t start = platform::hostSteadyNs();
            for (uint64_t i = 0; i < refreshes; ++i) {
                window.showLba(i * 16384);
                window.progress(i * 16384, kSectors);
            }
            return static_cast<double>(platform::hostSteadyNs() - start);
        });
        const double keys = bestOf(3, [commands] {
            return timedNs([commands] {
                for (uint64_t i = 0; i < commands; ++i) benchmark::DoNotOptimize(escPressed());
            });
        });
        const double bare = bestBareVerifyLoopNs(commands);
        countAgainstTheBareLoop(state, pass, bare, commands);
        state.counters["ns_per_refresh"] = refresh / static_cast<double>(refreshes);
        state.counters["screen_percent"] = 100.0 * refresh / pass;
        state.counters["ns_per_key_poll"] = keys / static_cast<double>(commands);
    }
}
BENCHMARK(verifyPass1WithItsWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
