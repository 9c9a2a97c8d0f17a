// The ways out of the program that do not return through main.
#pragma once

using ExitStep = void (*)();

// The open serial terminal registers how it is closed (windows destroyed, interrupt vector and
// mask restored, log closed); nullptr when it is closed again.
void setTerminalCloser(ExitStep closer);
// Closes the serial terminal when one is open.
void closeTerminalIfOpen();

// Start-up registers how the screen is handed back to the terminal.
void setScreenRestorer(ExitStep restorer);

// "Аварийный выход из программы": closes the terminal, gives all XMS memory back, restores the
// screen and ends the process with exit code 8. The settings are not saved.
[[noreturn]] void emergencyExit();

constexpr int kEmergencyExitCode = 8;
