// PIO reads of 256-sector READ SECTORS commands through 32-bit string transfers (REP INSD of
// 128 dwords per block, then the status register until BSY clears and DRQ is up again), on a
// drive without latency. Goal: at least 500 MB/s.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

uint8_t waitNotBusy() {
    uint8_t status;
    while ((status = inportb(0x1F7)) & 0x80) {
    }
    return status;
}

void pioReads32(benchmark::State& state) {
    auto pc = zeroLatencyMachine();
    platform::setMachine(pc.get());
    std::vector<uint32_t> buffer(256 * 128);
    uint32_t lba = 0;
    for (auto _ : state) {
        outportb(0x1F1, 0x00);
        outportb(0x1F2, 0x00);
        outportb(0x1F3, static_cast<uint8_t>(lba));
        outportb(0x1F4, static_cast<uint8_t>(lba >> 8));
        outportb(0x1F5, static_cast<uint8_t>(lba >> 16));
        outportb(0x1F6, static_cast<uint8_t>(0xE0 | ((lba >> 24) & 0x0F)));
        outportb(0x1F7, 0x20);
        for (int block = 0; block < 256; ++block) {
            if (!(waitNotBusy() & 0x08)) state.SkipWithError("no DRQ");
            insd(0x1F0, &buffer[static_cast<size_t>(block) * 128], 128);
        }
        waitNotBusy();
        benchmark::DoNotOptimize(buffer.data());
        lba = (lba + 256) % 199999744u;
    }
    state.SetBytesProcessed(state.iterations() * 256 * 512);
    platform::setMachine(nullptr);
}
BENCHMARK(pioReads32);

}  // namespace
