// The program from its settings to its exit code, on the machine that main has set.
#pragma once

#include <string>
#include <vector>

// Start-up: reads (or creates) morv.cfg, fixes the channel from it and from the first argument,
// the command file from the second, creates an empty command file, copies the saved register
// values into the register window's state, empties the XMS registry and builds the application
// object. Runs the event loop until cmQuit, then saves the settings, frees the exchange buffer,
// closes the terminal, releases all XMS memory and hands the terminal back. Returns 0.
// Without a usable terminal it writes nothing, says why on standard error and returns
// kNoTerminal.
int runMorv(const std::vector<std::string>& positional);

constexpr int kNoTerminal = 1;

// Takes the terminal for the screen unless a backend is installed already (tests install a
// headless one). False, with the reason on standard error, when there is no usable terminal.
bool startScreen();

// The start-up steps before the application object exists (steps 1 to 9): what a test can run
// without a screen.
void prepareRun(const std::vector<std::string>& positional);
