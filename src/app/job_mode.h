// `morv --job=...`: the unattended run. No text screen and no terminal: it reads the settings
// (morv.cfg, never written here), builds the machine, runs the jobs on every drive at once and
// writes one report, to standard output or, whole or not at all, to --output.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"

// The exit status: 2 for a bad command line, 1 when the machine cannot start or the report
// cannot be written, else jobExitStatus's bits. `arguments` are the command line after the
// program's name, for the report.
int runJobMode(const CommandLine& line, const std::vector<std::string>& arguments);
