/*
 * Runs whole drive commands (sector reads, sector writes, standby) and the presence test on a
 * drive handle. A data command goes through fixed stages: range check, task file issued, wait for
 * BSY to clear and DRQ to appear, block transfer, then a last look at ERR. The stages share the
 * status the handle kept from its latest wait, so each check of it refers to the wait just before,
 * and the order must stay. The overloads without a handle act on the current drive.
 */
#include "ata/ata_operations.h"

#include <cstring>

#include "ata/ata_registers.h"
#include "ata/ata_transfer.h"
#include "ata/drive_handle.h"
#include "services/report.h"
#include "text/cp866.h"

namespace {

constexpr unsigned kEchoSettleMs = 5;

// Callers try both 55h and AAh. The two are bit complements, so between them each bit is tested as
// 0 and as 1, and a register stuck at one value fails one of the two.
bool registerKeeps(DriveHandle& drive, uint16_t offset, uint8_t pattern) {
    drive.writeRegister(offset, pattern);
    drive.pause(kEchoSettleMs);
    return drive.readRegister(offset) == pattern;
}

bool notBusy(DriveHandle& drive) {
    return drive.waitOrAsk(DriveCondition::kNotBusy) == WaitResult::kReady;
}

// Command written: wait for the drive, then for its data request. The status the wait read
// last tells ERR, and DRQ when the drive raised it with BSY clear (as drives do): only a drive
// that has not yet is polled again.
bool readyForData(DriveHandle& drive) {
    // ERR shown by the BSY wait ends the command here, so the caller never starts a data phase the
    // drive has refused.
    if (!notBusy(drive) || drive.lastShowedErr()) return false;
    return (drive.lastStatus() & ata_status::kDrq) != 0 ||
           drive.waitOrAsk(DriveCondition::kDataRequest) == WaitResult::kReady;
}

bool finishedWithoutError(DriveHandle& drive) {
    return notBusy(drive) && !drive.lastShowedErr();
}

// After the data blocks, each followed by its BSY wait: the last of them read the status at
// the end of the command.
bool blocksEndedWithoutError(DriveHandle& drive) {
    return !drive.lastShowedErr();
}

void issueSectorCommand(DriveHandle& drive, uint64_t lba, unsigned count,
                        const CommandBlock& pattern, uint8_t extCommand) {
    // The start LBA alone picks the form: the 48-bit one uses only extCommand, the 28-bit one only
    // the template.
    if (lba48FromStart(lba)) {
        drive.issue(TaskFile::lba48(extCommand, lba, static_cast<uint16_t>(count)));
        return;
    }
    // The template is copied, so the shared constant keeps its values. The count fits the byte, as
    // callers pass 1 or at most 127.
    CommandBlock block = pattern;
    block[CommandBlock::kSectorCount] = static_cast<uint8_t>(count);
    block.setLba28(static_cast<uint32_t>(lba));
    drive.issue(TaskFile::of(block));
}

}  // namespace

DrivePresence ataDrivePresence() {
    DriveHandle& drive = currentDrive();
    const uint8_t select =
        static_cast<uint8_t>(ata_device_head::kObsolete | drive.ports().deviceSelect());
    // The device is selected before the echo test, because the registers are read back from
    // whichever device is selected.
    drive.writeRegister(ata_port::kDeviceHead, select);
    drive.writeRegister(ata_port::kDeviceHead, select);
    // The first mismatch ends the test, so an absent drive costs one pause instead of four.
    const bool echoes = registerKeeps(drive, ata_port::kSectorCount, 0x55) &&
                        registerKeeps(drive, ata_port::kSectorCount, 0xAA) &&
                        registerKeeps(drive, ata_port::kLbaLow, 0x55) &&
                        registerKeeps(drive, ata_port::kLbaLow, 0xAA);
    if (echoes) return DrivePresence::kAnswers;
    const uint8_t status = drive.status();
    constexpr uint8_t kFloatingBus = 0xFF;
    // FFh has BSY set too and must be kept out: 80h gives kBusy, while FFh, or 50h with BSY clear,
    // gives kAbsent.
    if ((status & ata_status::kBsy) != 0 && status != kFloatingBus) return DrivePresence::kBusy;
    return DrivePresence::kAbsent;
}

void reportDriveMissing(DrivePresence presence) {
    if (presence == DrivePresence::kAnswers) return;
    reportError(presence == DrivePresence::kBusy
                    ? cp866("Винт занят (BSY) и команд не принимает")
                    : cp866("На выбранном контроллере винт не обнаружен"));
}

int ataDrivePresent() {
    const DrivePresence presence = ataDrivePresence();
    reportDriveMissing(presence);
    return presence == DrivePresence::kAnswers ? 1 : 0;
}

int ataReadSectors(DriveHandle& drive, uint64_t lba, uint8_t* destination, unsigned count) {
    // Clearing comes before the range check, so the buffer must hold 512 bytes even when the count
    // is 0 and the call is refused.
    std::memset(destination, 0, kSectorBytes);
    if (count < 1 || count > kMaxReadSectors || !lbaAddressable(lba)) return 0;
    issueSectorCommand(drive, lba, count, kReadSectorTemplate, ata_cmd::kReadSectorsExt);
    if (!readyForData(drive)) return 0;
    if (!ataReadBlocks32(drive, destination, count * kSectorBytes)) return 0;
    return blocksEndedWithoutError(drive) ? 1 : 0;
}

int ataReadSectors(uint64_t lba, uint8_t* destination, unsigned count) {
    return ataReadSectors(currentDrive(), lba, destination, count);
}

int ataWriteSector(DriveHandle& drive, uint64_t lba, const uint8_t* source) {
    if (!lbaAddressable(lba)) return 0;
    issueSectorCommand(drive, lba, 1, kWriteSectorTemplate, ata_cmd::kWriteSectorsExt);
    if (!readyForData(drive)) return 0;
    // The wait after the block is inside this call, so an error the drive reports on finishing the
    // sector is already in the last status checked below.
    if (!ataWriteBlocks32(drive, source, kSectorBytes)) return 0;
    return blocksEndedWithoutError(drive) ? 1 : 0;
}

int ataWriteSector(uint64_t lba, const uint8_t* source) {
    return ataWriteSector(currentDrive(), lba, source);
}

int ataStandbyImmediate() {
    CommandBlock block = kStandbyImmediateTemplate;
    block[CommandBlock::kDeviceHead] |= ata_device_head::kLbaMode;
    // This adds the device bit and issues to the current drive, the same handle the wait below
    // uses.
    ataOutBlock(block);
    // A drive still busy (the wait abandoned) has not stopped.
    return finishedWithoutError(currentDrive()) ? 1 : 0;
}
