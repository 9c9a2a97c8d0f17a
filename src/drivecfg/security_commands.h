// The ATA security feature set as the security dialog uses it: the state of IDENTIFY word 128
// in words, and the command sequences of its three actions. No windows: the dialog asks for the
// confirmation and shows the notice around the erase wait through SecurityEraseWatch.
#pragma once

#include <cstdint>

#include "ata/drive_handle.h"
#include "ata/identify_data.h"
#include "ata/task_file.h"
#include "drivecfg/security_sector.h"

// The texts of the dialog's "Текущее состояние:" line and of its level line (CP866); `level`
// is null when no password is set and there is no level line.
struct SecurityStateTexts {
    const char* state;
    const char* level;
};
SecurityStateTexts securityStateTexts(uint16_t word128);

// A security command: device/head A0h (the handle adds the device bit), the opcode in the
// command register, the other registers 0.
TaskFile securityCommand(uint8_t opcode);

enum class SecurityResult {
    kDone,  // every command of the action went through
    kRejected,  // a command ended with ERR, or a wait was abandoned: "Винт отверг команду"
    kUnfinished,  // Esc during the erase wait: the drive was still busy, nothing is known yet
};

// SECURITY UNLOCK with the sector; then, when `removePassword`, SECURITY DISABLE PASSWORD with it.
SecurityResult securityUnlock(DriveHandle& drive, const SecuritySector& sector,
                              bool removePassword);

// SECURITY SET PASSWORD with the sector (its bytes 0 and 1 say which password and level).
SecurityResult securitySetPassword(DriveHandle& drive, const SecuritySector& sector);

// What the erase needs from its window while the drive erases (hours, perhaps).
class SecurityEraseWatch {
  public:
    virtual ~SecurityEraseWatch() = default;
    virtual void eraseStarted() {}
    // Once a BIOS tick while the drive is still erasing.
    virtual void eraseTick() {}
    virtual void eraseEnded() {}
};

// How long the drive says SECURITY ERASE UNIT takes, in milliseconds, from IDENTIFY word 89
// (normal erase) or 90 (enhanced): 2 minutes a unit, in the low byte or, with bit 15 set, in
// bits 0-14. 0 when the drive does not say, or says only "more than" (the largest value).
uint64_t securityEraseExpectedMs(const IdentifyData& id, bool enhanced = false);

// The wait for the end of an erase: the handle's wait with no time limit (hours), Esc asked on
// every poll (other keys are read and dropped), the watch told once a tick. kReady once BSY is
// clear, kEsc when the user pressed Esc.
WaitResult waitForEraseEnd(DriveHandle& drive, SecurityEraseWatch& watch);

// SECURITY ERASE PREPARE, then SECURITY ERASE UNIT with the sector, then waitForEraseEnd.
SecurityResult securityErase(DriveHandle& drive, const SecuritySector& sector,
                             SecurityEraseWatch& watch);
