// Opening the register window and its register operations.
#include "ata/ata_wait.h"
#include "regs/register_window.h"
#include "regs/register_window_io.h"
#include "regs/register_window_state.h"
#include "regs/saved_command.h"
#include "regs/saved_command_commands.h"
#include "regs/saved_command_list.h"
#include "services/config.h"
#include "services/exchange_buffer.h"
#include "services/register_send_values.h"
#include "tv/tv.h"

// Fills the new window completely before the desktop gets it. The send values are not reset here,
// only the read values and the check boxes.
void openRegisterWindow() {
    // One window over the one register state and command list: a second request brings the
    // open window to the front.
    if (registerWindow != nullptr) {
        registerWindow->select();
        return;
    }
    if (!exchangeBufferAvailable()) {
        messageBox(cp866("\x03Ошибка распределения XMS! \n\x03 Буфер обмена недоступен."),
                   mfError | mfOKButton);
    }
    // The global pointer must be set before readCommandFile(), which returns at once while it is
    // null.
    registerWindow = new TRegisterWindow;
    readCommandFile();
    registerWindow->focusSendButton();
    readDriveRegistersPlain(registerState);
    registerState.autoRead = 0;
    registerState.swapBytes = 0;
    registerState.bufferSelect = 0;
    // Any nonzero setting becomes 1.
    registerState.lba48 = configRecord.registerLba48 != 0 ? 1 : 0;
    registerWindow->showState();
    TProgram::deskTop->insert(registerWindow);
}

void readRegisters() {
    readDriveRegisters(registerState.lba48 != 0, registerState);
    refreshRegisterWindow();
}

void sendRegisters() {
    writeDriveRegisters(registerSendValues.data, registerSendValues.values,
                        registerState.lba48 != 0, DataWordWrite::kWhenIdle);
    readBackIfAuto();
}

// Shared end of sendRegisters() and executeCommand(): with autoRead off the read values keep what
// the last read left.
void readBackIfAuto() {
    if (!registerState.autoRead) return;
    // While BSY is set the registers do not yet hold the command's result, so the wait comes
    // before the read.
    ataWaitNotBusy();
    readRegisters();
}

void refreshRegisterWindow() {
    if (registerWindow != nullptr) registerWindow->showState();
}

void registerWindowCommandFileChanged() {
    if (registerWindow == nullptr) return;
    // Loading appends, so without this the old commands would appear twice.
    registerWindow->commands->clear();
    // readCommandFile() sets the range only after a successful load; on a failure this zero stays
    // and matches the emptied collection.
    registerWindow->commandList->setRange(0);
    readCommandFile();
    // Covers the failed load as well, which draws nothing itself.
    registerWindow->commandList->drawView();
}
