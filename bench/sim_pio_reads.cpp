// PIO reads of 256-sector READ SECTORS commands through 32-bit string transfers (REP INSD of
// 128 dwords per block, then the status register until BSY clears and DRQ is up again), on a
// drive without latency. Goal: at least 500 MB/s.
#include <benchmark/benchmark.h>

#include <vector>

#include "sim_bench_machine.h"

namespace {

void pioReads32(benchmark::State& state) {
    ZeroLatencyMachine machine;
    if (!machine.ok()) state.SkipWithError("no machine");
    std::vector<uint32_t> buffer(256 * 128);
    uint32_t lba = 0;
    for (auto _ : state) {
        issue256(0x20, lba);
        for (int block = 0; block < 256; ++block) {
            if (!(waitNotBusy() & 0x08)) state.SkipWithError("no DRQ");
            insd(0x1F0, &buffer[static_cast<size_t>(block) * 128], 128);
        }
        waitNotBusy();
        benchmark::DoNotOptimize(buffer.data());
        lba = (lba + 256) % 199999744u;
    }
    state.SetBytesProcessed(state.iterations() * 256 * 512);
}
BENCHMARK(pioReads32);

}  // namespace
