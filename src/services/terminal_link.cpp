#include "services/terminal_link.h"

namespace {
TerminalStep closeStep = nullptr;
TerminalStep idleStep = nullptr;
}  // namespace

void setOpenTerminal(TerminalStep close, TerminalStep idle) {
    closeStep = close;
    idleStep = idle;
}

void closeTerminalIfOpen() {
    TerminalStep close = closeStep;
    setOpenTerminal(nullptr, nullptr);
    if (close) close();
}

void terminalIdle() {
    if (idleStep) idleStep();
}
