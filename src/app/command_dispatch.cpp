/*
 * Maps menu commands to actions through one constant table and runs the action an event asks for.
 * dispatchCommand finds the row with findCommandRoute, runs the drive presence test if the row
 * asks for it, then the action, and clears the event unless the action returned false. The lambdas
 * in the table discard what the called function gives back and yield true through the comma
 * operator, so a new row needs a wrapper of its own only when it must report false.
 */
#include "app/command_dispatch.h"

#include "app/about_box.h"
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
#include "tv/program.h"

namespace {

constexpr unsigned kMenuResetMs = 20;

// Its row asks for no presence test, so the reset goes out even when ataDrivePresent would find no
// drive.
bool softReset(TProgram&) {
    ataSoftReset(kMenuResetMs);
    return true;
}

bool spindleStop(TProgram&) {
    ataSpindleStop();
    return true;
}

// The open register window's list follows the new file, as its own choice of a file does.
bool selectCommandFile(TProgram&) {
    // A cancelled dialog ends here, before the register window is told, so that window keeps its
    // list; the false makes dispatchCommand leave the event uncleared.
    if (!selectCommandFileDialog()) return false;
    registerWindowCommandFileChanged();
    return true;
}

bool registerWindowCommand(TProgram&) {
    openRegisterWindow();
    return true;
}

// Every menu command and the one handler of the part that owns it; driveTestFirst runs
// ataDrivePresent before the handler.
constexpr CommandRoute kRoutes[] = {
    {cmSelectCommandFile, false, selectCommandFile},
    {cmRegisterWindow, false, registerWindowCommand},
    {cmSelectInterface, false, [](TProgram&) { return selectInterface(), true; }},
    // The passport runs the presence test itself: a busy drive gets the window that says so.
    {cmPassport, false, [](TProgram&) { return showPassport(), true; }},
    {cmSoftReset, false, softReset},
    {cmSpeedGraph, true, [](TProgram& app) { return speedGraph(app), true; }},
    {cmSmartEnable, true, [](TProgram&) { return smartEnable(currentDrive()), true; }},
    {cmSmartDisable, true, [](TProgram&) { return smartDisable(currentDrive()), true; }},
    {cmSmartAutosave, true, [](TProgram&) { return smartAutosave(), true; }},
    {cmSmartAttributes, true, [](TProgram&) { return showSmartAttributes(), true; }},
    {cmSmartDiagnostics, true, [](TProgram&) { return smartSelfTest(), true; }},
    {cmMaxLba, true, [](TProgram&) { return setMaxLba(), true; }},
    {cmNoiseLevel, true, [](TProgram&) { return setNoiseLevel(), true; }},
    {cmPassword, true, [](TProgram&) { return manageSecurity(), true; }},
    {cmWriteSectors, true, [](TProgram&) { return writeTest(), true; }},
    {cmVerifySectors, true, [](TProgram&) { return verifyTest(), true; }},
    {cmDriveModes, true, [](TProgram&) { return setDriveModes(), true; }},
    {cmSmartTestLog, true, [](TProgram&) { return showSelfTestLog(), true; }},
    {cmInternalDiagnostics, true,
     [](TProgram&) { return internalDiagnostics(currentDrive()), true; }},
    {cmMicrocode, true, [](TProgram&) { return downloadMicrocode(), true; }},
    {cmAbout, false, [](TProgram&) { return showAbout(), true; }},
    {cmSmartErrorLog, true, [](TProgram&) { return showErrorLog(), true; }},
    {cmSpindleStop, true, spindleStop},
    {cmCalculator, false, [](TProgram&) { return runCalculator(), true; }},
    {cmSectorEditor, false, [](TProgram&) { return openSectorEditor(), true; }},
    {cmFastWrite, false, [](TProgram&) { return fastErase(), true; }},
    {cmSeekTest, true, [](TProgram&) { return seekTest(), true; }},
    {cmTransferMode, false, [](TProgram&) { return selectPioMode(), true; }},
    {cmSettings, false, [](TProgram&) { return runSettings(), true; }},
    {cmTerminal, false, [](TProgram&) { return openTerminal(), true; }},
};

}  // namespace

// Linear search in which the first match wins, so a second row for the same command would never be
// reached. The pointer refers to the constant table and stays valid for the whole run.
const CommandRoute* findCommandRoute(ushort command) {
    for (const CommandRoute& route : kRoutes) {
        if (route.command == command) return &route;
    }
    return nullptr;
}

// Reads event.message without looking at event.what, so the caller must pass command events only.
void dispatchCommand(TProgram& app, TEvent& event) {
    const CommandRoute* route = findCommandRoute(event.message.command);
    // An unknown command leaves the event untouched for other handlers.
    if (!route) return;
    bool handled = true;
    // The short circuit keeps ataDrivePresent from being called for rows that don't ask for it.
    // When the test finds no drive the action is skipped but handled stays true: cmSeekTest
    // without a drive is consumed and goes no further.
    if (route->action && (!route->driveTestFirst || ataDrivePresent())) {
        handled = route->action(app);
    }
    if (handled) app.clearEvent(event);
}
