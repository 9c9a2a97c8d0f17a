/*
 * Checks standard input, standard output and TERM in that order and returns a sentence for the
 * first obstacle found, without opening the terminal or writing anything.
 */
#include "app/terminal_check.h"

#include <unistd.h>

#include <cstdlib>

std::string terminalProblem() {
    const bool inputIsTerminal = isatty(STDIN_FILENO) == 1;
    const bool outputIsTerminal = isatty(STDOUT_FILENO) == 1;
    // The double failure is tested first, so that each of the two tests below means that just one
    // stream is redirected.
    if (!inputIsTerminal && !outputIsTerminal)
        return "standard input and standard output are not a terminal; MORV is interactive and "
               "must be started from a terminal (80x25 or larger)";
    if (!inputIsTerminal)
        return "standard input is not a terminal (is it redirected from a file or a pipe?); "
               "MORV reads its keys from the terminal";
    if (!outputIsTerminal)
        return "standard output is not a terminal (is it redirected to a file or a pipe?); "
               "MORV draws its screen on the terminal";
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0')
        return "the TERM environment variable is not set, so the terminal type is unknown "
               "(e.g. export TERM=xterm-256color)";
    return {};
}

std::string unknownTerminalTypeText() {
    const char* type = std::getenv("TERM");
    // getenv gives null for an unset variable, which must not reach the std::string constructor.
    return "the terminal type '" + std::string(type ? type : "") +
           "' (TERM) has no terminfo entry on this system";
}
