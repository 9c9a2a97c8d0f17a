#include "services/program_exit.h"

#include <cstdio>
#include <cstdlib>

#include "services/terminal_link.h"
#include "tv/screen.h"
#include "xms/xms_block.h"

void emergencyExit() {
    closeTerminalIfOpen();
    xmsReleaseAll();
    if (TScreen::hasBackend()) TScreen::shutdown();
    std::fflush(nullptr);
    // Not exit(): the machine's device threads are still running, and static destructors must
    // not race them.
    std::_Exit(kEmergencyExitCode);
}
