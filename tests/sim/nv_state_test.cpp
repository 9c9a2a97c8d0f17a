// The drive's non-volatile memory in its nv-state file: what one run of the virtual PC leaves,
// the next one finds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "sim/drive.h"
#include "sim/nv_state.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Two runs of the virtual PC are played by building drives one after another from the same profile
// and state path, so anything the later drive knows beyond the profile came through the file.
// keepNonVolatileState leaves the state there and makeDrive picks it up.
class NvState : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        state_ = dir_.file("disk.nv");
    }

    std::unique_ptr<sim::Drive> makeDrive() {
        sim::DriveProfile p;
        p.model = "NV DISK";
        p.sectors = 100000;
        p.nativeSectors = 120000;
        p.security = true;
        p.hpa = true;
        p.nvStateFile = state_;
        std::string error;
        auto d = sim::Drive::create(p, clock_, &error);
        EXPECT_TRUE(d) << error;
        return d;
    }

    TempFolder dir_;
    std::string state_;
    // The drives are locals of the tests, so this clock outlives each drive built on it.
    platform::ScaledClock clock_{1000.0};
};

TEST_F(NvState, APasswordSetInOneRunLocksTheDriveInTheNext) {
    {
        auto d = makeDrive();
        d->security().setUserPassword(sim::SecurityState::passwordFromText("secret"), true);
        // Between the profile's 100000 and the native 120000: within range, yet different from
        // what a drive without the file would report.
        d->address().nonVolatileSectors = 110000;
        d->keepNonVolatileState();
    }
    ASSERT_TRUE(fs::exists(state_));
    auto next = makeDrive();
    EXPECT_EQ(next->security().mode(), sim::SecurityMode::Sec4);
    EXPECT_TRUE(next->security().maximum());
    EXPECT_EQ(next->security().userPassword(), sim::SecurityState::passwordFromText("secret"));
    EXPECT_EQ(next->address().sectors, 110000u);
}

TEST_F(NvState, AMissingOrDamagedFileLeavesTheProfilesDrive) {
    for (const char* content : {"", "security enabled high\nuser 12\n"}) {
        // The empty string writes nothing, so the first pass runs with the file missing.
        if (*content) std::ofstream(state_) << content;
        auto d = makeDrive();
        EXPECT_EQ(d->security().mode(), sim::SecurityMode::Sec1) << content;
        EXPECT_EQ(d->address().sectors, 100000u) << content;
    }
    // A state beyond the drive's native size is not taken either.
    auto d = makeDrive();
    std::string text = sim::nvStateText(d->security(), d->address());
    // Everything from max-sectors on is replaced, leaving 999999 against a native size of 120000;
    // without that key in the text, replace would throw.
    text.replace(text.find("max-sectors"), std::string::npos, "max-sectors 999999\n");
    EXPECT_FALSE(sim::applyNvState(d->security(), d->address(), text));
}

}  // namespace
