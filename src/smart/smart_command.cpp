/*
 * Sends SMART subcommands to a drive, waits for them to end and takes the sector that some of them
 * offer. A command and its data are two steps: the caller first runs the command, and only when
 * that succeeds reads the sector, before it issues anything else. The ordinary and the long form
 * differ in how they wait, not in what they send.
 */
#include "smart/smart_command.h"

#include "ata/ata_codes.h"
#include "ata/ata_transfer.h"
#include "ata/task_file.h"

namespace {

void issueSmart(DriveHandle& drive, uint8_t feature, uint8_t sectorCount, uint8_t lbaLow) {
    TaskFile file;
    file.features = feature;
    file.count = sectorCount;
    file.lbaLow = lbaLow;
    file.lbaMid = ata_smart::kKeyMid;
    file.lbaHigh = ata_smart::kKeyHigh;
    file.device = ata_device_head::kObsolete;
    file.command = ata_cmd::kSmart;
    drive.issue(file);
}

// Right after the command's BSY wait: DRQ raised with BSY clear needs no further poll.
bool dataOffered(DriveHandle& drive) {
    // While BSY is set the other status bits mean nothing, so 88h goes on to the wait, whereas 58h
    // is accepted at once.
    return (drive.lastStatus() & (ata_status::kBsy | ata_status::kDrq)) == ata_status::kDrq ||
           drive.waitOrAsk(DriveCondition::kDataRequest) == WaitResult::kReady;
}

}  // namespace

SmartOutcome smartRun(DriveHandle& drive, uint8_t feature, uint8_t sectorCount, uint8_t lbaLow) {
    issueSmart(drive, feature, sectorCount, lbaLow);
    if (drive.waitOrAsk(DriveCondition::kNotBusy) != WaitResult::kReady) {
        return SmartOutcome::kAbandoned;
    }
    // The status the wait read as BSY cleared, so that ERR belongs to this command.
    return drive.lastShowedErr() ? SmartOutcome::kError : SmartOutcome::kDone;
}

int smartCommand(DriveHandle& drive, uint8_t feature, uint8_t sectorCount, uint8_t lbaLow) {
    return smartRun(drive, feature, sectorCount, lbaLow) == SmartOutcome::kDone ? 0 : 1;
}

int smartCommandLong(DriveHandle& drive, uint8_t feature, uint8_t sectorCount, uint8_t lbaLow,
                     const WaitTick& eachTick) {
    issueSmart(drive, feature, sectorCount, lbaLow);
    // A captive test takes minutes: no time-out, and a window may follow the time gone.
    const WaitResult waited =
        drive.wait(DriveCondition::kNotBusy, WaitDeadline::none(), EscStops::kEachPoll, eachTick);
    // Tested before ERR, because after a broken-off wait the last status does not yet tell how the
    // test ended.
    if (waited != WaitResult::kReady) return -1;
    return drive.lastShowedErr() ? 1 : 0;
}

// The registers are read from the drive at the time of the call, so ask before another command
// overwrites them.
bool smartFailureSignature(DriveHandle& drive) {
    return drive.readRegister(ata_port::kLbaMid) == ata_smart::kExceededMid &&
           drive.readRegister(ata_port::kLbaHigh) == ata_smart::kExceededHigh;
}

int smartReadSector(DriveHandle& drive, uint8_t* sector) {
    if (!dataOffered(drive)) return 0;
    // A short transfer gives 0 but may already have changed part of `sector`, so the buffer is not
    // to be used then.
    return ataReadData(drive, sector, kSmartSectorBytes) == kSmartSectorBytes ? 1 : 0;
}

int smartReadSector32(DriveHandle& drive, uint8_t* sector) {
    if (!dataOffered(drive)) return 0;
    return ataReadBlocks32(drive, sector, kSmartSectorBytes);
}

bool smartChecksumOk(const uint8_t* sector) {
    uint8_t sum = 0;
    // The sum wraps at 256: if the first 511 bytes add up to 10h, the last one must be F0h.
    for (size_t i = 0; i < kSmartSectorBytes; ++i) sum = static_cast<uint8_t>(sum + sector[i]);
    return sum == 0;
}
