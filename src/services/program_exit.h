// The way out of the program that does not return through main.
#pragma once

constexpr int kEmergencyExitCode = 8;

// "Аварийный выход из программы": closes the serial terminal, gives all XMS memory back,
// hands the terminal back in a usable state and ends the process with exit code 8. The
// settings are not saved.
[[noreturn]] void emergencyExit();
