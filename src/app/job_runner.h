// The unattended run's drives and jobs: every drive on a handle of its own, the drives of each
// channel in one thread (two devices of a channel share its registers), all channels at once.
// A drive that fails or hangs ends its own jobs with an error (the BSY time-out of the settings
// bounds every wait, no dialog comes up) and never holds the others; the stop flag ends every
// job after the command in flight.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/job_options.h"
#include "app/job_results.h"
#include "ata/channel.h"
#include "ata/identify_data.h"

class DriveHandle;
namespace platform {
class Machine;
}

// How far the job in hand has got, read by the progress line while the drive's thread writes.
struct JobProgress {
    std::atomic<int> job{-1};  // index in the plan's jobs; -1 before the first, or at the end
    std::atomic<uint64_t> done{0}, total{0};
    std::atomic<bool> sectors{false};  // done/total count sectors (a speed can be shown)
    std::atomic<uint64_t> startMs{0};  // the job's start on the machine's clock
    std::atomic<bool> finished{false};
};

// A drive the run works on: where it is, whether it must be looked for first (--drive=all
// drops a device that is not there), and what happened to it.
struct JobTarget {
    platform::Machine* machine = nullptr;
    Channel ports;
    bool probe = false;   // found by --drive=all: absent devices are dropped
    std::string refusal;  // CP866: the channel could not be had; every job fails with it
    bool absent = false;  // set by the run: --drive=all found nothing there
    DriveResult result;   // its name set by the caller
    JobProgress progress;
};

// What a job function gets: the drive, the plan, the stop flag, the IDENTIFY data read at the
// start, and where it shows how far it got.
struct JobContext {
    DriveHandle& drive;
    const JobPlan& plan;
    const std::atomic<bool>& stop;
    const IdentifyData& identify;
    JobProgress& progress;
};

// The one table of jobs: a job's name to the function that runs it on a drive. A function
// fills the result's state, error, data and reached LBA; the runner times it.
using JobFunction = void (*)(JobContext& context, JobResult& result);
// Every kind has one.
JobFunction jobFunction(JobKind kind);

// Runs the plan's jobs on every target, each channel's targets in one thread of their own;
// returns when all have ended. Reports of the drive code are collected per thread into the
// job that made them (the report sink is replaced for the run). The stopwatch is calibrated
// and the channels opened by the caller, before.
void runJobTargets(std::vector<JobTarget*>& targets, const JobPlan& plan,
                   const std::atomic<bool>& stop);

// The one line of the progress display for `target` (UTF-8): drive, job, percent, then the
// elapsed time, speed and time left.
std::string jobProgressLine(const JobTarget& target, const JobPlan& plan);
