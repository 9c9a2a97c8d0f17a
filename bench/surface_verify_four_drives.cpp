// The same verify pass as a job runs it (pass 1 on an unattended handle, in a thread of its own)
// on one drive, then on four drives at once, each on its own channel, all of them with the
// timing of a real 7200 rpm drive, in real time. Measured in one run: the wall time of the four
// against the one (goal: at most 1.1 times) and the program's own CPU per drive against the wall
// time (goal: under 5 % of a core), for the one drive and for the four; beside them, the CPU of
// the bare polling loop of the same commands on one drive, from the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ata/drive_handle.h"
#include "platform/machine.h"
#include "surface/verify_scan.h"
#include "verify_bench_setup.h"

namespace {

struct Port {
    uint16_t base, control;
};
constexpr Port kPorts[] = {{0x1F0, 0x3F6}, {0x170, 0x376}, {0x1E8, 0x3EE}, {0x168, 0x36E}};

std::string fourDriveProfile() {
    static const char* const names[] = {"primary", "secondary", "third", "fourth"};
    std::string text = "[machine]\ncom1 none\ncom2 none\n";
    for (size_t i = 0; i < std::size(kPorts); ++i) {
        char ports[64];
        std::snprintf(ports, sizeof ports, "base %X\ncontrol %X\n", kPorts[i].base,
                      kPorts[i].control);
        text += std::string("[channel ") + names[i] + "]\n" + ports;
    }
    for (const char* name : names) {
        text += std::string("[drive ") + name +
                " master]\nsectors 976771055\nlba48 yes\nrpm 7200\n"
                "zones 125 118 110 101 92 82 71 60\nseek 0.8 8.5 17.0\n";
    }
    return text;
}

struct Round {
    double wallMs = 0;
    double cpuPercentPerDrive = 0;
    int defects = 0;
};

// Pass 1 over `blocks` blocks from LBA 0 on the first `drives` channels, each in a thread.
Round verifyOn(int drives, uint64_t blocks) {
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<DriveHandle>> handles;
    std::vector<VerifyRun> runs(static_cast<size_t>(drives));
    for (int i = 0; i < drives; ++i) {
        handles.push_back(std::make_unique<DriveHandle>(
            Channel::at(kPorts[i].base, kPorts[i].control), platform::machine()));
        handles.back()->runUnattended(&stop);
        VerifyRun& run = runs[static_cast<size_t>(i)];
        run.capacity = 976771055;
        run.start = 0;
        run.end = blocks * 256;
        run.pass1Limit = 500.0;
    }
    const uint64_t cpuBefore = processCpuNs();
    const uint64_t wallBefore = platform::hostSteadyNs();
    std::vector<std::thread> threads;
    for (int i = 0; i < drives; ++i) {
        threads.emplace_back([&, i] {
            VerifyObserver quiet;
            verifyPass1(*handles[static_cast<size_t>(i)], runs[static_cast<size_t>(i)], quiet);
        });
    }
    for (std::thread& t : threads) t.join();
    Round r;
    const double wall = static_cast<double>(platform::hostSteadyNs() - wallBefore);
    const double cpu = static_cast<double>(processCpuNs() - cpuBefore);
    r.wallMs = wall / 1e6;
    r.cpuPercentPerDrive = 100.0 * cpu / wall / drives;
    for (const VerifyRun& run : runs) r.defects += run.count1;
    return r;
}

void verifyOnFourDrivesAgainstOne(benchmark::State& state) {
    VerifyBenchPc pc(fourDriveProfile());
    if (!pc.ok()) {
        state.SkipWithError(pc.error().c_str());
        return;
    }
    const uint64_t blocks = static_cast<uint64_t>(state.range(0));
    for (auto _ : state) {
        const Round one = verifyOn(1, blocks);
        const Round four = verifyOn(4, blocks);
        // The reference of the CPU: the bare polling loop of the same commands on the first
        // drive, after the heads went back to the start.
        bareVerifyLoop(0, 1, 0);
        const uint64_t cpuBefore = processCpuNs();
        const double bareNs =
            timedNs([blocks] { benchmark::DoNotOptimize(bareVerifyLoop(0, blocks, 0)); });
        const double bareCpu = 100.0 * static_cast<double>(processCpuNs() - cpuBefore) / bareNs;
        if (one.defects + four.defects != 0) state.SkipWithError("a drive listed blocks");
        state.counters["one_drive_wall_ms"] = one.wallMs;
        state.counters["four_drives_wall_ms"] = four.wallMs;
        state.counters["four_over_one"] = four.wallMs / one.wallMs;  // goal <= 1.1
        state.counters["one_drive_cpu_percent"] = one.cpuPercentPerDrive;
        state.counters["four_drives_cpu_percent_per_drive"] = four.cpuPercentPerDrive;  // < 5
        state.counters["bare_loop_cpu_percent"] = bareCpu;
    }
}

}  // namespace

BENCHMARK(verifyOnFourDrivesAgainstOne)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
