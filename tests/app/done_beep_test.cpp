/*
 * Runs the end-of-job beep on a simulated machine and reads the speaker's history, where a
 * frequency of 0 marks the tone's end.
 */
#include "services/done_beep.h"

#include <gtest/gtest.h>

#include <memory>

#include "ata/ata_test_machine.h"
#include "services/config.h"
#include "support/manual_clock.h"

namespace {

TEST(DoneBeepTest, ThreeHundredHertzForHalfASecondWhenSwitchedOn) {
    // Machine time that moves only by the program's sleeps: the beep's own length, exactly.
    AtaTestMachine machine(std::make_unique<ManualClock>());
    configRecord = defaultConfigRecord();
    configRecord.beepEnabled = 1;
    doneBeep();
    const auto history = machine.speaker().history();
    // One entry for the start and one for the stop; the indexing below relies on both.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].hz, 300u);
    EXPECT_EQ(history[1].hz, 0u);
    // Nanoseconds: 500,000,000 is half a second.
    EXPECT_EQ(history[1].atNs - history[0].atNs, 500'000'000u);
    EXPECT_EQ(machine.speaker().currentHz(), 0u);
}

TEST(DoneBeepTest, SilentByDefault) {
    AtaTestMachine machine;
    // The defaults leave beepEnabled off, so the speaker must never be touched.
    configRecord = defaultConfigRecord();
    doneBeep();
    EXPECT_TRUE(machine.speaker().history().empty());
}

}  // namespace
