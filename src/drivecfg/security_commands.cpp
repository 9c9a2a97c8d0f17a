/*
 * Runs the ATA security commands and describes the security state in words. Unlocking, disabling
 * and setting a password share one path that sends a command together with its sector. The erase
 * goes step by step instead, so that its watch can be told between the data transfer and the long
 * wait.
 */
#include "drivecfg/security_commands.h"

#include "ata/ata_transfer.h"
#include "ata/ata_wait.h"
#include "drivecfg/drive_command.h"
#include "services/ata_codes.h"
#include "tv/cp866.h"

// The enabled bit comes first: while it is clear, the locked and level bits are not looked at.
SecurityStateTexts securityStateTexts(uint16_t word128) {
    auto bit = [word128](int b) { return ((word128 >> b) & 1) != 0; };
    if (!bit(idbit::kSecurityEnabled)) return {cp866(" парольная защита не включена"), nullptr};
    const char* state = bit(idbit::kSecurityLocked) ? cp866(" пароль установлен, винт закрыт")
                                                    : cp866(" пароль установлен, винт открыт");
    const char* level =
        bit(idbit::kSecurityLevelMaximum) ? cp866("максимальный") : cp866("высокий");
    return {state, level};
}

CommandBlock securityBlock(uint8_t opcode) {
    CommandBlock block{{0x00, 0x00, 0x00, 0x00, 0x00, ata_device_head::kObsolete, opcode}};
    return block;
}

namespace {

SecurityResult withSector(uint8_t opcode, const SecuritySector& sector) {
    return sendCommandWithSector(securityBlock(opcode), sector.data()) ? SecurityResult::kDone
                                                                       : SecurityResult::kRejected;
}

}  // namespace

// The password can be disabled only on an unlocked drive, so a failed unlock ends the action and
// its result is returned. The same sector serves both commands.
SecurityResult securityUnlock(const SecuritySector& sector, bool removePassword) {
    const SecurityResult unlocked = withSector(ata_cmd::kSecurityUnlock, sector);
    if (unlocked != SecurityResult::kDone || !removePassword) return unlocked;
    return withSector(ata_cmd::kSecurityDisablePassword, sector);
}

SecurityResult securitySetPassword(const SecuritySector& sector) {
    return withSector(ata_cmd::kSecuritySetPassword, sector);
}

SecurityResult securityErase(const SecuritySector& sector, SecurityEraseWatch& watch) {
    // The drive accepts an erase only directly after this command, so nothing may be sent between
    // the two.
    if (!sendCommand(securityBlock(ata_cmd::kSecurityErasePrepare)))
        return SecurityResult::kRejected;
    if (!sendCommand(securityBlock(ata_cmd::kSecurityEraseUnit))) return SecurityResult::kRejected;
    if (!ataWaitDrq()) return SecurityResult::kRejected;
    // No BSY wait after the data: the drive is busy erasing from here on.
    if (ataWriteData(sector.data(), kSectorBytes) != kSectorBytes) return SecurityResult::kRejected;
    watch.eraseStarted();
    const int waited = ataWaitNotBusyEsc();
    // Called before the result is examined, so the notice is taken down after success, an error
    // and Esc alike.
    watch.eraseEnded();
    // While BSY is still set the ERR bit means nothing: the erase has not ended.
    if (waited != 0) return SecurityResult::kUnfinished;
    return driveReportsError() ? SecurityResult::kRejected : SecurityResult::kDone;
}
