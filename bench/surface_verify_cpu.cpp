// A verify pass as the user runs it, on the fastest drive of the built-in machine with its own
// timing (its outer zone, at the start of the drive, the fastest of all: the shortest commands,
// so the host's share of the work is the largest) and the pass window on a real terminal (a
// pseudo-terminal), in real time. Measured in one run: the program's CPU time against the wall
// time (goal: at most 3% of a core) and the wall time against the drive's own time, the sum of
// the commands' modelled durations (goal: at most 1% more). Beside them, their reference from
// the same run: the bare polling loop of the same commands on the same drive.
#include <benchmark/benchmark.h>

#include "ata/drive_handle.h"
#include "platform/clock.h"
#include "pty_program_screen.h"
#include "surface/verify_pass_window.h"
#include "surface/verify_scan.h"
#include "verify_bench_setup.h"

namespace {

struct BusyUse {
    double cpuPercent = 0;
    double wallOverDrivePercent = 0;
    double driveMs = 0;
    double wallMs = 0;
};

// What `body` costs the host while `drive` works: the process's CPU time, less the terminal's
// (`terminal`), against the wall time, and the wall time against the drive's own time.
template <class Body>
BusyUse busyUse(sim::Drive& drive, const PseudoTerminal& terminal, Body body) {
    const uint64_t driveBefore = drive.commandTimeNs();
    const uint64_t cpuBefore = processCpuNs() - terminal.drainCpuNs();
    const uint64_t wallBefore = platform::hostSteadyNs();
    body();
    const double wall = static_cast<double>(platform::hostSteadyNs() - wallBefore);
    const double cpu = static_cast<double>(processCpuNs() - terminal.drainCpuNs() - cpuBefore);
    const double driveNs = static_cast<double>(drive.commandTimeNs() - driveBefore);
    return {100.0 * cpu / wall, 100.0 * (wall - driveNs) / driveNs, driveNs / 1e6, wall / 1e6};
}

void verifyPassOnTheFastestDefaultDrive(benchmark::State& state) {
    const DefaultDrive fastest = fastestDefaultDrive();
    VerifyBenchPc pc("");
    if (!pc.ok()) {
        state.SkipWithError(pc.error().c_str());
        return;
    }
    sim::Drive* drive =
        fastest.outerMBps > 0 ? pc.useDrive(fastest.base, fastest.control, fastest.unit) : nullptr;
    if (drive == nullptr) {
        state.SkipWithError("the built-in machine has no ATA drive on fixed ports");
        return;
    }
    TerminalProgramScreen screen;
    if (!screen.ok()) {
        state.SkipWithError(screen.error().c_str());
        return;
    }
    state.SetLabel(fastest.model);
    const uint64_t commands = static_cast<uint64_t>(state.range(0));
    for (auto _ : state) {
        VerifyRun run;
        run.capacity = commands * 256;
        run.start = 0;
        run.end = commands * 256;
        const BusyUse pass = busyUse(*drive, screen.terminal(), [&run] {
            VerifyPassWindow window(1, &run.list1);
            verifyPass1(currentDrive(), run, window);
        });
        if (run.count1 != 0) state.SkipWithError("the drive reported defects in the range");
        // The heads go back to the start first, so that the loop runs over the same zone.
        bareVerifyLoop(0, 1, 0);
        const BusyUse bare = busyUse(*drive, screen.terminal(), [commands] {
            benchmark::DoNotOptimize(bareVerifyLoop(0, commands, 0));
        });
        state.counters["outer_zone_MB_per_s"] = fastest.outerMBps;
        state.counters["cpu_percent_of_a_core"] = pass.cpuPercent;
        state.counters["bare_loop_cpu_percent_of_a_core"] = bare.cpuPercent;
        state.counters["wall_over_drive_percent"] = pass.wallOverDrivePercent;
        state.counters["bare_loop_wall_over_drive_percent"] = bare.wallOverDrivePercent;
        state.counters["drive_ms"] = pass.driveMs;
        state.counters["wall_ms"] = pass.wallMs;
    }
}
// 4000 commands: about 4.5 s of the drive's time, short of the drive's first defect.
BENCHMARK(verifyPassOnTheFastestDefaultDrive)
    ->Arg(4000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
