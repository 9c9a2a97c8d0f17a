#include "app/command_line.h"

#include <string_view>

namespace {

bool takeValue(std::string_view arg, std::string_view name, std::string& value) {
    if (arg.substr(0, name.size()) != name) return false;
    value = std::string(arg.substr(name.size()));
    return true;
}

// Returns false for an option that does not exist or lacks its value.
bool applyOption(std::string_view arg, CommandLine& line) {
    std::string value;
    if (arg == "--help") {
        line.help = true;
    } else if (arg == "--version") {
        line.version = true;
    } else if (arg == "--direct") {
        line.machine = MachineChoice::kHostPc;
    } else if (arg == "--sim") {
        line.machine = MachineChoice::kVirtualPc;
        line.simProfile.clear();
    } else if (takeValue(arg, "--sim=", value)) {
        line.machine = MachineChoice::kVirtualPc;
        line.simProfile = value;
        return !value.empty();
    } else if (takeValue(arg, "--device=", value)) {
        line.machine = MachineChoice::kPassThrough;
        line.devicePath = value;
        return !value.empty();
    } else if (takeValue(arg, "--com1=", value)) {
        line.com1Device = value;
        return !value.empty();
    } else if (takeValue(arg, "--com2=", value)) {
        line.com2Device = value;
        return !value.empty();
    } else {
        return false;
    }
    return true;
}

std::string foldAsciiUpper(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return folded;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (!applyOption(arg, line) && line.error.empty()) {
                line.error = "unknown or incomplete option: " + std::string(arg);
            }
        } else {
            optionsEnded = true;
            line.positional.emplace_back(arg);
        }
    }
    return line;
}

std::string usageText() {
    return "usage: morv [options] [p|f|s|other] [command-file]\n"
           "\n"
           "  p, f, s        channel for this run: p 100h/10Eh, f 1F0h/3F6h (primary),\n"
           "                 s 170h/376h (secondary); anything else keeps the saved channel\n"
           "  command-file   ATA command file (default: default.ini)\n"
           "\n"
           "options (before the arguments):\n"
           "  --sim[=PROFILE]  run on the virtual PC (the default), optionally with a drive\n"
           "                   profile file\n"
           "  --direct         run on this computer's own ATA hardware (root, x86 only)\n"
           "  --device=PATH    run on the drive behind PATH (/dev/sdX, /dev/sgN) through SG_IO\n"
           "                   ATA pass-through: SATA on AHCI, USB bridges\n"
           "  --com1=DEVICE    serial line for COM1 (default /dev/ttyS0 with --direct)\n"
           "  --com2=DEVICE    serial line for COM2 (default /dev/ttyS1 with --direct)\n"
           "  --help           this text\n"
           "  --version        the version\n";
}

StartupChoice startupChoice(const std::vector<std::string>& positional, uint16_t recordBase,
                            uint16_t recordControl) {
    struct Preset {
        const char* letter;
        uint16_t base, control;
    };
    static constexpr Preset kPresets[] = {
        {"P", 0x100, 0x10E},
        {"F", 0x1F0, 0x3F6},
        {"S", 0x170, 0x376},
    };
    StartupChoice choice{recordBase, recordControl, "default.ini"};
    if (!positional.empty()) {
        const std::string first = foldAsciiUpper(positional[0]);
        for (const Preset& preset : kPresets) {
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
