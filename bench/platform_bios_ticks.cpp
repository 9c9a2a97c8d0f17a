// The BIOS tick count as a status poll reads it on every pass (biosTicks through the current
// machine, a PC on the host's real-time clock), beside its references from the same run: one
// read of the host's steady clock and one bare read of the time-stamp counter.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/clock.h"
#include "platform/host_tsc.h"
#include "platform/machine.h"
#include "platform/pc.h"

namespace {

class BenchMachine final : public platform::Machine {
  public:
    BenchMachine() : Machine(std::make_unique<platform::ScaledClock>()) {}
    const char* name() const override { return "bench"; }
    uint64_t readTsc() override { return platform::hostReadTsc(); }
    std::string openAtaChannel(uint16_t, uint16_t) override { return ""; }
};

void biosTicksOnEachPoll(benchmark::State& state) {
    BenchMachine machine;
    platform::setMachine(&machine);
    for (auto _ : state) benchmark::DoNotOptimize(biosTicks());
    platform::setMachine(nullptr);
}
BENCHMARK(biosTicksOnEachPoll);

void steadyClockReference(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::hostSteadyNs());
}
BENCHMARK(steadyClockReference);

void timeStampCounterReference(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::hostReadTsc());
}
BENCHMARK(timeStampCounterReference);

}  // namespace
