#include "ata/ata_wait.h"

#include <gtest/gtest.h>

#include "ata/ata_test_machine.h"
#include "ata/channel.h"
#include "ata/fake_ata_channel.h"
#include "ata/fake_channel_test.h"
#include "ata/scripted_keys.h"
#include "platform/pc.h"
#include "services/config.h"

namespace {

// The waits' point is the order of events: on the manual clock a wait runs out after the
// machine time it names, however busy the host is.
class AtaWaitTest : public FakeChannelTest {
  protected:
    AtaWaitTest() : FakeChannelTest(AtaTestMachine::OnManualClock{}) {}
};

TEST_F(AtaWaitTest, TicksLimitZeroDoesNotLookAtTheDrive) {
    EXPECT_EQ(ataWaitNotBusyTicks(0), 1);
    EXPECT_EQ(drive_.statusReads, 0u);
}

TEST_F(AtaWaitTest, TicksReturnReadyOnceBsyDrops) {
    drive_.busyReads = 50;
    EXPECT_EQ(ataWaitNotBusyTicks(100), 0);
    // Fifty busy answers, then the one that shows BSY clear.
    EXPECT_EQ(drive_.statusReads, 51u);
}

TEST_F(AtaWaitTest, TicksTimeOutAfterTheLimit) {
    drive_.busyReads = FakeAtaChannel::kEndless;
    const uint32_t start = biosTicks();
    EXPECT_EQ(ataWaitNotBusyTicks(3), 1);
    EXPECT_EQ(ticksSince(start), 3u);  // ended in the tick the limit was reached
}

TEST_F(AtaWaitTest, EscAbandonsOtherKeysAreDropped) {
    ScriptedKeys keys;
    drive_.busyReads = FakeAtaChannel::kEndless;
    keys.press('a');
    keys.press(0);
    keys.press(0x3B);  // F1: an extended key, two codes
    keys.press(27);
    EXPECT_EQ(ataWaitNotBusyEsc(), -1);
    EXPECT_EQ(keys.left(), 0u);
}

TEST_F(AtaWaitTest, EscWaitEndsWhenBsyDrops) {
    ScriptedKeys keys;
    drive_.busyReads = 10;
    EXPECT_EQ(ataWaitNotBusyEsc(), 0);
}

TEST_F(AtaWaitTest, ReadyDriveNeedsNoDialog) {
    drive_.busyReads = 5;
    EXPECT_EQ(ataWaitNotBusy(), 1);
    drive_.drqWords = 1;
    EXPECT_EQ(ataWaitDrq(), 1);
}

TEST(AtaBsyLimitTest, ComputedInThirtyTwoBits) {
    configRecord = defaultConfigRecord();
    // The limit is 17 ticks to the second: 3856 s gives 65552, which sixteen bits would cut to 16.
    const std::pair<uint16_t, uint32_t> cases[] = {
        {0, 0}, {10, 170}, {3855, 65535}, {3856, 65552}, {9999, 169983}};
    for (const auto& [seconds, ticks] : cases) {
        configRecord.bsyTimeout = seconds;
        EXPECT_EQ(ataBsyLimitTicks(), ticks) << seconds;
    }
}

TEST(TicksSinceTest, AcrossMidnight) {
    AtaTestMachine machine(AtaTestMachine::OnManualClock{});  // no tick passes by itself
    machine.biosClock().setTicks(platform::BiosClock::kTicksPerDay - 2);
    const uint32_t start = biosTicks();
    machine.biosClock().setTicks(3);
    EXPECT_EQ(ticksSince(start), 5u);
}

}  // namespace
