/*
 * Puts globals that outlast a single test back to their starting values, the drive's channel and
 * the XMS registry among them.
 */
#include "support/program/program_state.h"

#include "app/program_ui.h"
#include "ata/drive_handle.h"
#include "ata/status_refresh.h"
#include "regs/batch_window.h"
#include "regs/register_send_values.h"
#include "regs/register_window_state.h"
#include "services/config.h"
#include "xms/xms_block.h"

void resetProgramState(uint16_t base, uint16_t control, uint16_t bsyTimeoutSeconds) {
    configRecord = defaultConfigRecord();
    // Must follow the defaults: they replace the whole record and would wipe out a time-out set
    // earlier.
    configRecord.bsyTimeout = bsyTimeoutSeconds;
    unblockConfigSave();
    currentDrive().ports() = Channel::at(base, control);
    commandFilePath = "default.ini";
    registerSendValues = RegisterSendValues{};
    registerState = RegisterWindowState{};
    currentBatchPacket = 0;
    statusFreeze = 0;
    xmsInitRegistry();
    removeProgramUi();
}
