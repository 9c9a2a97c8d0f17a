/*
 * Holds the open terminal's callbacks and calls those that are set.
 */
#include "services/terminal_link.h"

namespace {
TerminalStep closeStep = nullptr;
TerminalStep idleStep = nullptr;
TerminalQuery pendingQuery = nullptr;
}  // namespace

void setOpenTerminal(TerminalStep close, TerminalStep idle, TerminalQuery inputPending) {
    closeStep = close;
    idleStep = idle;
    pendingQuery = inputPending;
}

void closeTerminalIfOpen() {
    // Copied and cleared before the call, so a nested close finds nothing and cannot run the step
    // twice.
    TerminalStep close = closeStep;
    setOpenTerminal(nullptr, nullptr);
    if (close) close();
}

void terminalIdle() {
    if (idleStep) idleStep();
}

bool terminalInputPending() {
    return pendingQuery && pendingQuery();
}
