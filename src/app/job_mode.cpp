#include "app/job_mode.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <thread>

#include "app/job_options.h"
#include "app/job_report.h"
#include "app/job_runner.h"
#include "app/machine_choice.h"
#include "ata/tsc_stopwatch.h"
#include "pci/pci_controller_scan.h"
#include "platform/machine.h"
#include "services/atomic_file_write.h"
#include "services/config.h"
#include "text/cp866.h"

namespace {

constexpr int kUsageError = 2, kCannotStart = 1;

std::atomic<bool> stopJobs{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void stopOnSignal(int) {
    stopJobs = true;
}

void catchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = stopOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

std::string hexName(uint16_t base, uint16_t control, bool slave) {
    char text[32];
    std::snprintf(text, sizeof text, "%x:%x%s", base, control, slave ? ":slave" : "");
    return text;
}

// The channels --drive=all looks on: the legacy primary and secondary, the program's preset p
// (on the virtual PC only: on a real PC nothing says that 100h-107h is an ATA channel, and the
// probe writes the device register), then every channel the PCI search finds, each once.
struct ChannelSpot {
    uint16_t base, control;
    std::string name;  // "f", or "d000:d402"
};
std::vector<ChannelSpot> channelsOfMachine(const platform::Machine& machine) {
    std::vector<ChannelSpot> spots;
    std::vector<const char*> letters{"f", "s"};
    if (!machine.drivesRealHardware()) letters.push_back("p");
    for (const char* letter : letters) {
        const std::optional<DriveChoice> preset = driveChoiceFromText(letter);
        spots.push_back({preset->base, preset->control, letter});
    }
    ControllerTable table;
    scanControllers(table, [](int) {});
    for (int i = 0; i < table.count; ++i) {
        const ControllerEntry& entry = table.entry[i];
        bool known = false;
        for (const ChannelSpot& spot : spots) known = known || spot.base == entry.basePort;
        if (!known)
            spots.push_back(
                {entry.basePort, entry.altPort, hexName(entry.basePort, entry.altPort, false)});
    }
    return spots;
}

struct Run {
    std::vector<std::unique_ptr<platform::Machine>> machines;
    std::deque<JobTarget> targets;
};

JobTarget& addTarget(Run& run, platform::Machine& machine, const std::string& name, uint16_t base,
                     uint16_t control, bool slave, bool probe) {
    JobTarget& target = run.targets.emplace_back();
    target.machine = &machine;
    target.ports = Channel::at(base, control, slave ? ata_device::kSlave : ata_device::kMaster);
    target.probe = probe;
    target.result.name = name;
    return target;
}

void addTargets(Run& run, const JobPlan& plan) {
    platform::Machine& machine = *run.machines.front();
    for (const DriveChoice& choice : plan.drives) {
        switch (choice.kind) {
            case DriveChoice::Kind::kSettings:
                addTarget(run, machine,
                          hexName(configRecord.basePort, configRecord.controlPort, false),
                          configRecord.basePort, configRecord.controlPort, false, false);
                break;
            case DriveChoice::Kind::kChannel:
                addTarget(run, machine, choice.name, choice.base, choice.control, choice.slave,
                          false);
                break;
            case DriveChoice::Kind::kAll:
                for (const ChannelSpot& spot : channelsOfMachine(machine)) {
                    addTarget(run, machine, spot.name, spot.base, spot.control, false, true);
                    addTarget(run, machine, spot.name + ":slave", spot.base, spot.control, true,
                              true);
                }
                break;
        }
    }
}

// Opens every target's channel, each beside the others, on this thread before the job threads
// start (the port permission of the real PC is inherited by the threads started later). On a
// real machine opening a channel takes its lock (a lock file per channel for --direct, flock
// on the disk for --device), held until the machine goes after the report: a channel another
// program holds is refused here, naming it, and its drives' jobs fail with that.
void openTargets(Run& run) {
    for (JobTarget& target : run.targets) {
        const std::string refusal =
            target.machine->openAtaChannelAlongside(target.ports.base, target.ports.control);
        if (!refusal.empty()) target.refusal = toCp866(refusal);
    }
}

// One line per drive on standard error, redrawn in place, while the jobs run.
void showProgressUntilDone(std::vector<JobTarget*>& targets, const JobPlan& plan,
                           const std::atomic<bool>& done) {
    bool drawn = false;
    const auto draw = [&] {
        if (drawn) std::fprintf(stderr, "\x1b[%zuA", targets.size());
        for (const JobTarget* target : targets)
            std::fprintf(stderr, "\r\x1b[K%s\n", jobProgressLine(*target, plan).c_str());
        std::fflush(stderr);
        drawn = true;
    };
    while (!done) {
        draw();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    draw();  // every drive's line as it ended
}

bool writeReport(const std::string& text, const std::string& output) {
    if (output.empty()) {
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
               std::fflush(stdout) == 0;
    }
    return writeFileAtomically(output.c_str(), text) == FileWriteStatus::kWritten;
}

}  // namespace

int runJobMode(const CommandLine& line, const std::vector<std::string>& arguments) {
    JobPlan plan;
    std::string error;
    if (!takeJobPlan(line, plan, error)) {
        std::fprintf(stderr, "morv: %s\n%s", error.c_str(), tryHelpText().c_str());
        return kUsageError;
    }
    stopJobs = false;
    catchStopSignals();

    Run run;
    const std::vector<std::string> devices =
        plan.devices.empty() ? std::vector<std::string>{""} : plan.devices;
    for (const std::string& device : devices) {
        std::unique_ptr<platform::Machine> machine =
            device.empty() ? makeMachine(line, &error) : makeDeviceMachine(line, device, &error);
        if (!machine) {
            std::fprintf(stderr, "morv: %s\n", error.c_str());
            return line.machine == MachineChoice::kVirtualPc ? kUsageError : kCannotStart;
        }
        run.machines.push_back(std::move(machine));
    }
    platform::setMachine(run.machines.front().get());
    // The settings give the channel without --drive and the BSY time-out; a job run never
    // writes them.
    configRecord = defaultConfigRecord();
    readConfigFile(kConfigFileName, configRecord);

    if (plan.devices.empty()) {
        addTargets(run, plan);
    } else {
        for (size_t i = 0; i < plan.devices.size(); ++i)
            addTarget(run, *run.machines[i], plan.devices[i], 0x1F0, 0x3F6, false, false);
    }
    openTargets(run);
    // Every handle's stopwatch reads the one calibration: it is complete before any thread.
    tscCalibrate();

    std::vector<JobTarget*> targets;
    for (JobTarget& target : run.targets) targets.push_back(&target);
    std::atomic<bool> finished{false};
    std::thread progress;
    if (isatty(STDERR_FILENO))
        progress = std::thread([&] { showProgressUntilDone(targets, plan, finished); });
    runJobTargets(targets, plan, stopJobs);
    finished = true;
    if (progress.joinable()) progress.join();

    JobReport report;
    report.machine = line.machine;
    report.arguments = arguments;
    report.time = static_cast<int64_t>(std::time(nullptr));
    for (JobTarget& target : run.targets)
        if (!target.absent) report.drives.push_back(std::move(target.result));
    const int status = jobExitStatus(report);
    const bool written = writeReport(jobReport(report, plan.format), plan.output);
    platform::setMachine(nullptr);
    if (!written) {
        std::fprintf(stderr, "morv: cannot write the report to '%s'\n",
                     plan.output.empty() ? "standard output" : plan.output.c_str());
        return kCannotStart;
    }
    return status;
}
