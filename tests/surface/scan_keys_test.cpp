// The keyboard between the commands of a scan: each window that can stop its loop asks it on the
// first call, then once a BIOS tick (and every KeyPollGate::kPasses calls while the tick count
// stands still), takes Esc from among the waiting keys and leaves the others for the program.
#include <functional>
#include <memory>

#include "ata/key_poll_gate.h"
#include "ata/scripted_keys.h"
#include "platform/platform_fixtures.h"
#include "surface/defect_list.h"
#include "surface/seek_test_screen.h"
#include "surface/verify_pass_window.h"
#include "surface/write_test_screen.h"
#include "surface_screen_fixture.h"

namespace {

class ScanKeysTest : public SurfaceScreenTest {
  protected:
    void SetUp() override {
        start("");
        platform::setMachine(&stopped_);  // the tick count moves only when the test says so
    }
    // About one BIOS tick and a half of machine time.
    void nextTick() { stopped_.manualClock().advanceSeconds(0.08); }

    platform_test::TestMachine stopped_;
};

struct Window {
    const char* name;
    std::function<std::unique_ptr<TaskMonitor>(DefectList&)> open;
};

const Window kWindows[] = {
    {"verify pass", [](DefectList& list) { return std::make_unique<VerifyPassWindow>(1, &list); }},
    {"write test", [](DefectList&) { return openWriteWindow(); }},
    {"seek test",
     [](DefectList&) {
         SeekPlan plan;
         plan.mode = SeekMode::kVerify;
         return openSeekWindow(plan);
     }},
};

TEST_F(ScanKeysTest, EscTakenFromAmongTheKeysTypedAhead) {
    DefectList list{kPass1ListCapacity};
    for (const Window& w : kWindows) {
        const std::unique_ptr<TaskMonitor> window = w.open(list);
        ScriptedKeys keys(true);
        keys.press('a');
        keys.press(27);
        keys.press('b');
        EXPECT_TRUE(window->stopRequested()) << w.name;
        EXPECT_EQ(keys.left(), 2u) << w.name;  // 'a' and 'b' stay for the program
        EXPECT_EQ(keys.readKey(), 'a') << w.name;
        nextTick();
        EXPECT_FALSE(window->stopRequested()) << w.name;  // no Esc among them
        EXPECT_EQ(keys.left(), 1u) << w.name;
    }
}

// Esc typed after a call is seen at the next tick, or after kPasses calls within one.
TEST_F(ScanKeysTest, AskedOnceATickOrEveryFewHundredCalls) {
    DefectList list{kPass1ListCapacity};
    for (const Window& w : kWindows) {
        for (const bool tickPasses : {false, true}) {
            const std::unique_ptr<TaskMonitor> window = w.open(list);
            ScriptedKeys keys(true);
            EXPECT_FALSE(window->stopRequested()) << w.name;  // the first call asks
            keys.press(27);
            unsigned calls = 0;
            if (tickPasses) nextTick();
            while (!window->stopRequested() && calls < 1000) ++calls;
            EXPECT_EQ(calls, tickPasses ? 0u : KeyPollGate::kPasses - 1) << w.name;
            EXPECT_EQ(keys.left(), 0u) << w.name;
        }
    }
}

}  // namespace
