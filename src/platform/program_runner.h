// Runs an external program the way the command interpreter would, but without one: the program
// with exactly one argument, standard output and standard error redirected to one file, standard
// input from /dev/null. Nothing in the names is interpreted, so blanks or shell characters in them
// cannot change what runs.
#pragma once

#include <string>

namespace platform {

struct ProgramResult {
    bool started = false;  // false: the program could not be run (see error)
    int exitCode = -1;     // the program's exit status; -1 when it died of a signal
    std::string error;     // why it did not start (UTF-8)
};

// `program` is looked up on PATH when it has no slash. The output file is created or truncated;
// both output streams share it (and its file position), so nothing is written over.
ProgramResult runProgram(const std::string& program, const std::string& argument,
                         const std::string& stdoutPath);

}  // namespace platform
