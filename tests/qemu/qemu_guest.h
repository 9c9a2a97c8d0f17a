// A small Linux guest in qemu-system-x86_64 that runs the static MORV against QEMU's own ATA
// devices: a disk on the PIIX IDE controller's primary channel (MORV drives its ports with
// --direct; no kernel driver holds them), a disk of the same identity on an AHCI controller
// (/dev/sda, for the pass-through machine), and a virtio exchange disk (/dev/vda) through which
// the guest hands files to the host. The serial console is the pane of a tmux session: the test
// types shell commands and MORV's keys into it and reads the screen back.
//
// One guest serves the whole test program: it boots on first use. When it cannot be prepared
// here (no QEMU, no static busybox, no kernel package, no static morv) the tests skip with the
// reason, unless MORV_REQUIRE_QEMU=1 (CI sets it): then that is a failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "support/tmux_session.h"

struct GuestDiskIdentity {
    const char* model;
    const char* serial;
    const char* firmware;
    uint64_t sectors;
};

// Both ATA disks carry it: the passports of the two machines must agree.
inline constexpr GuestDiskIdentity kGuestDisk = {"MORV QEMU TEST DISK", "MQ-0001-PIIX", "QFW1.20",
                                                 150000};

// The bytes the host writes into sector `lba` of both disk images before the guest boots (a
// handful of sectors carry them; the rest of the image is zeros).
std::string guestSectorPattern(uint64_t lba);
// The sectors that carry the pattern.
bool guestSectorPatterned(uint64_t lba);

class QemuGuest {
  public:
    // A command that ends (a shell line, one MORV run) may take this long in a guest emulated
    // on a loaded two-core machine.
    static constexpr std::chrono::milliseconds kCommandDeadline{120000};

    // The guest of this test program, booted on the first call; null with the reason in `why`
    // when there is none. `cannotRunHere` tells a machine that lacks what the guest needs (QEMU,
    // busybox-static, the kernel package, the static morv) from a guest that failed to boot.
    static QemuGuest* shared(std::string* why, bool* cannotRunHere);

    TmuxSession& pane() { return *pane_; }

    // Types `command` into the guest's shell (the screen is cleared first) and waits for it to
    // end: its exit status, or nullopt when the deadline passed.
    std::optional<int> run(const std::string& command,
                           std::chrono::milliseconds deadline = kCommandDeadline);
    // Types `command` and returns at once; finish() waits for it. For MORV, which the test
    // drives while it runs.
    int begin(const std::string& command);
    std::optional<int> finish(int tag, std::chrono::milliseconds deadline = kCommandDeadline);

    // The file at `guestPath` as the guest holds it, through the exchange disk; nullopt when
    // the guest cannot read it.
    std::optional<std::string> fetch(const std::string& guestPath);

    // `count` bytes at `offset` of a disk image as the host sees it now.
    std::string piixImageBytes(uint64_t offset, size_t count) const;
    std::string sataImageBytes(uint64_t offset, size_t count) const;

    ~QemuGuest();

  private:
    QemuGuest() = default;
    static std::unique_ptr<QemuGuest> boot(std::string* why, bool* cannotRunHere);

    std::string folder_;
    std::unique_ptr<TmuxSession> pane_;
    int lastTag_ = 0;
};

bool qemuRequired();

// The raw register loop built with the test (/bin/register_loop in the guest); empty where the
// build has none.
std::string registerLoopProgram();

// Use in SetUp: returns from it when there is no guest: skipped where it cannot run here (a
// failure under MORV_REQUIRE_QEMU=1), failed where it did not boot.
#define MORV_NEED_QEMU_GUEST(guest)                                                      \
    do {                                                                                 \
        std::string why_;                                                                \
        bool cannotRunHere_ = false;                                                     \
        (guest) = QemuGuest::shared(&why_, &cannotRunHere_);                             \
        if ((guest) == nullptr) {                                                        \
            if (!cannotRunHere_) FAIL() << "the QEMU guest did not come up: " << why_;   \
            if (qemuRequired())                                                          \
                FAIL() << "MORV_REQUIRE_QEMU=1 but the QEMU guest cannot run: " << why_; \
            GTEST_SKIP() << "the QEMU guest cannot run here: " << why_;                  \
        }                                                                                \
    } while (0)
