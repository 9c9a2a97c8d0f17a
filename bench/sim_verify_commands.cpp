// READ VERIFY SECTORS of 256 sectors on a drive without latency, issued and polled through the
// port functions of pc.h the way the verify test does it: the seven command-block bytes, then
// the status register until BSY clears, then ERR. Goal: at least 300,000 commands per second.
#include <benchmark/benchmark.h>

#include "sim_bench_machine.h"

namespace {

void verifyCommands(benchmark::State& state) {
    ZeroLatencyMachine machine;
    if (!machine.ok()) state.SkipWithError("no machine");
    uint32_t lba = 0;
    int64_t failures = 0;
    for (auto _ : state) {
        issue256(0x40, lba);
        uint8_t status = waitNotBusy();
        failures += status & 0x01;
        lba = (lba + 256) % 199999744u;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["commands/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(verifyCommands);

}  // namespace
