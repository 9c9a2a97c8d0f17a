/*
 * Sends the diagnostic command, waits for BSY to clear and translates the code in the error
 * register into a message. ERR is not consulted, since for this command the error register carries
 * a result code even on success.
 */
#include "drivecfg/internal_diagnostics.h"

#include "ata/ata_registers.h"
#include "ata/ata_wait.h"
#include "ata/channel.h"
#include "platform/pc.h"
#include "services/ata_codes.h"
#include "services/report.h"
#include "tv/cp866.h"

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
    // Other codes are shown in decimal, so 81h appears as 129; to_string prints the byte as a
    // number, not as a character.
    return cp866("Код завершения - ") + std::to_string(code);
}

void internalDiagnostics() {
    CommandBlock block{{0x00, 0x00, 0x00, 0x00, 0x00, ata_device_head::kObsolete,
                        ata_cmd::kExecuteDeviceDiagnostic}};
    ataOutBlock(block);
    if (!ataWaitNotBusy()) {
        reportError(cp866("Диагностика не завершена"));
        return;
    }
    // Read only after the wait has succeeded, when the register belongs to this command.
    reportInformation(diagnosticText(inportb(channel.port(ata_port::kError))).c_str());
}
