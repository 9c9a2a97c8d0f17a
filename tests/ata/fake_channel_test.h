// A test on the bare PC with the scripted drive on the secondary channel, the default settings
// and the default channel (170h/376h, master).
#pragma once

#include <gtest/gtest.h>

#include "ata/ata_test_machine.h"
#include "ata/drive_handle.h"
#include "ata/fake_ata_channel.h"
#include "services/config.h"

class FakeChannelTest : public ::testing::Test {
  protected:
    FakeChannelTest() = default;
    // For a fixture whose tests' point is the order of events: the bare PC on the manual clock
    // (AtaTestMachine::OnManualClock).
    explicit FakeChannelTest(AtaTestMachine::OnManualClock onManualClock)
        : machine_(onManualClock) {}

    void SetUp() override {
        currentDrive().ports() = Channel{};
        configRecord = defaultConfigRecord();
        drive_.attachTo(machine_.bus());
    }
    AtaTestMachine machine_;
    FakeAtaChannel drive_{0x170, 0x376};
};
