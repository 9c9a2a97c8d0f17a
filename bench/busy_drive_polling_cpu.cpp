// The host's cost of a drive at work: 256-sector READ VERIFY commands, one after another, on the
// fastest drive of the built-in machine (the secondary master, 125 MB/s in its outer zone: about
// 1.15 ms per command with its overhead) in real time, polled until BSY clears by a bare loop of
// status reads and by the program's tick-limited wait. Printed side by side from one run: the
// polling thread's CPU time against the wall time (goal: at most 3% of a core) and the wall time
// against the drive's own time, the sum of the commands' modelled durations (goal: within 1%).
#include <benchmark/benchmark.h>
#include <time.h>

#include "ata/ata_wait.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "verify_bench_setup.h"

namespace {

constexpr uint16_t kBase = 0x170, kControl = 0x376;
constexpr uint64_t kCommands = 1000;

uint64_t threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
}

void issueVerify256(uint32_t lba) {
    outportb(kBase + 1, 0x00);
    outportb(kBase + 2, 0x00);
    outportb(kBase + 3, static_cast<uint8_t>(lba));
    outportb(kBase + 4, static_cast<uint8_t>(lba >> 8));
    outportb(kBase + 5, static_cast<uint8_t>(lba >> 16));
    outportb(kBase + 6, static_cast<uint8_t>(0xE0 | ((lba >> 24) & 0x0F)));
    outportb(kBase + 7, 0x40);
}

template <class WaitNotBusy>
void verifyOnTheFastestDrive(benchmark::State& state, WaitNotBusy waitNotBusy) {
    VerifyBenchPc pc("");
    if (!pc.ok()) {
        state.SkipWithError(pc.error().c_str());
        return;
    }
    channel = Channel{};
    channel.base = kBase;
    channel.control = kControl;
    channel.derivePorts();
    sim::Drive& drive = *static_cast<sim::VirtualPc&>(platform::machine()).drive(kBase, 0);
    for (auto _ : state) {
        const uint64_t driveBefore = drive.commandTimeNs();
        const uint64_t cpuBefore = threadCpuNs();
        const uint64_t wallBefore = platform::hostSteadyNs();
        for (uint64_t c = 0; c < kCommands; ++c) {
            issueVerify256(static_cast<uint32_t>(c * 256));
            if (waitNotBusy() & 0x01) state.SkipWithError("the drive reported an error");
        }
        const double wall = static_cast<double>(platform::hostSteadyNs() - wallBefore);
        const double cpu = static_cast<double>(threadCpuNs() - cpuBefore);
        const double driveNs = static_cast<double>(drive.commandTimeNs() - driveBefore);
        state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
        state.counters["wall_over_drive_percent"] = 100.0 * (wall - driveNs) / driveNs;
        state.counters["drive_ms"] = driveNs / 1e6;
        state.counters["wall_ms"] = wall / 1e6;
    }
}

void bareStatusLoop(benchmark::State& state) {
    verifyOnTheFastestDrive(state, [] {
        uint8_t status;
        while ((status = inportb(kBase + 7)) & 0x80) {
        }
        return status;
    });
}
BENCHMARK(bareStatusLoop)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The wait the program's scans use between commands: BSY polled against a limit in BIOS ticks.
void programTickLimitedWait(benchmark::State& state) {
    verifyOnTheFastestDrive(state, [] {
        ataWaitNotBusyTicks(18);
        return inportb(kBase + 7);
    });
}
BENCHMARK(programTickLimitedWait)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
