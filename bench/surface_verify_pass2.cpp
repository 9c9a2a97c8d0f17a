// Pass 2 of the verify test over a zero-latency virtual drive: 2000 blocks that pass 1 listed,
// spread over the drive, each verified again sector by sector (512,000 single-sector commands),
// with the pass window on a real terminal (a pseudo-terminal). Beside it from the same run its
// reference, the bare polling loop of the same single-sector commands on the same drive (goal:
// at most twice its time), and the cost of one keyboard poll of the terminal.
#include <benchmark/benchmark.h>

#include "ata/drive_handle.h"
#include "pty_program_screen.h"
#include "surface/surface_wait.h"
#include "surface/verify_pass_window.h"
#include "surface/verify_scan.h"
#include "verify_bench_setup.h"

namespace {

constexpr uint64_t kSectors = 100000000;
constexpr int kBlocks = 2000;
constexpr uint64_t kBlockDistance = kSectors / kBlocks / 256 * 256;
const char* const kProfile =
    "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
    "[drive primary master]\nsectors 100000000\nlatency none\n";

// A run whose pass-1 list holds the blocks, as pass 1 leaves it.
void listBlocks(VerifyRun& run) {
    run.capacity = kSectors;
    run.start = 0;
    run.end = kSectors;
    for (int k = 0; k < kBlocks; ++k)
        run.list1.put(k, {static_cast<uint64_t>(k) * kBlockDistance, 0x40});
    run.count1 = kBlocks;
}

void verifyPass2WithItsWindow(benchmark::State& state) {
    VerifyBenchPc pc(kProfile);
    TerminalProgramScreen screen;
    if (!machineAndScreenReady(state, pc, screen)) return;
    const uint64_t commands = static_cast<uint64_t>(kBlocks) * 256;
    for (auto _ : state) {
        int found = 0;
        const double pass = bestOf(3, [&found] {
            VerifyRun run;
            listBlocks(run);
            VerifyPassWindow window(2, &run.list2);
            const double ns = timedNs([&] { verifyPass2(currentDrive(), run, window); });
            found = run.count2;
            return ns;
        });
        if (found != 0) state.SkipWithError("the healthy drive reported defects");
        const double bare = bestOf(3, [] {
            return timedNs([] {
                for (int k = 0; k < kBlocks; ++k) {
                    const auto lba =
                        static_cast<uint32_t>(static_cast<uint64_t>(k) * kBlockDistance);
                    benchmark::DoNotOptimize(bareVerifyLoop(lba, 256, 1));
                }
            });
        });
        const double keys = bestOf(3, [commands] {
            return timedNs([commands] {
                for (uint64_t i = 0; i < commands; ++i) benchmark::DoNotOptimize(escPressed());
            });
        });
        countAgainstTheBareLoop(state, pass, bare, commands);
        state.counters["ns_per_key_poll"] = keys / static_cast<double>(commands);
    }
}
BENCHMARK(verifyPass2WithItsWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
