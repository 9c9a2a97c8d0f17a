#include "app/program_exit.h"

#include <cstdio>
#include <cstdlib>

#include "xms/xms_block.h"

namespace {
ExitStep terminalCloser = nullptr;
ExitStep screenRestorer = nullptr;
}  // namespace

void setTerminalCloser(ExitStep closer) {
    terminalCloser = closer;
}

void closeTerminalIfOpen() {
    ExitStep closer = terminalCloser;
    terminalCloser = nullptr;
    if (closer) closer();
}

void setScreenRestorer(ExitStep restorer) {
    screenRestorer = restorer;
}

void emergencyExit() {
    closeTerminalIfOpen();
    xmsReleaseAll();
    if (screenRestorer) screenRestorer();
    std::fflush(nullptr);
    // Not exit(): the machine's device threads are still running, and static destructors must
    // not race them.
    std::_Exit(kEmergencyExitCode);
}
