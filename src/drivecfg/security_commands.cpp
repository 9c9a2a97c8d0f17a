#include "drivecfg/security_commands.h"

#include "ata/ata_codes.h"
#include "ata/ata_transfer.h"
#include "drivecfg/drive_command.h"
#include "text/cp866.h"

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

TaskFile securityCommand(uint8_t opcode) {
    TaskFile file;
    file.device = ata_device_head::kObsolete;
    file.command = opcode;
    return file;
}

namespace {

SecurityResult withSector(DriveHandle& drive, uint8_t opcode, const SecuritySector& sector) {
    return sendCommandWithSector(drive, securityCommand(opcode), sector.data())
               ? SecurityResult::kDone
               : SecurityResult::kRejected;
}

}  // namespace

SecurityResult securityUnlock(DriveHandle& drive, const SecuritySector& sector,
                              bool removePassword) {
    const SecurityResult unlocked = withSector(drive, ata_cmd::kSecurityUnlock, sector);
    if (unlocked != SecurityResult::kDone || !removePassword) return unlocked;
    return withSector(drive, ata_cmd::kSecurityDisablePassword, sector);
}

SecurityResult securitySetPassword(DriveHandle& drive, const SecuritySector& sector) {
    return withSector(drive, ata_cmd::kSecuritySetPassword, sector);
}

uint64_t securityEraseExpectedMs(const IdentifyData& id, bool enhanced) {
    constexpr uint64_t kUnitMs = 2 * 60 * 1000;
    const uint16_t word = id.word[enhanced ? idw::kEnhancedEraseTime : idw::kEraseTime];
    // The extended form (bit 15) has 15 bits of units, the older one 8; the top value of either
    // only says "longer than that".
    const bool extended = (word & 0x8000) != 0;
    const uint16_t units = extended ? word & 0x7FFF : word & 0x00FF;
    const uint16_t longer = extended ? 0x7FFF : 0x00FF;
    if (units == longer) return 0;
    return units * kUnitMs;
}

WaitResult waitForEraseEnd(DriveHandle& drive, SecurityEraseWatch& watch) {
    return drive.wait(DriveCondition::kNotBusy, WaitDeadline::none(), EscStops::kEachPoll,
                      [&watch] { watch.eraseTick(); });
}

SecurityResult securityErase(DriveHandle& drive, const SecuritySector& sector,
                             SecurityEraseWatch& watch) {
    if (!sendCommand(drive, securityCommand(ata_cmd::kSecurityErasePrepare)))
        return SecurityResult::kRejected;
    if (!sendCommand(drive, securityCommand(ata_cmd::kSecurityEraseUnit)))
        return SecurityResult::kRejected;
    if (!driveAsksForData(drive)) return SecurityResult::kRejected;
    // No BSY wait after the data: the drive is busy erasing from here on.
    if (ataWriteData(drive, sector.data(), kSectorBytes) != kSectorBytes)
        return SecurityResult::kRejected;
    watch.eraseStarted();
    const WaitResult waited = waitForEraseEnd(drive, watch);
    watch.eraseEnded();
    // While BSY is still set the ERR bit means nothing: the erase has not ended.
    if (waited != WaitResult::kReady) return SecurityResult::kUnfinished;
    return drive.endedWithErr() ? SecurityResult::kRejected : SecurityResult::kDone;
}
