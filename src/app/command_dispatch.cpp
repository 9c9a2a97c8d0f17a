#include "app/command_dispatch.h"

#include "app/about_box.h"
#include "app/service_app.h"
#include "app/settings_dialog.h"
#include "ata/ata_operations.h"
#include "ata/ata_registers.h"
#include "ata/channel_select_dialog.h"
#include "ata/drive_handle.h"
#include "ata/passport_window.h"
#include "ata/spindle_stop_window.h"
#include "calculator/calculator_dialog.h"
#include "drivecfg/drive_modes_dialog.h"
#include "drivecfg/fast_erase_window.h"
#include "drivecfg/internal_diagnostics.h"
#include "drivecfg/max_lba_dialog.h"
#include "drivecfg/microcode_dialog.h"
#include "drivecfg/noise_level_dialog.h"
#include "drivecfg/pio_mode_dialog.h"
#include "drivecfg/security_dialog.h"
#include "editors/sector_edit_window.h"
#include "regs/register_window.h"
#include "services/commands.h"
#include "services/select_command_file.h"
#include "smart/smart_autosave_dialog.h"
#include "smart/smart_log_dialog.h"
#include "smart/smart_self_test_dialog.h"
#include "smart/smart_switches.h"
#include "smart/smart_window.h"
#include "surface/seek_test_screen.h"
#include "surface/speed_graph_screen.h"
#include "surface/verify_test_screen.h"
#include "surface/write_test_screen.h"
#include "terminal/terminal_window.h"

namespace {

constexpr unsigned kMenuResetMs = 20;

bool softReset(TServiceApp&) {
    ataSoftReset(kMenuResetMs);
    return true;
}

bool spindleStop(TServiceApp&) {
    ataSpindleStop();
    return true;
}

// The open register window's list follows the new file, as its own choice of a file does.
bool selectCommandFile(TServiceApp&) {
    if (!selectCommandFileDialog()) return false;
    registerWindowCommandFileChanged();
    return true;
}

bool registerWindowCommand(TServiceApp&) {
    openRegisterWindow();
    return true;
}

// Every menu command and the one handler of the part that owns it; driveTestFirst runs
// ataDrivePresent before the handler.
constexpr CommandRoute kRoutes[] = {
    {cmSelectCommandFile, false, selectCommandFile},
    {cmRegisterWindow, false, registerWindowCommand},
    {cmSelectInterface, false, [](TServiceApp&) { return selectInterface(), true; }},
    // The passport runs the presence test itself: a busy drive gets the window that says so.
    {cmPassport, false, [](TServiceApp&) { return showPassport(), true; }},
    {cmSoftReset, false, softReset},
    {cmSpeedGraph, true, [](TServiceApp& app) { return speedGraph(app), true; }},
    {cmSmartEnable, true, [](TServiceApp&) { return smartEnable(currentDrive()), true; }},
    {cmSmartDisable, true, [](TServiceApp&) { return smartDisable(currentDrive()), true; }},
    {cmSmartAutosave, true, [](TServiceApp&) { return smartAutosave(), true; }},
    {cmSmartAttributes, true, [](TServiceApp&) { return showSmartAttributes(), true; }},
    {cmSmartDiagnostics, true, [](TServiceApp&) { return smartSelfTest(), true; }},
    {cmMaxLba, true, [](TServiceApp&) { return setMaxLba(), true; }},
    {cmNoiseLevel, true, [](TServiceApp&) { return setNoiseLevel(), true; }},
    {cmPassword, true, [](TServiceApp&) { return manageSecurity(), true; }},
    {cmWriteSectors, true, [](TServiceApp&) { return writeTest(), true; }},
    {cmVerifySectors, true, [](TServiceApp&) { return verifyTest(), true; }},
    {cmDriveModes, true, [](TServiceApp&) { return setDriveModes(), true; }},
    {cmSmartTestLog, true, [](TServiceApp&) { return showSelfTestLog(), true; }},
    {cmInternalDiagnostics, true,
     [](TServiceApp&) { return internalDiagnostics(currentDrive()), true; }},
    {cmMicrocode, true, [](TServiceApp&) { return downloadMicrocode(), true; }},
    {cmAbout, false, [](TServiceApp&) { return showAbout(), true; }},
    {cmSmartErrorLog, true, [](TServiceApp&) { return showErrorLog(), true; }},
    {cmSpindleStop, true, spindleStop},
    {cmCalculator, false, [](TServiceApp&) { return runCalculator(), true; }},
    {cmSectorEditor, false, [](TServiceApp&) { return openSectorEditor(), true; }},
    {cmFastWrite, false, [](TServiceApp&) { return fastErase(), true; }},
    {cmSeekTest, true, [](TServiceApp&) { return seekTest(), true; }},
    {cmTransferMode, false, [](TServiceApp&) { return selectPioMode(), true; }},
    {cmSettings, false, [](TServiceApp&) { return runSettings(), true; }},
    {cmTerminal, false, [](TServiceApp&) { return openTerminal(), true; }},
};

}  // namespace

const CommandRoute* findCommandRoute(ushort command) {
    for (const CommandRoute& route : kRoutes) {
        if (route.command == command) return &route;
    }
    return nullptr;
}

void dispatchCommand(TServiceApp& app, TEvent& event) {
    const CommandRoute* route = findCommandRoute(event.message.command);
    if (!route) return;
    bool handled = true;
    if (route->action && (!route->driveTestFirst || ataDrivePresent())) {
        handled = route->action(app);
    }
    if (handled) app.clearEvent(event);
}
