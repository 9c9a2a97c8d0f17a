// A verify pass as the user runs it, on the built-in machine's primary master with its own
// timing (7200 rpm, the outer zone at 58 MB/s: about 2.4 ms per 256-sector command) and the
// pass window on a headless screen, in real time. Measured in one run: the process's CPU time
// against the wall time (goal: at most 10% of a core) and the wall time against the drive's
// own time, the sum of the commands' modelled durations (goal: at most 2% more).
#include <benchmark/benchmark.h>

#include "ata/drive_handle.h"
#include "platform/clock.h"
#include "surface/verify_pass_window.h"
#include "surface/verify_scan.h"
#include "verify_bench_setup.h"

namespace {

void verifyPassOnTheDefaultDrive(benchmark::State& state) {
    VerifyBenchPc pc("");
    if (!pc.ok()) {
        state.SkipWithError(pc.error().c_str());
        return;
    }
    HeadlessProgramScreen screen;
    sim::Drive& drive = pc.primaryMaster();
    const uint64_t commands = static_cast<uint64_t>(state.range(0));
    for (auto _ : state) {
        VerifyRun run;
        run.capacity = 78165360;
        run.start = 0;
        run.end = commands * 256;
        VerifyPassWindow window(1, &run.list1);
        const uint64_t driveBefore = drive.commandTimeNs();
        const uint64_t cpuBefore = processCpuNs();
        const uint64_t wallBefore = platform::hostSteadyNs();
        verifyPass1(currentDrive(), run, window);
        const double wall = static_cast<double>(platform::hostSteadyNs() - wallBefore);
        const double cpu = static_cast<double>(processCpuNs() - cpuBefore);
        const double driveNs = static_cast<double>(drive.commandTimeNs() - driveBefore);
        if (run.count1 != 0) state.SkipWithError("the healthy drive reported defects");
        state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
        state.counters["wall_over_drive_percent"] = 100.0 * (wall - driveNs) / driveNs;
        state.counters["drive_ms"] = driveNs / 1e6;
        state.counters["wall_ms"] = wall / 1e6;
    }
}
// 2000 commands: about 5 s of the drive's time.
BENCHMARK(verifyPassOnTheDefaultDrive)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
