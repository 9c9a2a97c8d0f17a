// READ VERIFY SECTORS of 256 sectors on a drive without latency, issued and polled through the
// port functions of pc.h the way the verify test does it: the seven command-block bytes, then
// the status register until BSY clears, then ERR. Goal: at least 300,000 commands per second.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/pc.h"
#include "sim/virtual_pc.h"

namespace {

std::unique_ptr<sim::VirtualPc> zeroLatencyMachine() {
    sim::Profile profile;
    std::string error;
    sim::parseProfile(
        "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
        "[drive primary master]\nsectors 200000000\nlatency none\n",
        &profile, &error);
    return sim::VirtualPc::create(profile, &error);
}

void verifyCommands(benchmark::State& state) {
    auto pc = zeroLatencyMachine();
    platform::setMachine(pc.get());
    uint32_t lba = 0;
    int64_t failures = 0;
    for (auto _ : state) {
        outportb(0x1F1, 0x00);
        outportb(0x1F2, 0x00);  // 256 sectors
        outportb(0x1F3, static_cast<uint8_t>(lba));
        outportb(0x1F4, static_cast<uint8_t>(lba >> 8));
        outportb(0x1F5, static_cast<uint8_t>(lba >> 16));
        outportb(0x1F6, static_cast<uint8_t>(0xE0 | ((lba >> 24) & 0x0F)));
        outportb(0x1F7, 0x40);
        uint8_t status;
        while ((status = inportb(0x1F7)) & 0x80) {
        }
        failures += status & 0x01;
        lba = (lba + 256) % 199999744u;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["commands/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = static_cast<double>(failures);
    platform::setMachine(nullptr);
}
BENCHMARK(verifyCommands);

}  // namespace
