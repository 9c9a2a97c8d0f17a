/*
 * Turns the argument vector into a CommandLine and the operands into start-up ports and a command
 * file name. parseCommandLine walks the arguments, hands options to takeOption, which looks them
 * up in kOptions and lets the entry's apply function store the value, and collects the rest as
 * operands. The first error is kept as text in CommandLine::error and ends the walk. startupChoice
 * is a separate later step that reads the collected operands against the saved ports.
 */
#include "app/command_line.h"

#include <string_view>

namespace {

// The channel word and the command file; a third operand is an error.
constexpr size_t kMostPositional = 2;

// An option's value either follows "=" in the same argument or is the next argument.
enum class ValueKind { kNone, kRequired, kOptionalNext };

// One row of the option table. The functions have no state of their own: they write only to the
// CommandLine they are given, so a repeated option runs its function again.
struct OptionSpec {
    const char* longName;  // without the leading "--"
    char shortName;        // 0: none
    ValueKind value;
    // False when the value is not one the option takes.
    bool (*apply)(CommandLine& line, const std::string& value);
};

// Flag entries return the assignment itself, which is true, so they can't fail.
const OptionSpec kOptions[] = {
    {"help", 'h', ValueKind::kNone,
     [](CommandLine& l, const std::string&) { return l.help = true; }},
    {"version", 'V', ValueKind::kNone,
     [](CommandLine& l, const std::string&) { return l.version = true; }},
    {"direct", 0, ValueKind::kNone,
     [](CommandLine& l, const std::string&) {
         // The options that choose the machine overwrite the same field, so the last one given
         // wins: "--direct --sim" ends with kVirtualPc.
         l.machine = MachineChoice::kHostPc;
         return true;
     }},
    {"sim", 0, ValueKind::kOptionalNext,
     [](CommandLine& l, const std::string& v) {
         l.machine = MachineChoice::kVirtualPc;
         // Empty when --sim came without a profile; a later bare --sim therefore clears an earlier
         // profile.
         l.simProfile = v;
         return true;
     }},
    {"device", 0, ValueKind::kRequired,
     [](CommandLine& l, const std::string& v) {
         l.machine = MachineChoice::kPassThrough;
         // devicePath holds the last path given, devicePaths each of them in order: after
         // "--device=/dev/sda --device=/dev/sdb" the first is /dev/sdb and the second has both.
         l.devicePath = v;
         l.devicePaths.push_back(v);
         return true;
     }},
    {"com1", 0, ValueKind::kRequired,
     [](CommandLine& l, const std::string& v) {
         l.com1Device = v;
         return true;
     }},
    {"com2", 0, ValueKind::kRequired,
     [](CommandLine& l, const std::string& v) {
         l.com2Device = v;
         return true;
     }},
    // Where the speed graph is shown; "headless" is for tests, not for a user.
    {"graph", 0, ValueKind::kRequired,
     [](CommandLine& l, const std::string& v) {
         // "headless" is refused before the parser sees it, so it gets the same "invalid argument"
         // message as an unknown form.
         return v != "headless" && gfx::parseDisplayForm(v, l.graphForm);
     }},
    // The unattended run (app/job_options checks the values).
    {"job", 0, ValueKind::kRequired,
     [](CommandLine& l, const std::string& v) {
         // Each --job adds one string; a comma list such as "passport,smart" is stored whole, not
         // split here.
         l.job.jobs.push_back(v);
         return true;
     }},
    {"drive", 0, ValueKind::kRequired,
     [](CommandLine& l, const std::string& v) {
         l.job.drives.push_back(v);
         return true;
     }},
    {"range", 0, ValueKind::kRequired,
     [](CommandLine& l, const std::string& v) {
         // Stored as text, and a repeated --range replaces the earlier one, unlike --job and
         // --drive, which accumulate.
         l.job.range = v;
         return true;
     }},
    {"report", 0, ValueKind::kRequired,
     [](CommandLine& l, const std::string& v) {
         l.job.report = v;
         return true;
     }},
    {"json", 0, ValueKind::kNone,
     [](CommandLine& l, const std::string&) { return l.job.json = true; }},
    {"output", 0, ValueKind::kRequired,
     [](CommandLine& l, const std::string& v) {
         l.job.output = v;
         return true;
     }},
    {"block-ms", 0, ValueKind::kRequired,
     [](CommandLine& l, const std::string& v) {
         l.job.blockMs = v;
         return true;
     }},
    {"sector-ms", 0, ValueKind::kRequired,
     [](CommandLine& l, const std::string& v) {
         l.job.sectorMs = v;
         return true;
     }},
    {"measure", 0, ValueKind::kNone,
     [](CommandLine& l, const std::string&) { return l.job.measure = true; }},
    {"speed-mode", 0, ValueKind::kRequired,
     [](CommandLine& l, const std::string& v) {
         l.job.speedMode = v;
         return true;
     }},
};

// The name must match in full: abbreviations such as "--vers" are not found.
const OptionSpec* findLong(std::string_view name) {
    for (const OptionSpec& spec : kOptions)
        if (name == spec.longName) return &spec;
    return nullptr;
}

// The test against 0 skips the entries that have no short form.
const OptionSpec* findShort(char name) {
    for (const OptionSpec& spec : kOptions)
        if (spec.shortName != 0 && name == spec.shortName) return &spec;
    return nullptr;
}

// Stores the value or, when the option refuses it, sets line.error, which stops parseCommandLine.
// For "--graph=foo", if that form is refused, the text is: invalid argument 'foo' for '--graph'.
void applyValue(const OptionSpec& spec, const std::string& shown, const std::string& value,
                CommandLine& line) {
    if (!spec.apply(line, value)) {
        line.error = "invalid argument '";
        line.error += value;
        line.error += "' for '";
        line.error += shown;
        line.error += "'";
    }
}

// A lone "-" is an operand. "--" does count as an option here, so "--sim --" doesn't take it as
// the profile, and parseCommandLine must test for "--" before calling this.
bool isOptionLike(std::string_view arg) {
    return arg.size() > 1 && arg[0] == '-';
}

// Takes argv[i] (an option) and, when it needs one, its value from argv[i + 1]. Returns the
// index of the last argument used; sets line.error when the option is wrong.
int takeOption(int argc, const char* const* argv, int i, CommandLine& line) {
    const std::string_view arg = argv[i];
    const bool isLong = arg.substr(0, 2) == "--";
    const std::string_view body = arg.substr(isLong ? 2 : 1);
    // Only long options can carry "=value"; for a short one npos makes the name the whole body.
    // The split is at the first "=", so "--output=a=b" gives the value "a=b".
    const size_t equals = isLong ? body.find('=') : std::string_view::npos;
    const std::string_view name = body.substr(0, equals);
    // A short option is exactly one letter: "-h" is looked up, while a cluster such as "-hV" is
    // rejected as invalid.
    const OptionSpec* spec =
        isLong ? findLong(name) : (body.size() == 1 ? findShort(body[0]) : nullptr);
    if (spec == nullptr) {
        line.error = isLong ? "unrecognized option '" + std::string(arg) + "'"
                            : "invalid option '" + std::string(arg) + "'";
        return i;
    }
    // Messages name the long form even when the user typed the short letter.
    const std::string shown = "--" + std::string(spec->longName);
    if (equals != std::string_view::npos) {
        const std::string value(body.substr(equals + 1));
        if (spec->value == ValueKind::kNone) {
            line.error =
                "option '" + shown + "' doesn't allow an argument ('" + std::string(arg) + "')";
        } else if (value.empty()) {
            // "--sim=" is an error too, although "--sim" alone is accepted: an equals sign
            // promises a value.
            line.error = "option '" + std::string(arg) + "' needs a value after '='";
        } else {
            applyValue(*spec, shown, value, line);
        }
        return i;
    }
    // From here on the option had no "=", so a value can come only from the next argument.
    switch (spec->value) {
        case ValueKind::kNone:
            // The result can be ignored because the kNone entries all return true.
            spec->apply(line, std::string());
            return i;
        case ValueKind::kRequired:
            if (i + 1 >= argc) {
                line.error = "option '" + shown + "' requires an argument";
                return i;
            }
            // The next argument is taken whatever it looks like, even with a leading dash:
            // "--output --json" sets the output name to "--json" and does not switch json on.
            applyValue(*spec, shown, argv[i + 1], line);
            return i + 1;
        case ValueKind::kOptionalNext:
            // "--sim PROFILE": the next argument is the profile unless it is an option itself.
            if (i + 1 < argc && !isOptionLike(argv[i + 1])) {
                applyValue(*spec, shown, argv[i + 1], line);
                return i + 1;
            }
            spec->apply(line, std::string());
            return i;
    }
    return i;
}

// Changes only the bytes a to z, whatever the locale; bytes of non-ASCII characters pass through
// as they are.
std::string foldAsciiUpper(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return folded;
}

}  // namespace

// Judges by the stored values, not by which options were typed, so an empty range or report text
// counts as not given. A new field of JobLine has to be added here to be noticed.
bool JobLine::any() const {
    return !jobs.empty() || !drives.empty() || !range.empty() || !report.empty() ||
           !output.empty() || !blockMs.empty() || !sectorMs.empty() || !speedMode.empty() || json ||
           measure;
}

// Starts after the program name. On an error the fields set by earlier arguments stay filled, so
// the caller must look at error before using the rest. For "--sim disk.txt p" takeOption gets i =
// 1 and returns 2, the loop steps to 3, and "p" becomes the first operand.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc && line.error.empty(); ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--") {
            // Only the first "--" is swallowed; after it a further "--" or "-x" is an ordinary
            // operand.
            optionsEnded = true;
        } else if (!optionsEnded && isOptionLike(arg)) {
            i = takeOption(argc, argv, i, line);
        } else if (line.positional.size() >= kMostPositional) {
            line.error = "extra operand '" + std::string(arg) + "'";
        } else {
            line.positional.emplace_back(arg);
        }
    }
    return line;
}

// Written by hand and not built from kOptions or kPresets, so a change to an option, a port pair
// or a default must be repeated here.
std::string usageText() {
    return "Usage: morv [OPTION]... [p|f|s|other] [COMMAND-FILE]\n"
           "Register-level service and diagnostics of ATA drives, on the virtual PC or on\n"
           "this computer's own ATA channels.\n"
           "\n"
           "  p, f, s            channel for this run: p 100h/10Eh, f 1F0h/3F6h (primary),\n"
           "                     s 170h/376h (secondary); anything else keeps the saved one\n"
           "  COMMAND-FILE       ATA command file (default: default.ini)\n"
           "\n"
           "Options may stand anywhere before '--':\n"
           "      --sim[=PROFILE], --sim PROFILE\n"
           "                     run on the virtual PC (the default), optionally with a\n"
           "                     drive profile file\n"
           "      --direct       run on this computer's own ATA hardware (root, x86 only)\n"
           "      --device=PATH, --device PATH\n"
           "                     run on the drive behind PATH (/dev/sdX, /dev/sgN) through\n"
           "                     SG_IO ATA pass-through: SATA on AHCI, USB bridges\n"
           "      --com1=DEVICE, --com1 DEVICE\n"
           "                     serial line for COM1 with --direct or --device\n"
           "                     (default /dev/ttyS0)\n"
           "      --com2=DEVICE, --com2 DEVICE\n"
           "                     serial line for COM2 with --direct or --device\n"
           "                     (default /dev/ttyS1)\n"
           "      --graph=FORM, --graph FORM\n"
           "                     where the speed graph is shown: window, sixel, kitty or text\n"
           "                     (default: the first of them that works here)\n"
           "\n"
           "Unattended jobs (no screen, no terminal needed; all drives at once):\n"
           "      --job=JOB[,JOB...]  run JOBs in order on each drive: passport, smart,\n"
           "                     verify, speed, selftest-short, selftest-extended\n"
           "      --drive=WHICH  p, f, s, all, or BASE:CONTROL in hex, each with :slave for\n"
           "                     the slave device; repeatable (default: the saved channel)\n"
           "      --range=START-END  the LBAs verify and speed cover (default: all)\n"
           "      --block-ms=MS, --sector-ms=MS  verify's limits per block and sector\n"
           "      --measure      take verify's limits from the drive's own speed\n"
           "      --speed-mode=read|verify  the command of the speed map\n"
           "      --report=text|json|prometheus, --json  the report's format\n"
           "      --output=FILE  write the report to FILE, whole or not at all\n"
           "                     (default: standard output)\n"
           "  -h, --help         show this help and exit\n"
           "  -V, --version      show the version and exit\n"
           "\n"
           "Exit status: 0 normal end; 1 the chosen PC or the terminal cannot be used;\n"
           "2 wrong command line or profile; 8 emergency exit.\n"
           "With --job, 0 when every job ran on every drive and found nothing, 1 also when\n"
           "the report cannot be written, else the sum of these bits:\n"
           "4 a job could not run or was stopped; 8 defects found;\n"
           "16 SMART says failing or a self-test failed.\n"
           "See morv(1) for the files MORV reads and writes.\n";
}

std::string tryHelpText() {
    return "Try 'morv --help' for more information.\n";
}

// Begins with the saved ports and "default.ini" and replaces only what the operands name. The
// first operand is read as the channel word and the second as the file: {"s", "my.ini"} gives
// 170h/376h and my.ini, while {"my.ini"} alone matches no preset and changes nothing.
StartupChoice startupChoice(const std::vector<std::string>& positional, uint16_t recordBase,
                            uint16_t recordControl) {
    struct Preset {
        const char* letter;
        uint16_t base, control;
    };
    // The letters are upper case because the operand is folded to upper case before the
    // comparison.
    static constexpr Preset kPresets[] = {
        {"P", 0x100, 0x10E},
        {"F", 0x1F0, 0x3F6},
        {"S", 0x170, 0x376},
    };
    StartupChoice choice{recordBase, recordControl, "default.ini"};
    if (!positional.empty()) {
        const std::string first = foldAsciiUpper(positional[0]);
        for (const Preset& preset : kPresets) {
            // Compares the whole word, so "p" and "P" match but "primary" keeps the saved ports.
            if (first == preset.letter) {
                choice.basePort = preset.base;
                choice.controlPort = preset.control;
                break;
            }
        }
    }
    if (positional.size() >= 2) choice.commandFile = positional[1];
    return choice;
}
