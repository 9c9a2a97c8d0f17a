#include "drivecfg/security_commands.h"

#include "ata/ata_transfer.h"
#include "ata/ata_wait.h"
#include "drivecfg/drive_command.h"
#include "platform/pc.h"
#include "services/ata_codes.h"
#include "tv/cp866.h"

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

SecurityResult securityUnlock(const SecuritySector& sector, bool removePassword) {
    const SecurityResult unlocked = withSector(ata_cmd::kSecurityUnlock, sector);
    if (unlocked != SecurityResult::kDone || !removePassword) return unlocked;
    return withSector(ata_cmd::kSecurityDisablePassword, sector);
}

SecurityResult securitySetPassword(const SecuritySector& sector) {
    return withSector(ata_cmd::kSecuritySetPassword, sector);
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

int waitForEraseEnd(SecurityEraseWatch& watch) {
    constexpr int kEsc = 27;
    for (;;) {
        if (ataWaitNotBusyTicks(1) == 0) return 0;
        if (kbhit() && getch() == kEsc) return -1;
        watch.eraseTick();
    }
}

SecurityResult securityErase(const SecuritySector& sector, SecurityEraseWatch& watch) {
    if (!sendCommand(securityBlock(ata_cmd::kSecurityErasePrepare)))
        return SecurityResult::kRejected;
    if (!sendCommand(securityBlock(ata_cmd::kSecurityEraseUnit))) return SecurityResult::kRejected;
    if (!ataWaitDrq()) return SecurityResult::kRejected;
    // No BSY wait after the data: the drive is busy erasing from here on.
    if (ataWriteData(sector.data(), kSectorBytes) != kSectorBytes) return SecurityResult::kRejected;
    watch.eraseStarted();
    const int waited = waitForEraseEnd(watch);
    watch.eraseEnded();
    // While BSY is still set the ERR bit means nothing: the erase has not ended.
    if (waited != 0) return SecurityResult::kUnfinished;
    return driveReportsError() ? SecurityResult::kRejected : SecurityResult::kDone;
}
