/*
 * Erases the drive by setting a temporary password, sending ERASE PREPARE and ERASE UNIT, and
 * waiting for the end. One sector serves the set, the erase and the removal, as the drive compares
 * the password each time. The watch is started once the drive has taken the erase data, and ended
 * before any message or password removal that follows.
 */
#include "drivecfg/fast_erase.h"

#include "ata/ata_codes.h"
#include "ata/ata_transfer.h"
#include "drivecfg/drive_command.h"
#include "services/done_beep.h"
#include "services/report.h"
#include "text/cp866.h"

namespace {

constexpr unsigned kResetMs = 20;

bool setTemporaryPassword(DriveHandle& drive, const SecuritySector& sector) {
    if (!sendCommand(drive, securityCommand(ata_cmd::kSecuritySetPassword))) return false;
    if (!driveAsksForData(drive)) return false;
    if (!ataWriteBlocks32(drive, sector.data(), sector.size())) return false;
    return driveFinishedCleanly(drive) == 1;
}

// ERASE PREPARE and ERASE UNIT with its data: true once the drive is erasing.
bool startErase(DriveHandle& drive, const SecuritySector& sector) {
    if (!sendCommand(drive, securityCommand(ata_cmd::kSecurityErasePrepare))) return false;
    // The drive accepts ERASE UNIT only right after ERASE PREPARE, so no other command may come
    // between the two.
    if (!sendCommand(drive, securityCommand(ata_cmd::kSecurityEraseUnit))) return false;
    if (!driveAsksForData(drive)) return false;
    // Only the transfer is judged: the drive is now busy erasing, and ERR has no meaning until
    // that wait is over.
    return ataWriteData(drive, sector.data(), sector.size()) == sector.size();
}

}  // namespace

FastEraseResult removeErasePassword(DriveHandle& drive, const SecuritySector& sector) {
    // After an abandoned wait the drive may still be busy and would ignore a new command, so the
    // reset and the wait for BSY come first.
    drive.softReset(kResetMs);
    if (drive.waitOrAsk(DriveCondition::kNotBusy) != WaitResult::kReady ||
        !sendCommandWithSector(drive, securityCommand(ata_cmd::kSecurityDisablePassword),
                               sector.data())) {
        reportError(cp866("Винт отверг команду снятия пароля - снимайте его вручную"));
        return FastEraseResult::kPasswordLeft;
    }
    reportInformation(cp866("Стирание прервано"));
    return FastEraseResult::kRemoved;
}

FastEraseResult runFastErase(DriveHandle& drive, const SecuritySector& sector,
                             SecurityEraseWatch& watch) {
    if (!setTemporaryPassword(drive, sector)) {
        reportError(cp866("Винт отверг установку пароля"));
        return FastEraseResult::kPasswordRefused;
    }
    // From here on the drive has the temporary password: every way out that is not a finished
    // erase removes it again.
    if (!startErase(drive, sector)) {
        reportError(cp866("Винт отверг команду подготовки к стиранию"));
        return removeErasePassword(drive, sector);
    }
    watch.eraseStarted();
    if (waitForEraseEnd(drive, watch) != WaitResult::kReady) {
        watch.eraseEnded();
        return removeErasePassword(drive, sector);
    }
    doneBeep();
    watch.eraseEnded();
    // Read only after the wait has ended with kReady, when BSY no longer hides the ERR bit.
    if (drive.endedWithErr()) {
        reportError(cp866("Стирание завершено с ошибкой"));
        return removeErasePassword(drive, sector);
    }
    reportInformation(cp866("Стирание успешно завершено"));
    // No removal here: a completed ERASE UNIT makes the drive drop the user password itself.
    return FastEraseResult::kErased;
}
