/*
 * Runs the drive's own diagnostic and shows the code it leaves in the error register as text.
 */
#include "drivecfg/internal_diagnostics.h"

#include "ata/ata_codes.h"
#include "ata/drive_handle.h"
#include "ata/task_file.h"
#include "services/report.h"
#include "text/cp866.h"

std::string diagnosticText(uint8_t code) {
    switch (code) {
        case 1:
            return cp866("Диагностика успешно завершена");
        case 2:
            return cp866("Ошибка форматтера");
        case 3:
            return cp866("Ошибка буферной памяти");
        case 4:
            return cp866("Ошибка схемы ECC-коррекции");
        case 5:
            return cp866("Ошибка микропроцессора");
        default:
            break;
    }
    // Codes outside 1 to 5, 0 included, are shown as decimal numbers: 81h gives "Код завершения -
    // 129".
    return cp866("Код завершения - ") + std::to_string(code);
}

void internalDiagnostics(DriveHandle& drive) {
    TaskFile file;
    file.device = ata_device_head::kObsolete;
    file.command = ata_cmd::kExecuteDeviceDiagnostic;
    drive.issue(file);
    if (drive.waitOrAsk(DriveCondition::kNotBusy) != WaitResult::kReady) {
        reportError(cp866("Диагностика не завершена"));
        return;
    }
    // ERR is not consulted: after this command the error register holds a diagnostic code, in
    // which 1 means success and not a fault.
    reportInformation(diagnosticText(drive.error()).c_str());
}
