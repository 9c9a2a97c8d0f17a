#include "app/run_morv.h"

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/service_app.h"
#include "app/terminal_check.h"
#include "ata/drive_handle.h"
#include "platform/machine.h"
#include "regs/register_send_values.h"
#include "services/config.h"
#include "services/exchange_buffer.h"
#include "services/regular_file_read.h"
#include "services/terminal_link.h"
#include "text/cp866.h"
#include "tv/msgbox.h"
#include "tv/screen.h"
#include "xms/xms_block.h"

namespace {

// The host PC refuses a channel that a kernel driver owns; say so once the screen is up.
void reportRefusedChannel(const std::string& refusal) {
    if (refusal.empty()) return;
    messageBox(toCp866(refusal).c_str(), mfError | mfOKButton);
}

}  // namespace

void prepareRun(const std::vector<std::string>& positional) {
    unblockConfigSave();
    loadConfig();
    const StartupChoice choice =
        startupChoice(positional, configRecord.basePort, configRecord.controlPort);
    // Every run starts on the master of the preset's (or the settings') channel.
    currentDrive().ports() = Channel::at(choice.basePort, choice.controlPort);
    commandFilePath = choice.commandFile;
    createFileIfMissing(commandFilePath.c_str());
    registerSendValues.data = configRecord.registerData;
    for (int i = 0; i < 7; ++i) registerSendValues.values[i] = configRecord.registerValues[i];
    // The current batch packet starts at 0 in every run: it is not kept in the settings.
    xmsInitRegistry();
}

bool startScreen() {
    // A backend set beforehand is kept, and the terminal is not checked.
    if (TScreen::hasBackend()) return true;
    const std::string problem = terminalProblem();
    if (!problem.empty()) {
        std::fprintf(stderr, "morv: %s\n", problem.c_str());
        return false;
    }
    std::unique_ptr<tv::ScreenBackend> terminal = tv::makeTerminalBackend();
    if (!terminal) {
        std::fprintf(stderr, "morv: %s\n", unknownTerminalTypeText().c_str());
        return false;
    }
    TScreen::setBackend(std::move(terminal));
    return true;
}

int runMorv(const std::vector<std::string>& positional) {
    if (!startScreen()) return kNoTerminal;
    prepareRun(positional);
    const Channel& ports = currentDrive().ports();
    const std::string refusal = platform::machine().openAtaChannel(ports.base, ports.control);

    auto* app = new TServiceApp;
    if (configSaveBlocked()) messageBox(unreadableConfigText(), mfError | mfOKButton);
    reportRefusedChannel(refusal);
    app->run();

    saveConfig();
    destroyExchangeBuffer();
    closeTerminalIfOpen();
    xmsReleaseAll();
    TObject::destroy(app);
    TScreen::shutdown();
    return 0;
}
