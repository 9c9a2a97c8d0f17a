// The speed graph's plot loop over a zero-latency virtual drive, as the graph screen runs it:
// the system timer at its fast rate, the register status line frozen, the text screen suspended
// on a real terminal (a pseudo-terminal), and the keyboard poll of the graphics screen (the keys
// typed in the terminal, then the text screen's queue) as the key source that the loop asks
// after every command. The graphics screen itself is not opened (its drawing is not the loop's
// work); the observer only counts the points. Beside each mode its reference from the same run, the
// bare polling loop of the same commands on the same drive (goal: at most twice its time): READ
// VERIFY of 256 sectors for "Верификация", READ SECTORS of 256 with the data taken in 32-bit words
// for "Чтение".
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "ata/drive_handle.h"
#include "ata/status_refresh.h"
#include "gfx/backends/graph_keys.h"
#include "platform/keyboard.h"
#include "pty_program_screen.h"
#include "surface/speed_graph_scan.h"
#include "surface/speed_graph_timer.h"
#include "verify_bench_setup.h"

namespace {

const char* const kProfile =
    "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
    "[drive primary master]\nsectors 100000000\nlatency none\n";
// The speed the graph is scaled to; on a drive without latency any will do (only the colours
// depend on it).
constexpr uint32_t kRefSpeedKBps = 1'000'000;

class CountingPoints : public SpeedGraphObserver {
  public:
    void begin(int, int) override {}
    void point(const GraphPoint& p) override {
        ++points;
        if (p.colour != graph_colour::kNormal) ++marked;
    }
    int points = 0;
    int marked = 0;
};

// READ SECTORS of 256 at each of `commands` LBAs from 0, every block's data read as 128
// dwords once DRQ is up, then the status until BSY clears; the commands that ended with ERR.
uint64_t bareReadLoop(uint64_t commands) {
    std::vector<uint32_t> block(128);
    uint64_t failed = 0;
    for (uint64_t i = 0; i < commands; ++i) {
        bareIssue(0x20, static_cast<uint32_t>(i * 256), 0);
        for (int b = 0; b < 256; ++b) {
            if (!(bareWaitNotBusy() & 0x08)) break;
            insd(currentDrive().ports().base, block.data(), block.size());
        }
        failed += bareWaitNotBusy() & 0x01;
    }
    benchmark::DoNotOptimize(block.data());
    return failed;
}

// The graphics screen's keyboard poll, which reads the terminal on standard input: the
// pseudo-terminal stands in on descriptor 0 while the object lives. Standard input must be open
// before the pseudo-terminal is (see standardInputOpen).
class GraphKeyboard {
  public:
    explicit GraphKeyboard(int terminal) : savedStdin_(dup(STDIN_FILENO)) {
        dup2(terminal, STDIN_FILENO);
        keys_ = std::make_unique<gfx::GraphKeys>(platform::keySource(), true);
        platform::setKeySource(keys_.get());
    }
    ~GraphKeyboard() {
        platform::setKeySource(keys_->previous());
        dup2(savedStdin_, STDIN_FILENO);
        close(savedStdin_);
    }
    GraphKeyboard(const GraphKeyboard&) = delete;
    GraphKeyboard& operator=(const GraphKeyboard&) = delete;

  private:
    int savedStdin_;
    std::unique_ptr<gfx::GraphKeys> keys_;
};

// A closed standard input gets /dev/null, so that no descriptor opened later (the
// pseudo-terminal's) lands on 0 and is then replaced there.
void standardInputOpen() {
    if (fcntl(STDIN_FILENO, F_GETFD) < 0) open("/dev/null", O_RDONLY);
}

// Arguments: the sectors plotted, and 1 for "Чтение" (0 "Верификация").
void plotLoop(benchmark::State& state) {
    standardInputOpen();
    VerifyBenchPc pc(kProfile);
    TerminalProgramScreen screen;
    if (!machineAndScreenReady(state, pc, screen)) return;
    GraphRun run;
    run.start = 0;
    run.end = static_cast<uint64_t>(state.range(0));
    run.readMode = state.range(1) != 0;
    run.autoSpeed = false;
    run.refSpeed = kRefSpeedKBps;
    const GraphScale scale = graphScale(run.end, run.refSpeed);
    const uint64_t commands = run.end / kGraphBlockSectors;
    statusFreeze = 1;
    speedUpSystemTimer();
    screen.app().suspend();
    {
        GraphKeyboard keyboard(screen.terminalFd());
        for (auto _ : state) {
            CountingPoints points;
            PlotEnd end = PlotEnd::kRange;
            const double plot = bestOf(3, [&] {
                points = CountingPoints{};
                return timedNs([&] { end = plotSpeedGraph(currentDrive(), run, scale, points); });
            });
            if (end != PlotEnd::kRange) state.SkipWithError("the plot did not reach its end");
            if (points.marked != 0) state.SkipWithError("the healthy drive plotted slow or failed");
            const double bare = bestOf(3, [&] {
                return timedNs([&] {
                    benchmark::DoNotOptimize(run.readMode ? bareReadLoop(commands)
                                                          : bareVerifyLoop(0, commands, 0));
                });
            });
            countAgainstTheBareLoop(state, plot, bare, commands);
            state.counters["points"] = points.points;
            if (run.readMode) {
                const double bytes = static_cast<double>(run.end) * 512;
                state.counters["MB_per_s"] = bytes / plot * 1e3;
                state.counters["bare_loop_MB_per_s"] = bytes / bare * 1e3;
            }
        }
    }
    screen.app().resume();
    restoreSystemTimer();
    statusFreeze = 0;
}
BENCHMARK(plotLoop)
    ->ArgNames({"sectors", "read"})
    ->Args({100000000, 0})
    ->Args({5000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
