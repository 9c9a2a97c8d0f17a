// Reads of a drive whose medium is an image file, against a plain read of the same file in
// 128 KiB blocks (as dd bs=128k reads it) in the same iteration: through the speed graph's READ
// path (256-sector READ SECTORS, the blocks skipped as the graph skips them) and through the
// drive's registers directly (REP INSD of each block). The file, 256 MiB of varied bytes, is
// read once before the first figure so that every pass finds it in the page cache. Goal: at
// least half of the plain read's rate.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ata/drive_handle.h"
#include "platform/clock.h"
#include "sim_bench_machine.h"
#include "surface/speed_graph_scan.h"
#include "verify_bench_setup.h"

namespace {

constexpr uint64_t kFileBytes = 256ull << 20;
constexpr uint64_t kCommands = kFileBytes / (256 * 512);

// The image file, made once for the whole run and removed at exit.
class ImageFile {
  public:
    ImageFile() {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/morv_bench_image_XXXXXX";
        const int fd = mkstemp(path_.data());
        if (fd < 0) return;
        std::vector<uint8_t> block(1 << 20);
        for (uint64_t at = 0; at < kFileBytes; at += block.size()) {
            for (size_t i = 0; i < block.size(); i += 8) block[i] = static_cast<uint8_t>(at + i);
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
                ::close(fd);
                return;
            }
        }
        ::close(fd);
        ok_ = true;
        plainReadNs();  // into the page cache
    }
    ~ImageFile() { std::remove(path_.c_str()); }
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

    // The whole file read with one pread per 128 KiB; host nanoseconds.
    uint64_t plainReadNs() const {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<uint8_t> block(128 << 10);
        const uint64_t start = platform::hostSteadyNs();
        for (uint64_t at = 0; fd >= 0 && at < kFileBytes; at += block.size()) {
            if (pread(fd, block.data(), block.size(), static_cast<off_t>(at)) <= 0) break;
            benchmark::DoNotOptimize(block.data());
        }
        const uint64_t took = platform::hostSteadyNs() - start;
        if (fd >= 0) ::close(fd);
        return took;
    }

  private:
    std::string path_;
    bool ok_ = false;
};

const ImageFile& imageFile() {
    static const ImageFile file;
    return file;
}

std::string imageProfile() {
    return "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
           "[drive primary master]\nlatency none\nimage " +
           imageFile().path() + "\n";
}

double mbPerSecond(uint64_t bytes, uint64_t ns) {
    return static_cast<double>(bytes) * 1e3 / static_cast<double>(ns);
}

// One pass over the drive through `readCommand` per iteration, then the plain read.
template <class ReadCommand>
void readTheImage(benchmark::State& state, ReadCommand readCommand) {
    if (!imageFile().ok()) {
        state.SkipWithError("cannot make the image file");
        return;
    }
    VerifyBenchPc pc(imageProfile());
    if (!pc.ok()) {
        state.SkipWithError(pc.error().c_str());
        return;
    }
    uint64_t driveNs = 0, plainNs = 0;
    for (auto _ : state) {
        const uint64_t start = platform::hostSteadyNs();
        for (uint64_t c = 0; c < kCommands; ++c) {
            if (!readCommand(c * 256)) {
                state.SkipWithError("a read failed");
                return;
            }
        }
        driveNs += platform::hostSteadyNs() - start;
        plainNs += imageFile().plainReadNs();
    }
    const uint64_t bytes = static_cast<uint64_t>(state.iterations()) * kFileBytes;
    const double drive = mbPerSecond(bytes, driveNs), plain = mbPerSecond(bytes, plainNs);
    state.counters["drive_MBps"] = drive;
    state.counters["pread_128k_MBps"] = plain;
    state.counters["share_of_pread_percent"] = 100.0 * drive / plain;
}

void imageReadsThroughTheSpeedGraph(benchmark::State& state) {
    readTheImage(state, [](uint64_t lba) { return readBlock256(currentDrive(), lba) == 1; });
}
BENCHMARK(imageReadsThroughTheSpeedGraph)->Unit(benchmark::kMillisecond)->UseRealTime();

// REP INSD of 128 dwords per block, then the status until BSY clears.
void imageReadsThroughTheRegisters(benchmark::State& state) {
    std::vector<uint32_t> buffer(256 * 128);
    readTheImage(state, [&buffer](uint64_t lba) {
        issue256(0x20, static_cast<uint32_t>(lba));
        for (int block = 0; block < 256; ++block) {
            if (!(waitNotBusy() & 0x08)) return false;
            insd(0x1F0, &buffer[static_cast<size_t>(block) * 128], 128);
        }
        waitNotBusy();
        benchmark::DoNotOptimize(buffer.data());
        return true;
    });
}
BENCHMARK(imageReadsThroughTheRegisters)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
