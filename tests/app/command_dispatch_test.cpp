/*
 * Sends commands and keys to the service application and judges each by the port writes that
 * reached the simulated drive, by the event left afterwards and by the screens shown. A command
 * that was taken leaves evNothing, while one meant for another view stays evCommand. The fixture
 * tests run the whole path from event to drive. The CommandRouteTest cases only look at the
 * routing table, for a handler and for the flag that puts a drive test in front of it.
 */
#include "app/command_dispatch.h"

#include <gtest/gtest.h>
#include "ata/drive_handle.h"

#include "app/service_app_fixture.h"
#include "services/commands.h"
#include "tv/commands.h"

namespace {

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

// The drive is marked absent, so a drive test placed in front of this command would stop it. The
// two writes to the device control port raise the reset bit (0x0C has bit 2 set) and then drop it
// (0x08).
TEST_F(ServiceAppTest, SoftResetNeedsNoDrive) {
    drive_.absent = true;
    command(cmSoftReset);
    EXPECT_EQ(lastEventWhat_, evNothing);
    EXPECT_EQ(drive_.writes, (Writes{{0x376, 0x0C}, {0x376, 0x08}}));
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(ServiceAppTest, AltRGivesTheSoftReset) {
    backend_->injectKey(kbAltR);
    // Alt-X is supplied once input runs dry, so the loop handles Alt-R first and then gets a way
    // to end.
    backend_->setStarvedHandler([this] { backend_->injectKey(kbAltX); });
    app_->run();
    EXPECT_EQ(drive_.writes, (Writes{{0x376, 0x0C}, {0x376, 0x08}}));
}

TEST_F(ServiceAppTest, DriveTestFirstStopsACommandOnAnEmptyChannel) {
    drive_.absent = true;
    answerNextWait({kbEnter});
    command(cmSpindleStop);
    EXPECT_TRUE(screenShowed("На выбранном контроллере винт не обнаружен"))
        << (screens_.empty() ? "no wait" : screens_[0]);
    EXPECT_EQ(lastEventWhat_, evNothing);
    // The drive test makes port writes of its own, so the list need not be empty; what counts is
    // that the command byte never reaches port 0x177.
    for (const auto& [port, value] : drive_.writes) {
        EXPECT_FALSE(port == 0x177 && value == 0xE0) << "STANDBY IMMEDIATE was sent";
    }
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(ServiceAppTest, DriveTestWritesItsPatternsWithTheDeviceSelected) {
    currentDrive().ports().deviceBit = ata_device::kSlave;
    answerNextWait({kbEnter});  // "Шпиндель остановлен"
    command(cmSpindleStop);
    // 0xB0 is 0xA0 with the device bit 0x10 of the slave. The selection has to come before the
    // 55h/AAh patterns, or they would be tried on whichever device was selected before.
    const Writes expectedStart = {{0x176, 0xB0}, {0x176, 0xB0}, {0x172, 0x55},
                                  {0x172, 0xAA}, {0x173, 0x55}, {0x173, 0xAA}};
    // Stops the test on a shorter list, since begin() + 6 would run past its end.
    ASSERT_GE(drive_.writes.size(), expectedStart.size());
    EXPECT_EQ(Writes(drive_.writes.begin(), drive_.writes.begin() + 6), expectedStart);
    // Then STANDBY IMMEDIATE to the slave.
    EXPECT_EQ(drive_.writes[11], (std::pair<uint16_t, uint8_t>{0x176, 0xF0}));
    EXPECT_EQ(drive_.writes[12], (std::pair<uint16_t, uint8_t>{0x177, 0xE0}));
}

// Commands whose windows the program does not have yet: taken, and nothing happens, not even
// the drive test.
// Every menu command reaches a handler of its own: none is taken and dropped.
TEST(CommandRouteTest, EveryMenuCommandHasItsHandler) {
    int routes = 0;
    // Numbers in this range without a route are skipped, so the count below keeps an empty table
    // from passing.
    for (ushort cmd = 200; cmd <= 288; ++cmd) {
        const CommandRoute* route = findCommandRoute(cmd);
        if (!route) continue;
        ++routes;
        EXPECT_NE(route->action, nullptr) << cmd;
    }
    EXPECT_GT(routes, 0);
}

TEST_F(ServiceAppTest, CommandsOfOtherViewsPassOn) {
    for (ushort cmd : {ushort{264}, ushort{274}, cmValueChanged, cmTerminalClear, cmTerminalReceive,
                       cmLogClose, ushort{300}}) {
        command(cmd);
        EXPECT_EQ(lastEventWhat_, evCommand) << cmd;
    }
}

TEST(CommandRouteTest, DriveTestColumn) {
    const ushort withTest[] = {254, 255, 256, 257, 258, 259, 260, 261, 262,
                               263, 265, 266, 267, 268, 269, 271, 272, 277};
    // The passport (252) tests presence itself, telling a busy drive from a missing one.
    const ushort withoutTest[] = {200, 250, 251, 252, 253, 270, 273, 275, 276, 278, 279, 288};
    for (ushort cmd : withTest) {
        // Ends the test on a missing route, because the next line dereferences it.
        ASSERT_NE(findCommandRoute(cmd), nullptr) << cmd;
        EXPECT_TRUE(findCommandRoute(cmd)->driveTestFirst) << cmd;
    }
    for (ushort cmd : withoutTest) {
        ASSERT_NE(findCommandRoute(cmd), nullptr) << cmd;
        EXPECT_FALSE(findCommandRoute(cmd)->driveTestFirst) << cmd;
    }
}

}  // namespace
