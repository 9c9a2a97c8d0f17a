// The reference the QEMU test measures MORV against: the shortest register sequence the ATA
// standard allows for a run of 256-sector commands on the primary channel's master (1F0h, through
// ioperm), timed as a whole loop in the same guest. Per command: the task file (count, LBA
// low/mid/high, device, command), then one status read per poll until BSY clears; a read takes
// each DRQ block with one string input of 128 doublewords after its status poll.
//
//   register_loop verify|read START END REPETITIONS
//
// prints "commands=N best_ns=T" for the fastest repetition (T: the whole loop) and ends 0, or
// says what went wrong and ends 1.
#include <sys/io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr unsigned short kBase = 0x1F0;
constexpr uint8_t kBsy = 0x80, kDrq = 0x08, kErr = 0x01;
constexpr uint8_t kReadSectors = 0x20, kReadVerifySectors = 0x40;
constexpr uint64_t kBlock = 256;
// A status that never clears (no drive, a hung one) ends the probe instead of the guest's time.
constexpr long kPollLimit = 100000000;

uint64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// The status once BSY is clear; false when it never cleared.
bool notBusy(uint8_t* status) {
    for (long i = 0; i < kPollLimit; ++i) {
        *status = inb(kBase + 7);
        if (!(*status & kBsy)) return true;
    }
    return false;
}

void issue(uint8_t command, uint64_t lba, uint64_t count) {
    outb(static_cast<uint8_t>(count & 0xFF), kBase + 2);  // 256 is written as 0
    outb(static_cast<uint8_t>(lba), kBase + 3);
    outb(static_cast<uint8_t>(lba >> 8), kBase + 4);
    outb(static_cast<uint8_t>(lba >> 16), kBase + 5);
    outb(static_cast<uint8_t>(0xE0 | ((lba >> 24) & 0x0F)), kBase + 6);
    outb(command, kBase + 7);
}

// One pass over [start, end); false with a message when a command failed.
bool pass(bool read, uint64_t start, uint64_t end) {
    static uint32_t sector[128];
    uint8_t status = 0;
    for (uint64_t lba = start; lba < end; lba += kBlock) {
        const uint64_t count = end - lba < kBlock ? end - lba : kBlock;
        issue(read ? kReadSectors : kReadVerifySectors, lba, count);
        if (!read) {
            if (!notBusy(&status) || (status & kErr)) {
                std::fprintf(stderr, "verify at %llu: status %02x\n",
                             static_cast<unsigned long long>(lba), status);
                return false;
            }
            continue;
        }
        for (uint64_t s = 0; s < count; ++s) {
            if (!notBusy(&status) || (status & kErr) || !(status & kDrq)) {
                std::fprintf(stderr, "read at %llu: status %02x\n",
                             static_cast<unsigned long long>(lba + s), status);
                return false;
            }
            insl(kBase, sector, 128);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || (std::strcmp(argv[1], "verify") != 0 && std::strcmp(argv[1], "read") != 0)) {
        std::fprintf(stderr, "usage: register_loop verify|read START END REPETITIONS\n");
        return 1;
    }
    const bool read = std::strcmp(argv[1], "read") == 0;
    const uint64_t start = std::strtoull(argv[2], nullptr, 10);
    const uint64_t end = std::strtoull(argv[3], nullptr, 10);
    const int repetitions = std::atoi(argv[4]);
    if (start >= end || end > (1u << 28) || repetitions < 1) {
        std::fprintf(stderr, "bad range or repetitions\n");
        return 1;
    }
    if (ioperm(kBase, 8, 1) != 0) {
        std::perror("ioperm");
        return 1;
    }
    // The device control register stays as MORV left it (interrupts as the drive raises them
    // for MORV too): the two loops differ only in their command sequences.
    outb(0xE0, kBase + 6);  // the master
    uint8_t status = 0;
    if (!notBusy(&status)) {
        std::fprintf(stderr, "the drive stays busy\n");
        return 1;
    }
    uint64_t best = 0;
    for (int r = 0; r < repetitions; ++r) {
        const uint64_t from = nowNs();
        if (!pass(read, start, end)) return 1;
        const uint64_t took = nowNs() - from;
        if (r == 0 || took < best) best = took;
    }
    std::printf("commands=%llu best_ns=%llu\n",
                static_cast<unsigned long long>((end - start + kBlock - 1) / kBlock),
                static_cast<unsigned long long>(best));
    return 0;
}
