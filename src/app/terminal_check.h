// Whether this process can show MORV's screen, asked before anything is written: a run that
// cannot show its screen must leave the folder as it found it.
#pragma once

#include <string>

// Empty when standard input and output are terminals and TERM names a type; otherwise what is
// wrong, as a sentence for the user (UTF-8).
std::string terminalProblem();

// The sentence for a TERM that the terminal library does not know.
std::string unknownTerminalTypeText();
