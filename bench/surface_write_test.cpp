// The write test over a zero-latency virtual drive, 256 sectors a command upward over 2^17
// sectors, with its window ("Идет запись") on a real terminal (a pseudo-terminal) whose
// keyboard it polls between the commands. The range is written once before the timing, so that
// the sparse medium holds every sector and the rounds measure rewriting, not its growth. Beside
// it from the same run its reference, the bare polling loop of the same commands on the same
// drive (goal: at most twice its time): WRITE SECTORS, every block's image with its LBA written
// as 128 dwords once DRQ is up, then the status until BSY clears.
#include <benchmark/benchmark.h>

#include <cstring>

#include "ata/drive_handle.h"
#include "pty_program_screen.h"
#include "surface/write_test.h"
#include "surface/write_test_screen.h"
#include "verify_bench_setup.h"

namespace {

constexpr uint64_t kRangeSectors = uint64_t{1} << 17;
const char* const kProfile =
    "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
    "[drive primary master]\nsectors 100000000\nlatency none\n";

uint64_t bareWriteLoop(uint64_t commands) {
    uint32_t image[128];
    uint8_t* bytes = reinterpret_cast<uint8_t*>(image);
    fillWriteImage(bytes);
    uint64_t failed = 0;
    for (uint64_t i = 0; i < commands; ++i) {
        const auto lba = static_cast<uint32_t>(i * 256);
        bareIssue(0x30, lba, 0);
        for (uint32_t s = 0; s < 256; ++s) {
            if (!(bareWaitNotBusy() & 0x08)) break;
            const uint32_t sector = lba + s;
            std::memcpy(bytes, &sector, sizeof sector);
            outsd(currentDrive().ports().base, image, 128);
        }
        failed += bareWaitNotBusy() & 0x01;
    }
    return failed;
}

void writeTestWithItsWindow(benchmark::State& state) {
    VerifyBenchPc pc(kProfile);
    TerminalProgramScreen screen;
    if (!machineAndScreenReady(state, pc, screen)) return;
    WritePlan plan;
    plan.start = 0;
    plan.end = kRangeSectors;
    plan.sectorsPerCommand = 256;
    const uint64_t commands = kRangeSectors / 256;
    uint64_t failed = 0;
    const auto writeOnce = [&] {
        const WriteOutcome outcome = runWriteTest(currentDrive(), plan, *openWriteWindow());
        failed += outcome.failedSteps;
    };
    writeOnce();
    for (auto _ : state) {
        const double test = bestOf(3, [&] { return timedNs(writeOnce); });
        const double bare =
            bestOf(3, [&] { return timedNs([&] { failed += bareWriteLoop(commands); }); });
        if (failed != 0) state.SkipWithError("the healthy drive refused writes");
        const double bytes = static_cast<double>(kRangeSectors) * 512;
        state.counters["us_per_command"] = test / static_cast<double>(commands) / 1e3;
        state.counters["bare_loop_us_per_command"] = bare / static_cast<double>(commands) / 1e3;
        state.counters["times_the_bare_loop"] = test / bare;
        state.counters["MB_per_s"] = bytes / test * 1e3;
        state.counters["bare_loop_MB_per_s"] = bytes / bare * 1e3;
    }
}
BENCHMARK(writeTestWithItsWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
