// Pass 1 of the verify test over a zero-latency virtual drive of 10^8 sectors: the program's
// own cost per 256-sector command with its list handling and progress calls included (the
// window's drawing left out). Goal: at most 1 µs per command.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ata/channel.h"
#include "ata/tsc_stopwatch.h"
#include "services/config.h"
#include "sim/profile.h"
#include "sim/virtual_pc.h"
#include "surface/verify_scan.h"
#include "xms/xms_block.h"

namespace {

class CountingObserver : public VerifyObserver {
  public:
    void progress(uint64_t done, uint64_t total) override { last = done * 52 / total; }
    uint64_t last = 0;
};

void verifyPass1OverAHundredMillionSectors(benchmark::State& state) {
    sim::Profile profile;
    std::string error;
    const std::string text =
        "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
        "[drive primary master]\nsectors 100000000\nlatency none\ndefect unc 5000000 count 64\n";
    if (!sim::parseProfile(text, &profile, &error)) state.SkipWithError(error.c_str());
    auto pc = sim::VirtualPc::create(profile, &error);
    if (!pc) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::setMachine(pc.get());
    configRecord = defaultConfigRecord();
    channel = Channel{};
    channel.base = 0x1F0;
    channel.control = 0x3F6;
    channel.derivePorts();
    tscCalibrate();
    xmsInitRegistry();
    uint64_t commands = 0;
    for (auto _ : state) {
        VerifyRun run;
        run.capacity = 100000000;
        run.start = 0;
        run.end = run.capacity;
        CountingObserver observer;
        verifyPass1(run, observer);
        benchmark::DoNotOptimize(run.count1);
        commands += run.end / 256;
    }
    state.counters["s/command"] = benchmark::Counter(
        static_cast<double>(commands), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    xmsReleaseAll();
    platform::setMachine(nullptr);
}
BENCHMARK(verifyPass1OverAHundredMillionSectors)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
