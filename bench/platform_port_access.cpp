// One port access through the platform interface (inportb/outportb -> the current machine's
// bus -> the device's virtual in8/out8) to a device that does next to nothing, so the figure is
// the cost of the routing itself. Goal: at most 20 ns per access.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/machine.h"
#include "platform/pc.h"

namespace {

class LatchDevice final : public platform::IoDevice {
public:
    uint8_t in8(uint16_t) override { return value_; }
    void out8(uint16_t, uint8_t value) override { value_ = value; }

private:
    uint8_t value_ = 0x50;
};

class BenchMachine final : public platform::Machine {
public:
    BenchMachine() : Machine(std::make_unique<platform::ScaledClock>()) {
        bus().attach(0x1F0, 8, &device_);
    }
    ~BenchMachine() override { bus().detach(0x1F0, 8); }
    const char* name() const override { return "bench"; }
    uint64_t readTsc() override { return platform::hostSteadyNs(); }
    std::string openAtaChannel(uint16_t, uint16_t) override { return ""; }

private:
    LatchDevice device_;
};

void BM_inportb(benchmark::State& state) {
    BenchMachine machine;
    platform::setMachine(&machine);
    for (auto _ : state) benchmark::DoNotOptimize(inportb(0x1F7));
    platform::setMachine(nullptr);
}
BENCHMARK(BM_inportb);

void BM_outportb(benchmark::State& state) {
    BenchMachine machine;
    platform::setMachine(&machine);
    uint8_t value = 0;
    for (auto _ : state) {
        outportb(0x1F6, value++);
        benchmark::ClobberMemory();
    }
    platform::setMachine(nullptr);
}
BENCHMARK(BM_outportb);

// A 16-bit access to an 8-bit device: two byte accesses through the default splitting.
void BM_inportSplit(benchmark::State& state) {
    BenchMachine machine;
    platform::setMachine(&machine);
    for (auto _ : state) benchmark::DoNotOptimize(inport(0x1F4));
    platform::setMachine(nullptr);
}
BENCHMARK(BM_inportSplit);

}  // namespace
