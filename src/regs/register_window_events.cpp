// The register window's own command and key handling. While it is the active window it takes
// every command that reaches it: the few menu commands that make sense here run from here, all
// others have no effect.
#include <cctype>

#include "ata/ata_operations.h"
#include "ata/ata_registers.h"
#include "ata/channel_select_dialog.h"
#include "ata/passport_window.h"
#include "ata/spindle_stop_window.h"
#include "calculator/calculator_dialog.h"
#include "regs/batch_window.h"
#include "regs/exchange_buffer_commands.h"
#include "regs/register_window.h"
#include "regs/register_window_commands.h"
#include "regs/saved_command_commands.h"
#include "services/commands.h"
#include "services/config.h"
#include "services/exchange_buffer.h"
#include "services/select_command_file.h"
#include "services/terminal_link.h"
#include "tv/tv.h"

namespace {

constexpr unsigned kSoftResetMs = 20;

// cmQuit from inside the window: the settings are saved and the buffers given back here, then
// the event loop ends and the program leaves as after any quit, with exit code 0.
void quitFromRegisterWindow() {
    saveConfig();
    destroyExchangeBuffer();
    closeTerminalIfOpen();
    TProgram::application->endModal(cmQuit);
}

}  // namespace

void TRegisterWindow::handleEvent(TEvent& event) {
    if (event.what == evCommand && event.message.command == cmClose) {
        // The close icon of the frame names the window; Alt-F3 comes from the status line
        // unnamed (Esc makes no cmClose in this window's help context). A cmClose meant for
        // another window is not ours.
        if (event.message.infoPtr != this && event.message.infoPtr != nullptr) {
            clearEvent(event);
            return;
        }
        event.message.infoPtr = this;
        TDialog::handleEvent(event);  // the window is destroyed here: touch nothing after it
        return;
    }
    TDialog::handleEvent(event);
    if (event.what != evCommand && event.what != evKeyDown) return;
    takeControls();
    if (event.what == evCommand) {
        const ushort command = event.message.command;
        clearEvent(event);
        runCommand(command);
    } else {
        const ushort keyCode = event.keyDown.keyCode;
        const char character = static_cast<char>(event.keyDown.charScan.charCode);
        clearEvent(event);
        runKey(keyCode, character);
    }
}

void TRegisterWindow::runCommand(ushort command) {
    const bool buffer = exchangeBufferAvailable();
    switch (command) {
        case cmQuit:
            quitFromRegisterWindow();
            break;
        case cmSelectCommandFile:
            if (selectCommandFileDialog()) registerWindowCommandFileChanged();
            break;
        case cmSelectInterface:
            selectInterface();
            drawView();
            break;
        case cmPassport:
            showPassport();  // with its own presence test
            break;
        case cmSoftReset:
            ataSoftReset(kSoftResetMs);
            break;
        case cmSpindleStop:
            if (ataDrivePresent()) ataSpindleStop();
            break;
        case cmCalculator:
            runCalculator();
            break;
        case cmValueChanged:
            showState();
            break;
        case cmBatchCommands:
            openBatchCommands();
            break;
        case cmSendRegisters:
            sendRegisters();
            break;
        case cmReadRegisters:
            readRegisters();
            break;
        case cmSaveCommand:
            saveCommand();
            break;
        case cmDeleteCommand:
            deleteCommand();
            break;
        case cmLoadCommand:
            loadCommand();
            break;
        case cmExecuteCommand:
            executeCommand();
            break;
        case cmCreateBuffer:
            if (buffer) createBuffer();
            break;
        case cmReceiveBuffer:
            if (buffer) receiveBuffer();
            break;
        case cmSendBuffer:
            if (buffer) sendBuffer();
            break;
        case cmViewBuffer:
            if (buffer) viewBuffer();
            break;
        case cmLoadBuffer:
            if (buffer) loadBufferFile();
            break;
        case cmSaveBuffer:
            if (buffer) saveBufferFile();
            break;
        default:
            break;  // any other menu command has no effect while the window is active
    }
}

void TRegisterWindow::runKey(ushort keyCode, char character) {
    const bool buffer = exchangeBufferAvailable();
    switch (keyCode) {
        case kbF4:
            if (buffer) viewBuffer();
            return;
        case kbF5:
            if (buffer) loadBufferFile();
            return;
        case kbF6:
            if (buffer) saveBufferFile();
            return;
        default:
            break;
    }
    switch (std::toupper(static_cast<unsigned char>(character))) {
        case 'C':
            if (buffer) createBuffer();
            break;
        case 'G':
            sendRegisters();
            break;
        case 'L':
            readRegisters();
            break;
        case 'R':
            if (buffer) receiveBuffer();
            break;
        case 'S':
            if (buffer) sendBuffer();
            break;
        case 'X':
            executeCommand();
            break;
        default:
            break;
    }
}
