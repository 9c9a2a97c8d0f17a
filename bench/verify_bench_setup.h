// What the scan benchmarks share: a virtual PC set as the current machine with the program's
// globals on its primary channel (stopwatch calibrated, XMS ready, no beep at the end of a
// pass) or on another drive, the bare polling loop every scan is measured against, the best of
// a few timed rounds, and the process's CPU time.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ata/drive_handle.h"
#include "ata/tsc_stopwatch.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "services/config.h"
#include "sim/profile.h"
#include "sim/virtual_pc.h"
#include "xms/xms_block.h"

class VerifyBenchPc {
  public:
    // The machine of `profileText`, or the built-in one when it is empty.
    explicit VerifyBenchPc(const std::string& profileText) {
        if (profileText.empty()) {
            pc_ = sim::makeVirtualPc("", &error_);
        } else {
            sim::Profile profile;
            if (sim::parseProfile(profileText, &profile, &error_))
                pc_ = sim::VirtualPc::create(profile, &error_);
        }
        if (!pc_) return;
        platform::setMachine(pc_.get());
        configRecord = defaultConfigRecord();
        configRecord.beepEnabled = 0;  // the half-second beep is not the pass's work
        currentDrive().ports() = Channel::at(0x1F0, 0x3F6);
        tscCalibrate();
        xmsInitRegistry();
    }
    ~VerifyBenchPc() {
        if (!pc_) return;
        xmsReleaseAll();
        platform::setMachine(nullptr);
    }
    bool ok() const { return pc_ != nullptr; }
    const std::string& error() const { return error_; }
    sim::Drive& primaryMaster() { return *pc_->drive(0x1F0, 0); }
    // Points the program's channel at the drive `unit` of the channel at `base`; that drive.
    sim::Drive* useDrive(uint16_t base, uint16_t control, int unit) {
        currentDrive().ports() =
            Channel::at(base, control, unit == 0 ? ata_device::kMaster : ata_device::kSlave);
        return pc_->drive(base, unit);
    }

  private:
    std::string error_;
    std::unique_ptr<sim::VirtualPc> pc_;
};

// The ATA drive of the built-in machine whose outer zone is the fastest, and the ports of its
// channel (the fixed ones: a channel behind an add-in controller has none before the PCI BARs
// are read).
struct DefaultDrive {
    uint16_t base = 0, control = 0;
    int unit = 0;
    double outerMBps = 0;
    std::string model;
};
inline DefaultDrive fastestDefaultDrive() {
    const sim::Profile profile = sim::defaultProfile();
    DefaultDrive best;
    for (const sim::DriveProfile& drive : profile.drives) {
        if (drive.atapi || drive.timing.zonesMBps.empty()) continue;
        for (const sim::ChannelProfile& ch : profile.channels) {
            if (ch.name != drive.channel || !ch.pciSlot.empty()) continue;
            if (drive.timing.zonesMBps.front() <= best.outerMBps) continue;
            best = {ch.base, ch.control, drive.unit, drive.timing.zonesMBps.front(), drive.model};
        }
    }
    return best;
}

// The bare polling loop: a command written straight to the ports of the program's channel
// (the seven command-block bytes of a 28-bit command, the command last), then the status
// register read until BSY clears. A count of 0 means 256 sectors. It costs what the virtual
// drive costs with nothing of the program around it.
inline void bareIssue(uint8_t command, uint32_t lba, uint8_t count) {
    outportb(currentDrive().ports().port(1), 0x00);
    outportb(currentDrive().ports().port(2), count);
    outportb(currentDrive().ports().port(3), static_cast<uint8_t>(lba));
    outportb(currentDrive().ports().port(4), static_cast<uint8_t>(lba >> 8));
    outportb(currentDrive().ports().port(5), static_cast<uint8_t>(lba >> 16));
    outportb(currentDrive().ports().port(6),
             static_cast<uint8_t>(0xE0 | currentDrive().ports().deviceBit | ((lba >> 24) & 0x0F)));
    outportb(currentDrive().ports().statusPort, command);
}
inline uint8_t bareWaitNotBusy() {
    uint8_t status;
    while ((status = inportb(currentDrive().ports().statusPort)) & 0x80) {
    }
    return status;
}
// READ VERIFY SECTORS of `count` sectors at each of `commands` LBAs from `start`, `count`
// apart (256 for a count of 0); the commands that ended with ERR.
inline uint64_t bareVerifyLoop(uint32_t start, uint64_t commands, uint8_t count) {
    const uint32_t step = count == 0 ? 256 : count;
    uint64_t failed = 0;
    for (uint64_t i = 0; i < commands; ++i) {
        bareIssue(0x40, static_cast<uint32_t>(start + i * step), count);
        failed += bareWaitNotBusy() & 0x01;
    }
    return failed;
}

// The host time of `body` in ns.
inline double timedNs(const std::function<void()>& body) {
    const uint64_t start = platform::hostSteadyNs();
    body();
    return static_cast<double>(platform::hostSteadyNs() - start);
}
// The best of `rounds` timings (the host's noise only ever adds).
inline double bestOf(int rounds, const std::function<double()>& timed) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) best = std::min(best, timed());
    return best;
}

// The best of three timings of the bare loop over `commands` 256-sector verifies from LBA 0.
inline double bestBareVerifyLoopNs(uint64_t commands) {
    return bestOf(3, [commands] {
        return timedNs([commands] { benchmark::DoNotOptimize(bareVerifyLoop(0, commands, 0)); });
    });
}
// The figure of a loop beside the bare loop of the same run: both per command, and their ratio.
inline void countAgainstTheBareLoop(benchmark::State& state, double ns, double bareNs,
                                    uint64_t commands) {
    state.counters["ns_per_command"] = ns / static_cast<double>(commands);
    state.counters["bare_loop_ns_per_command"] = bareNs / static_cast<double>(commands);
    state.counters["times_the_bare_loop"] = ns / bareNs;
}

inline uint64_t processCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
}
