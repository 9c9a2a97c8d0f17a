/*
 * Exercises the routing of port accesses to devices. PortBus looks up the device attached to a
 * port, answers all ones where there is none, and splits wide accesses into bytes for devices that
 * handle only bytes. RecordingDevice logs what arrives, so the tests can check order and number as
 * well as values. The last test goes through the global port calls, which use the bus of the
 * current machine.
 */
#include "platform/port_bus.h"

#include <gtest/gtest.h>

#include "platform/pc.h"
#include "platform_fixtures.h"

namespace {

using platform::PortBus;
using platform_test::RecordingDevice;
using Access = RecordingDevice::Access;

TEST(PortBus, UndecodedPortsAreTheFloatingBus) {
    PortBus bus;
    EXPECT_FALSE(bus.decoded(0x1F7));
    EXPECT_EQ(bus.in8(0x1F7), 0xFF);
    EXPECT_EQ(bus.in16(0x1F0), 0xFFFF);
    // The access would run past the last port, and still has to read as all ones.
    EXPECT_EQ(bus.in32(0xFFFF), 0xFFFFFFFFu);
    uint16_t words[3] = {1, 2, 3};
    // The buffer starts with other values, which shows that the words are filled in even when no
    // device answers.
    bus.ins16(0x1F0, words, 3);
    EXPECT_EQ(words[0], 0xFFFF);
    EXPECT_EQ(words[2], 0xFFFF);
    bus.out8(0x1F7, 0xEC);  // dropped, nothing to observe but that nothing breaks
    EXPECT_EQ(bus.in8(0x1F7), 0xFF);
}

TEST(PortBus, AttachRoutesExactlyTheRangeAndDetachGivesItBack) {
    PortBus bus;
    RecordingDevice device;
    bus.attach(0x170, 8, &device);
    EXPECT_FALSE(bus.decoded(0x16F));
    EXPECT_TRUE(bus.decoded(0x170));
    EXPECT_TRUE(bus.decoded(0x177));
    EXPECT_FALSE(bus.decoded(0x178));
    EXPECT_EQ(bus.deviceAt(0x173), &device);

    bus.out8(0x172, 0x10);
    EXPECT_EQ(bus.in8(0x172), 0x82);  // 72h + 10h
    EXPECT_EQ(bus.in8(0x178), 0xFF);

    // Only the upper half, 174h-177h, is given up; 170h-173h stay with the device.
    bus.detach(0x174, 4);
    EXPECT_TRUE(bus.decoded(0x173));
    EXPECT_FALSE(bus.decoded(0x174));
    EXPECT_EQ(bus.in8(0x177), 0xFF);
    // These are the write and the read at 172h. The reads at 178h and at the detached 177h must
    // not reach the device.
    EXPECT_EQ(device.log.size(), 2u);
}

TEST(PortBus, LaterAttachmentReplacesPortByPort) {
    PortBus bus;
    RecordingDevice first, second;
    bus.attach(0x100, 16, &first);
    // The second range lies inside the first, so the first device keeps the ports on both sides of
    // it.
    bus.attach(0x108, 4, &second);
    EXPECT_EQ(bus.deviceAt(0x107), &first);
    EXPECT_EQ(bus.deviceAt(0x108), &second);
    EXPECT_EQ(bus.deviceAt(0x10B), &second);
    EXPECT_EQ(bus.deviceAt(0x10C), &first);
}

TEST(PortBus, RangeEndingPastTheLastPortStopsAtFFFFh) {
    PortBus bus;
    RecordingDevice device;
    // Sixteen ports from FFFCh would end at 1000Bh. If the port number wrapped at 16 bits,
    // 0000h-000Bh would be taken as well.
    bus.attach(0xFFFC, 16, &device);
    EXPECT_TRUE(bus.decoded(0xFFFF));
    EXPECT_FALSE(bus.decoded(0x0000));
    EXPECT_FALSE(bus.decoded(0x000B));
}

TEST(PortBus, WideAccessesToAnEightBitDeviceSplitLowByteFirst) {
    PortBus bus;
    RecordingDevice device;
    bus.attach(0x300, 8, &device);

    bus.out16(0x300, 0xBBAA);
    bus.out32(0x304, 0x44332211);
    EXPECT_EQ(device.log, (std::vector<Access>{{true, 0x300, 0xAA},
                                               {true, 0x301, 0xBB},
                                               {true, 0x304, 0x11},
                                               {true, 0x305, 0x22},
                                               {true, 0x306, 0x33},
                                               {true, 0x307, 0x44}}));
    // Only the log is emptied; the device keeps the bytes written above, and the reads below
    // depend on them.
    device.log.clear();
    // in8(p) answers p's low byte plus what was written there.
    EXPECT_EQ(bus.in16(0x300), 0xBCAA);       // AAh+00h, BBh+01h
    EXPECT_EQ(bus.in32(0x304), 0x4B392715u);  // 11h+04h, 22h+05h, 33h+06h, 44h+07h
    ASSERT_EQ(device.log.size(), 6u);
    EXPECT_EQ(device.log[0].port, 0x300);
    EXPECT_EQ(device.log[1].port, 0x301);
    EXPECT_EQ(device.log[5].port, 0x307);
}

TEST(PortBus, StringFormsRepeatTheAccessOnTheSamePort) {
    PortBus bus;
    RecordingDevice device;
    bus.attach(0x1F0, 8, &device);

    const uint16_t words[2] = {0x0201, 0x0403};
    // The port does not advance from word to word, but each word is still split over 1F0h and
    // 1F1h.
    bus.outs16(0x1F0, words, 2);
    EXPECT_EQ(
        device.log,
        (std::vector<Access>{
            {true, 0x1F0, 0x01}, {true, 0x1F1, 0x02}, {true, 0x1F0, 0x03}, {true, 0x1F1, 0x04}}));
    device.log.clear();
    const uint32_t dword = 0x0D0C0B0A;
    bus.outs32(0x1F0, &dword, 1);
    EXPECT_EQ(device.log.size(), 4u);
    EXPECT_EQ(device.log[3], (Access{true, 0x1F3, 0x0D}));

    device.log.clear();
    uint16_t in[3] = {};
    bus.ins16(0x1F0, in, 3);
    EXPECT_EQ(device.log.size(), 6u);
    EXPECT_EQ(in[0], in[2]);  // the same two ports each time
    uint32_t inD[2] = {};
    bus.ins32(0x1F0, inD, 2);
    EXPECT_EQ(inD[0], inD[1]);
    // Port 1F0h last received 0Ah, the low byte of the dword, so it answers F0h + 0Ah = FAh.
    EXPECT_EQ(inD[0] & 0xFF, static_cast<uint32_t>(0xF0 + 0x0A));
}

// A device with a real 16-bit data port sees one access per word.
class WordPort final : public platform::IoDevice {
  public:
    uint8_t in8(uint16_t) override { return 0x11; }
    void out8(uint16_t, uint8_t) override {}
    // The value rises with each call, so a repeated or skipped access would show in the words
    // read.
    uint16_t in16(uint16_t) override { return next_++; }
    void out16(uint16_t, uint16_t value) override { written.push_back(value); }
    std::vector<uint16_t> written;

  private:
    uint16_t next_ = 0x100;
};

TEST(PortBus, DevicesWithWidePortsGetTheWholeWord) {
    PortBus bus;
    WordPort device;
    // One attached port is enough: the word goes whole to the device at 1F0h, and 1F1h is not
    // consulted.
    bus.attach(0x1F0, 1, &device);
    uint16_t in[3] = {};
    bus.ins16(0x1F0, in, 3);
    EXPECT_EQ(in[0], 0x100);
    EXPECT_EQ(in[2], 0x102);
    const uint16_t out[2] = {0xAAAA, 0x5555};
    bus.outs16(0x1F0, out, 2);
    EXPECT_EQ(device.written, (std::vector<uint16_t>{0xAAAA, 0x5555}));
    EXPECT_EQ(bus.in8(0x1F0), 0x11);
}

TEST(PortBus, LibraryPortCallsGoToTheCurrentMachine) {
    EXPECT_EQ(inportb(0x3F8), 0xFF);  // no machine: a bus that decodes nothing
    {
        // The inner block ends the machine's life before the checks that follow it.
        platform_test::TestMachine machine;
        RecordingDevice device;
        machine.bus().attach(0x1F0, 8, &device);
        platform::setMachine(&machine);
        outportb(0x1F2, 0x01);
        EXPECT_EQ(inportb(0x1F2), 0xF3);
        outport(0x1F4, 0x0201);
        // 1F4h holds 01h and 1F5h holds 02h, so the bytes are F4h + 01h = F5h and F5h + 02h = F7h.
        EXPECT_EQ(inport(0x1F4), 0xF7F5);
        EXPECT_EQ(inportd(0x1F0) & 0xFF, 0xF0u);
        outportd(0x1F0, 0);
        uint16_t w[1];
        insw(0x1F0, w, 1);
        uint32_t d[1];
        insd(0x1F0, d, 1);
        outsw(0x1F0, w, 1);
        outsd(0x1F0, d, 1);
        // The byte calls give 1 + 1, the word calls 2 + 2, the dword calls 4 + 4, and the string
        // calls 2 + 4 + 2 + 4, which makes 26.
        EXPECT_EQ(device.log.size(), 26u);  // every byte of every access, none lost or added
        // The device is declared after the machine and so is destroyed first; detaching it keeps
        // the bus from holding a pointer to a dead object.
        machine.bus().detach(0x1F0, 8);
        EXPECT_TRUE(platform::hasMachine());
    }
    // The machine took itself away when it went.
    EXPECT_FALSE(platform::hasMachine());
    EXPECT_EQ(inportb(0x1F2), 0xFF);
}

}  // namespace
