// A firmware file for DOWNLOAD MICROCODE. Input: an options byte (bit 0: temporary download;
// bit 1: claim one block more than the file holds), then the file. The file's block count is its
// whole 512-byte blocks and leaves it rewound; a download of that many blocks to the virtual
// drive ends done with every block received, in order; one claiming a block the file lacks
// fails; a count of 0 sends nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ata/ata_registers.h"
#include "drivecfg/microcode_download.h"
#include "fuzz_machine.h"
#include "memory_file.h"
#include "sim/ata_channel.h"
#include "sim/drive.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "microcode property broken: %s\n", what);
    std::abort();
}

void expect(bool ok, const char* what) {
    if (!ok) fail(what);
}

class Watch final : public MicrocodeWatch {
  public:
    void sendingBlock(uint32_t index, uint32_t total) override {
        expect(index == next_++ && total == total_, "blocks announced in order");
    }
    explicit Watch(uint32_t total) : total_(total) {}
    uint32_t announced() const { return next_; }

  private:
    uint32_t next_ = 0;
    uint32_t total_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    sim::Drive& drive = *fuzzMachine().channel(0x1F0)->drive(0);
    const bool temporary = data[0] & 1, claimMore = data[0] & 2;
    MemoryFile memory(data + 1, size - 1);
    std::FILE* file = std::fopen(memory.path().c_str(), "rb");
    expect(file != nullptr, "open");

    const uint32_t blocks = microcodeBlockCount(file);
    expect(blocks == (size - 1) / 512, "whole blocks counted");
    expect(std::ftell(file) == 0, "rewound");

    const uint32_t sent = claimMore ? blocks + 1 : blocks;
    const uint64_t before = drive.microcodeBytes();
    Watch watch(sent);
    const MicrocodeResult result = sendMicrocode(currentDrive(), file, sent, temporary, watch);
    std::fclose(file);
    if (sent == 0) {
        expect(result == MicrocodeResult::kBadSize && watch.announced() == 0, "nothing to send");
        expect(drive.microcodeBytes() == before, "nothing sent");
    } else if (claimMore) {
        expect(result == MicrocodeResult::kFailed, "a block the file lacks");
        expect(drive.microcodeBytes() - before == uint64_t{blocks} * 512, "the blocks it has");
        ataSoftReset(10);  // the drive still waits for the missing block
    } else {
        expect(result == MicrocodeResult::kDone, "done");
        expect(watch.announced() == blocks, "every block announced");
        expect(drive.microcodeBytes() - before == uint64_t{blocks} * 512, "every block received");
    }
    return 0;
}
