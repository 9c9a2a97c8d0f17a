#include "platform/host/pass_through_protocols.h"

#include <cstdint>

namespace platform {

namespace {

constexpr size_t kSector = 512;
constexpr uint32_t kSecond = 1000;
// Commands that run as long as the medium is large: the erase, the captive self-tests and
// microcode activation on a big, slow drive.
constexpr uint32_t kHours = 6 * 3600 * kSecond;

// How many sectors the data phase moves.
enum class Length {
    // Also for commands whose count register is not a transfer length, such as READ VERIFY, which
    // moves no sectors to the host.
    kNone,
    kOne,          // one sector whatever the count says (IDENTIFY, SMART data, passwords)
    kCount28,      // the count register, 0 meaning 256
    kCount48,      // the count and its previous byte, 0 meaning 65536
    kCountNoZero,  // the count register, 0 meaning none (SMART logs)
    kMicrocode,    // the count, with LBA low as its high byte (DOWNLOAD MICROCODE)
};

// One row per command or subcommand. The rows that use kCount48 also set extend, since the count's
// previous byte exists only in a 48-bit command.
struct Entry {
    uint8_t command;
    int feature;  // the SMART or SET MAX subcommand; -1: any
    const char* name;
    AtaProtocol protocol;
    bool extend;
    Length length;
    uint32_t timeoutMs;
};

// Entry::feature is an int so that -1 lies outside the 0 to 255 a feature register can hold.
constexpr int kAny = -1;
constexpr uint8_t kSmart = 0xB0;
constexpr uint8_t kSmartExecuteOffline = 0xD4;
constexpr uint8_t kCaptiveSelfTestFlag = 0x80;

using P = AtaProtocol;
// Rows are tried from the top and the first match wins, so a kAny row placed above a subcommand
// row of the same command would hide it. The SMART and SET MAX rows name their feature, which
// leaves the other subcommands of B0h and F9h without a phase.
constexpr Entry kTable[] = {
    {0x00, kAny, "NOP", P::kNonData, false, Length::kNone, 30 * kSecond},
    {0x10, kAny, "RECALIBRATE", P::kNonData, false, Length::kNone, 30 * kSecond},
    {0x20, kAny, "READ SECTORS", P::kPioIn, false, Length::kCount28, 60 * kSecond},
    {0x21, kAny, "READ SECTORS (no retry)", P::kPioIn, false, Length::kCount28, 60 * kSecond},
    {0x24, kAny, "READ SECTORS EXT", P::kPioIn, true, Length::kCount48, 120 * kSecond},
    {0x27, kAny, "READ NATIVE MAX ADDRESS EXT", P::kNonData, true, Length::kNone, 30 * kSecond},
    {0x30, kAny, "WRITE SECTORS", P::kPioOut, false, Length::kCount28, 60 * kSecond},
    {0x31, kAny, "WRITE SECTORS (no retry)", P::kPioOut, false, Length::kCount28, 60 * kSecond},
    {0x34, kAny, "WRITE SECTORS EXT", P::kPioOut, true, Length::kCount48, 120 * kSecond},
    {0x37, kAny, "SET MAX ADDRESS EXT", P::kNonData, true, Length::kNone, 30 * kSecond},
    {0x40, kAny, "READ VERIFY SECTORS", P::kNonData, false, Length::kNone, 60 * kSecond},
    {0x41, kAny, "READ VERIFY SECTORS (no retry)", P::kNonData, false, Length::kNone, 60 * kSecond},
    {0x42, kAny, "READ VERIFY SECTORS EXT", P::kNonData, true, Length::kNone, 120 * kSecond},
    {0x50, kAny, "FORMAT TRACK", P::kPioOut, false, Length::kOne, 60 * kSecond},
    {0x70, kAny, "SEEK", P::kNonData, false, Length::kNone, 30 * kSecond},
    {0x90, kAny, "EXECUTE DEVICE DIAGNOSTIC", P::kDeviceDiagnostic, false, Length::kNone,
     30 * kSecond},
    {0x91, kAny, "INITIALIZE DEVICE PARAMETERS", P::kNonData, false, Length::kNone, 30 * kSecond},
    {0x92, kAny, "DOWNLOAD MICROCODE", P::kPioOut, false, Length::kMicrocode, kHours},
    {0xA1, kAny, "IDENTIFY PACKET DEVICE", P::kPioIn, false, Length::kOne, 30 * kSecond},
    {kSmart, 0xD0, "SMART READ DATA", P::kPioIn, false, Length::kOne, 30 * kSecond},
    {kSmart, 0xD1, "SMART READ THRESHOLDS", P::kPioIn, false, Length::kOne, 30 * kSecond},
    {kSmart, 0xD2, "SMART ATTRIBUTE AUTOSAVE", P::kNonData, false, Length::kNone, 30 * kSecond},
    {kSmart, 0xD4, "SMART EXECUTE OFF-LINE IMMEDIATE", P::kNonData, false, Length::kNone,
     60 * kSecond},
    {kSmart, 0xD5, "SMART READ LOG", P::kPioIn, false, Length::kCountNoZero, 30 * kSecond},
    {kSmart, 0xD6, "SMART WRITE LOG", P::kPioOut, false, Length::kCountNoZero, 30 * kSecond},
    {kSmart, 0xD8, "SMART ENABLE OPERATIONS", P::kNonData, false, Length::kNone, 30 * kSecond},
    {kSmart, 0xD9, "SMART DISABLE OPERATIONS", P::kNonData, false, Length::kNone, 30 * kSecond},
    {kSmart, 0xDA, "SMART RETURN STATUS", P::kNonData, false, Length::kNone, 30 * kSecond},
    {0xC6, kAny, "SET MULTIPLE MODE", P::kNonData, false, Length::kNone, 30 * kSecond},
    {0xE0, kAny, "STANDBY IMMEDIATE", P::kNonData, false, Length::kNone, 60 * kSecond},
    {0xE1, kAny, "IDLE IMMEDIATE", P::kNonData, false, Length::kNone, 60 * kSecond},
    {0xE2, kAny, "STANDBY", P::kNonData, false, Length::kNone, 60 * kSecond},
    {0xE3, kAny, "IDLE", P::kNonData, false, Length::kNone, 60 * kSecond},
    {0xE5, kAny, "CHECK POWER MODE", P::kNonData, false, Length::kNone, 30 * kSecond},
    {0xE6, kAny, "SLEEP", P::kNonData, false, Length::kNone, 30 * kSecond},
    {0xE7, kAny, "FLUSH CACHE", P::kNonData, false, Length::kNone, 60 * kSecond},
    {0xEC, kAny, "IDENTIFY DEVICE", P::kPioIn, false, Length::kOne, 30 * kSecond},
    {0xEF, kAny, "SET FEATURES", P::kNonData, false, Length::kNone, 30 * kSecond},
    {0xF1, kAny, "SECURITY SET PASSWORD", P::kPioOut, false, Length::kOne, 30 * kSecond},
    {0xF2, kAny, "SECURITY UNLOCK", P::kPioOut, false, Length::kOne, 30 * kSecond},
    {0xF3, kAny, "SECURITY ERASE PREPARE", P::kNonData, false, Length::kNone, 30 * kSecond},
    {0xF4, kAny, "SECURITY ERASE UNIT", P::kPioOut, false, Length::kOne, kHours},
    {0xF5, kAny, "SECURITY FREEZE LOCK", P::kNonData, false, Length::kNone, 30 * kSecond},
    {0xF6, kAny, "SECURITY DISABLE PASSWORD", P::kPioOut, false, Length::kOne, 30 * kSecond},
    {0xF8, kAny, "READ NATIVE MAX ADDRESS", P::kNonData, false, Length::kNone, 30 * kSecond},
    // SET MAX ADDRESS only: its password, lock, unlock and freeze subcommands are not sent.
    {0xF9, 0x00, "SET MAX ADDRESS", P::kNonData, false, Length::kNone, 30 * kSecond},
};

size_t sectors(Length length, const AtaTaskFile& tf) {
    switch (length) {
        case Length::kNone:
            return 0;
        case Length::kOne:
            return 1;
        case Length::kCount28:
            // A count of 0 is the largest 28-bit transfer: 256 sectors, 131072 bytes.
            return tf.count == 0 ? 256 : tf.count;
        case Length::kCount48: {
            // previousCount 01h with count 00h gives 256 sectors; both zero give 65536, or 32 MiB,
            // the most this function returns.
            const size_t count = static_cast<size_t>(tf.previousCount) << 8 | tf.count;
            return count == 0 ? 65536 : count;
        }
        case Length::kCountNoZero:
            // Zero stays zero here, so the phase then has transferBytes 0 although its protocol is
            // still PIO.
            return tf.count;
        case Length::kMicrocode:
            // LBA low 01h and count 80h make 0180h, which is 384 sectors or 196608 bytes; both
            // zero make an empty transfer.
            return static_cast<size_t>(tf.lbaLow) << 8 | tf.count;
    }
    return 0;
}

struct Change {
    uint8_t command;
    int feature;  // the subcommand that changes the drive; -1: any
    bool allBut;  // every subcommand but `feature` does
};

constexpr Change kChanges[] = {
    {0x06, kAny, false},    // DATA SET MANAGEMENT (trim)
    {0x07, kAny, false},    // DATA SET MANAGEMENT XL
    {0x30, kAny, false},    // WRITE SECTORS
    {0x31, kAny, false},    // WRITE SECTORS (no retry)
    {0x32, kAny, false},    // WRITE LONG
    {0x33, kAny, false},    // WRITE LONG (no retry)
    {0x34, kAny, false},    // WRITE SECTORS EXT
    {0x35, kAny, false},    // WRITE DMA EXT
    {0x36, kAny, false},    // WRITE DMA QUEUED EXT
    {0x37, kAny, false},    // SET MAX ADDRESS EXT
    {0x38, kAny, false},    // CFA WRITE SECTORS WITHOUT ERASE
    {0x39, kAny, false},    // WRITE MULTIPLE EXT
    {0x3A, kAny, false},    // WRITE STREAM DMA EXT
    {0x3B, kAny, false},    // WRITE STREAM EXT
    {0x3C, kAny, false},    // WRITE VERIFY
    {0x3D, kAny, false},    // WRITE DMA FUA EXT
    {0x3E, kAny, false},    // WRITE DMA QUEUED FUA EXT
    {0x3F, kAny, false},    // WRITE LOG EXT
    {0x45, kAny, false},    // WRITE UNCORRECTABLE EXT
    {0x50, kAny, false},    // FORMAT TRACK
    {0x57, kAny, false},    // WRITE LOG DMA EXT
    {0x5E, kAny, false},    // TRUSTED SEND
    {0x5F, kAny, false},    // TRUSTED SEND DMA
    {0x61, kAny, false},    // WRITE FPDMA QUEUED
    {0x64, kAny, false},    // SEND FPDMA QUEUED
    {0x92, kAny, false},    // DOWNLOAD MICROCODE
    {0x93, kAny, false},    // DOWNLOAD MICROCODE DMA
    {0x9F, kAny, false},    // ZAC MANAGEMENT OUT (write pointer resets)
    {kSmart, 0xD6, false},  // SMART WRITE LOG
    {0xB1, 0xC2, true},     // DEVICE CONFIGURATION OVERLAY but IDENTIFY
    {0xB2, kAny, false},    // SET SECTOR CONFIGURATION EXT
    {0xB4, 0x00, true},     // SANITIZE but STATUS EXT
    {0xC0, kAny, false},    // CFA ERASE SECTORS
    {0xC5, kAny, false},    // WRITE MULTIPLE
    {0xCA, kAny, false},    // WRITE DMA
    {0xCB, kAny, false},    // WRITE DMA (no retry)
    {0xCC, kAny, false},    // WRITE DMA QUEUED
    {0xCD, kAny, false},    // CFA WRITE MULTIPLE WITHOUT ERASE
    {0xCE, kAny, false},    // WRITE MULTIPLE FUA EXT
    {0xF1, kAny, false},    // SECURITY SET PASSWORD
    {0xF2, kAny, false},    // SECURITY UNLOCK
    {0xF3, kAny, false},    // SECURITY ERASE PREPARE
    {0xF4, kAny, false},    // SECURITY ERASE UNIT
    {0xF5, kAny, false},    // SECURITY FREEZE LOCK
    {0xF6, kAny, false},    // SECURITY DISABLE PASSWORD
    {0xF9, kAny, false},    // SET MAX: address, password, lock, unlock, freeze
};

}  // namespace

bool changesDrive(const AtaTaskFile& taskFile) {
    for (const Change& change : kChanges) {
        if (change.command != taskFile.command) continue;
        if (change.feature == kAny) return true;
        return (change.feature == taskFile.feature) != change.allBut;
    }
    return false;
}

std::optional<PassThroughPhase> passThroughPhase(const AtaTaskFile& taskFile) {
    for (const Entry& entry : kTable) {
        if (entry.command != taskFile.command) continue;
        // B0h with feature D5h passes over the D0h to D4h rows this way and stops at SMART READ
        // LOG.
        if (entry.feature != kAny && entry.feature != taskFile.feature) continue;
        PassThroughPhase phase{entry.name, entry.protocol, entry.extend,
                               sectors(entry.length, taskFile) * kSector, entry.timeoutMs};
        // A captive self-test holds the command until the test ends.
        if (entry.command == kSmart && entry.feature == kSmartExecuteOffline &&
            (taskFile.lbaLow & kCaptiveSelfTestFlag)) {
            // LBA low selects the self-test and its bit 7 marks the captive form: 81h gets six
            // hours, while 01h keeps the row's 60 seconds because the drive completes the command
            // and tests in the background.
            phase.timeoutMs = kHours;
        }
        return phase;
    }
    // No row matched, so neither direction nor length is known and the caller must not send the
    // command.
    return std::nullopt;
}

}  // namespace platform
