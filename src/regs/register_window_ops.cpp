// Opening the register window, and its command list following the chosen command file.
#include "ata/drive_handle.h"
#include "regs/register_window.h"
#include "regs/register_window_io.h"
#include "regs/register_window_state.h"
#include "regs/saved_command.h"
#include "regs/saved_command_commands.h"
#include "regs/saved_command_list.h"
#include "services/config.h"
#include "services/exchange_buffer.h"
#include "tv/tv.h"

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
    registerWindow = new TRegisterWindow;
    readCommandFile();
    registerWindow->focusSendButton();
    readDriveRegistersPlain(currentDrive(), registerState);
    registerState.autoRead = 0;
    registerState.swapBytes = 0;
    registerState.bufferSelect = 0;
    registerState.lba48 = configRecord.registerLba48 != 0 ? 1 : 0;
    registerWindow->showState();
    TProgram::deskTop->insert(registerWindow);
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
