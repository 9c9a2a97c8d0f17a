// morv [options] [p|f|s|other] [command-file]
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/job_mode.h"
#include "app/machine_choice.h"
#include "app/run_morv.h"
#include "gfx/display.h"
#include "platform/machine.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kNoHostMachine = 1;

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = parseCommandLine(argc, argv);
    if (!line.error.empty()) {
        std::fprintf(stderr, "morv: %s\n%s", line.error.c_str(), tryHelpText().c_str());
        return kUsageError;
    }
    if (line.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("%s\n", kVersionText);
        return 0;
    }

    // An unattended run: no screen, its own exit status.
    if (line.job.any()) return runJobMode(line, std::vector<std::string>(argv + 1, argv + argc));

    std::string error;
    std::unique_ptr<platform::Machine> machine = makeMachine(line, &error);
    if (!machine) {
        std::fprintf(stderr, "morv: %s\n", error.c_str());
        return line.machine == MachineChoice::kVirtualPc ? kUsageError : kNoHostMachine;
    }
    platform::setMachine(machine.get());
    gfx::setDisplayPreference(line.graphForm);
    const int code = runMorv(line.positional);
    platform::setMachine(nullptr);
    return code;
}
