// What the verify-pass benchmarks share: a virtual PC set as the current machine with the
// program's globals on its primary channel (stopwatch calibrated, XMS ready, no beep at the
// end of a pass), a headless screen with the application object for the pass window, and the
// process's CPU time.
#pragma once

#include <time.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ata/channel.h"
#include "ata/tsc_stopwatch.h"
#include "platform/machine.h"
#include "services/config.h"
#include "sim/profile.h"
#include "sim/virtual_pc.h"
#include "tv/backends/headless_backend.h"
#include "tv/tv.h"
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
        channel = Channel{};
        channel.base = 0x1F0;
        channel.control = 0x3F6;
        channel.derivePorts();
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

  private:
    std::string error_;
    std::unique_ptr<sim::VirtualPc> pc_;
};

// The application object on a screen of cells, as the pass window needs it.
class HeadlessProgramScreen {
  public:
    HeadlessProgramScreen() {
        TScreen::setBackend(std::make_unique<tv::HeadlessBackend>());
        app_ = new TApplication();
    }
    ~HeadlessProgramScreen() {
        TObject::destroy(app_);
        TScreen::shutdown();
    }

  private:
    TApplication* app_;
};

inline uint64_t processCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
}
