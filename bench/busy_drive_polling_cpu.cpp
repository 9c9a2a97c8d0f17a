// The host's cost of a drive at work: 256-sector READ VERIFY commands, one after another, on the
// fastest drive of the built-in machine (the secondary master, 125 MB/s in its outer zone: about
// 1.15 ms per command with its overhead) in real time, polled until BSY clears by a bare loop of
// status reads and by the program's tick-limited wait. Printed side by side from one run: the
// polling thread's CPU time against the wall time (goal: at most 3% of a core) and the wall time
// against the drive's own time, the sum of the commands' modelled durations (goal: within 1%).
#include <benchmark/benchmark.h>
#include <time.h>

#include "ata/ata_wait.h"
#include "ata/drive_handle.h"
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
    currentDrive().ports() = Channel::at(kBase, kControl, ata_device::kMaster);
    sim::Drive& machineDrive = *static_cast<sim::VirtualPc&>(platform::machine()).drive(kBase, 0);
    uint64_t driveNs = 0, cpuNs = 0, wallNs = 0;
    for (auto _ : state) {
        const uint64_t driveBefore = machineDrive.commandTimeNs();
        const uint64_t cpuBefore = threadCpuNs();
        const uint64_t wallBefore = platform::hostSteadyNs();
        for (uint64_t c = 0; c < kCommands; ++c) {
            issueVerify256(static_cast<uint32_t>(c * 256));
            if (waitNotBusy() & 0x01) state.SkipWithError("the drive reported an error");
        }
        wallNs += platform::hostSteadyNs() - wallBefore;
        cpuNs += threadCpuNs() - cpuBefore;
        driveNs += machineDrive.commandTimeNs() - driveBefore;
    }
    const double wall = static_cast<double>(wallNs), drive = static_cast<double>(driveNs);
    state.counters["cpu_percent_of_a_core"] = 100.0 * static_cast<double>(cpuNs) / wall;
    state.counters["wall_over_drive_percent"] = 100.0 * (wall - drive) / drive;
    state.counters["us_per_command"] =
        wall / 1e3 / static_cast<double>(state.iterations() * kCommands);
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
