#include "drivecfg/fast_erase.h"

#include "ata/ata_registers.h"
#include "ata/ata_transfer.h"
#include "ata/ata_wait.h"
#include "drivecfg/drive_command.h"
#include "services/ata_codes.h"
#include "services/done_beep.h"
#include "services/report.h"
#include "tv/cp866.h"

namespace {

constexpr unsigned kResetMs = 20;

bool setTemporaryPassword(const SecuritySector& sector) {
    if (!sendCommand(securityBlock(ata_cmd::kSecuritySetPassword))) return false;
    if (!ataWaitDrq()) return false;
    if (!ataWriteBlocks32(sector.data(), sector.size())) return false;
    return driveFinishedCleanly() == 1;
}

// ERASE PREPARE and ERASE UNIT with its data: true once the drive is erasing.
bool startErase(const SecuritySector& sector) {
    if (!sendCommand(securityBlock(ata_cmd::kSecurityErasePrepare))) return false;
    if (!sendCommand(securityBlock(ata_cmd::kSecurityEraseUnit))) return false;
    if (!ataWaitDrq()) return false;
    return ataWriteData(sector.data(), sector.size()) == sector.size();
}

}  // namespace

FastEraseResult removeErasePassword(const SecuritySector& sector) {
    ataSoftReset(kResetMs);
    if (!ataWaitNotBusy() ||
        !sendCommandWithSector(securityBlock(ata_cmd::kSecurityDisablePassword), sector.data())) {
        reportError(cp866("Винт отверг команду снятия пароля - снимайте его вручную"));
        return FastEraseResult::kPasswordLeft;
    }
    reportInformation(cp866("Стирание прервано"));
    return FastEraseResult::kRemoved;
}

FastEraseResult runFastErase(const SecuritySector& sector, SecurityEraseWatch& watch) {
    if (!setTemporaryPassword(sector)) {
        reportError(cp866("Винт отверг установку пароля"));
        return FastEraseResult::kPasswordRefused;
    }
    // From here on the drive has the temporary password: every way out that is not a finished
    // erase removes it again.
    if (!startErase(sector)) {
        reportError(cp866("Винт отверг команду подготовки к стиранию"));
        return removeErasePassword(sector);
    }
    watch.eraseStarted();
    const int waited = waitForEraseEnd(watch);
    if (waited != 0) {
        watch.eraseEnded();
        return removeErasePassword(sector);
    }
    doneBeep();
    watch.eraseEnded();
    if (driveReportsError()) {
        reportError(cp866("Стирание завершено с ошибкой"));
        return removeErasePassword(sector);
    }
    reportInformation(cp866("Стирание успешно завершено"));
    return FastEraseResult::kErased;
}
