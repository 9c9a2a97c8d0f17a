// The command line: MORV's own options, anywhere before "--", and at most two positional
// arguments, a channel preset and an ATA command file:
//     morv [options] [p|f|s|other] [command-file]
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/display.h"

enum class MachineChoice { kVirtualPc, kHostPc, kPassThrough };

// The options of an unattended run, as typed; app/job_options checks them.
struct JobLine {
    std::vector<std::string> jobs;    // each --job= value, commas not yet split
    std::vector<std::string> drives;  // each --drive= value
    std::string range, report, output, blockMs, sectorMs, speedMode;
    bool json = false, measure = false;
    bool any() const;  // an option of the unattended run was given
};

struct CommandLine {
    MachineChoice machine = MachineChoice::kVirtualPc;
    std::string simProfile;  // --sim=PROFILE or --sim PROFILE; empty: the built-in machine
    std::string devicePath;  // --device=PATH or --device PATH: the drive behind SG_IO
    std::vector<std::string> devicePaths;  // every --device given, in order (jobs take several)
    std::string com1Device;  // --com1=DEVICE or --com1 DEVICE; empty: the default line
    std::string com2Device;
    gfx::DisplayForm graphForm = gfx::DisplayForm::automatic;  // --graph=FORM
    JobLine job;
    bool help = false;
    bool version = false;
    std::vector<std::string> positional;
    std::string error;  // non-empty: the line is wrong (the text names the offending argument)
};

// GNU order: an argument that begins with "-" (other than "-" itself) is an option wherever it
// stands, up to "--"; everything else is positional. A value follows "=" or is the next argument
// ("--sim" takes the next one only when it is not an option). A third positional argument, an
// unknown option or a missing value is an error; parsing stops at the first one.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The text of --help (UTF-8).
std::string usageText();
// The line printed after a command-line error.
std::string tryHelpText();

// What --version prints.
constexpr const char* kVersionText = "morv 3.1";

struct StartupChoice {
    uint16_t basePort;
    uint16_t controlPort;
    std::string commandFile;
};

// The channel and command file for this run. The first argument, compared whole with ASCII
// letters folded to upper case, picks a preset: P 100h/10Eh, F 1F0h/3F6h, S 170h/376h; anything
// else keeps the record's ports. A command file can only follow a first argument; without one
// it is "default.ini".
StartupChoice startupChoice(const std::vector<std::string>& positional, uint16_t recordBase,
                            uint16_t recordControl);
