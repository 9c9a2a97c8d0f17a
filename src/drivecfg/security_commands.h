// The ATA security feature set as the security dialog uses it: the state of IDENTIFY word 128
// in words, and the command sequences of its three actions. No windows: the dialog asks for the
// confirmation and shows the notice around the erase wait through SecurityEraseWatch.
#pragma once

#include <cstdint>

#include "drivecfg/security_sector.h"
#include "services/command_block.h"

// The texts of the dialog's "Текущее состояние:" line and of its level line (CP866); `level`
// is null when no password is set and there is no level line.
struct SecurityStateTexts {
    const char* state;
    const char* level;
};
SecurityStateTexts securityStateTexts(uint16_t word128);

// The security command block: A0h with the device bit, the opcode in the command register.
CommandBlock securityBlock(uint8_t opcode);

enum class SecurityResult {
    kDone,  // every command of the action went through
    kRejected,  // a command ended with ERR, or a wait was abandoned: "Винт отверг команду"
    kUnfinished,  // Esc during the erase wait: the drive was still busy, nothing is known yet
};

// SECURITY UNLOCK with the sector; then, when `removePassword`, SECURITY DISABLE PASSWORD with it.
SecurityResult securityUnlock(const SecuritySector& sector, bool removePassword);

// SECURITY SET PASSWORD with the sector (its bytes 0 and 1 say which password and level).
SecurityResult securitySetPassword(const SecuritySector& sector);

// What the erase needs from its window while the drive erases (hours, perhaps).
class SecurityEraseWatch {
  public:
    virtual ~SecurityEraseWatch() = default;
    virtual void eraseStarted() {}
    virtual void eraseEnded() {}
};

// SECURITY ERASE PREPARE, then SECURITY ERASE UNIT with the sector, then the wait for the end
// of the erase, which has no time limit and which Esc ends.
SecurityResult securityErase(const SecuritySector& sector, SecurityEraseWatch& watch);
