// The pass-through machine's pieces without a device: the ATA PASS-THROUGH CDBs and the sense
// that brings the registers back, the table of data phases, and the channel that turns port
// accesses into pass-through commands, over a scripted transport.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/pass_through_channel.h"
#include "platform/host/pass_through_protocols.h"
#include "platform/host/sat_pass_through.h"

namespace {

using platform::AtaProtocol;
using platform::AtaTaskFile;
using platform::PassThroughChannel;
using platform::PassThroughCommand;
using platform::PassThroughReply;

using Bytes = std::vector<uint8_t>;

// Arguments run in the same order as those of issue(): command first, then the registers from base
// + 1 up to base + 6. The "previous" fields, which hold the high bytes of a 48-bit command, keep
// their defaults and are set by the caller.
AtaTaskFile taskFile(uint8_t command, uint8_t feature, uint8_t count, uint8_t lbaLow,
                     uint8_t lbaMid, uint8_t lbaHigh, uint8_t device) {
    AtaTaskFile tf;
    tf.command = command;
    tf.feature = feature;
    tf.count = count;
    tf.lbaLow = lbaLow;
    tf.lbaMid = lbaMid;
    tf.lbaHigh = lbaHigh;
    tf.device = device;
    return tf;
}

// ---- CDBs ---------------------------------------------------------------------------------

TEST(SatPassThroughCdb, TwelveBytesFor28BitCommandsSixteenWithTheHighBytesFor48Bit) {
    struct Case {
        const char* what;
        PassThroughCommand command;
        size_t bytes;
        Bytes cdb;
    };
    // The high bytes sit in the "previous" fields. The count is 01h:02h = 258 sectors, and the
    // address reads from previousLbaHigh down to previousLbaLow, then from lbaHigh down to lbaLow:
    // 00 12 34 56 78 9A.
    AtaTaskFile ext = taskFile(0x24, 0x00, 0x02, 0x9A, 0x78, 0x56, 0x40);
    ext.previousCount = 0x01;
    ext.previousLbaLow = 0x34;
    ext.previousLbaMid = 0x12;
    ext.previousLbaHigh = 0x00;
    ext.previousFeature = 0x00;
    // In the second CDB byte the protocol is shifted left by one and EXTEND is bit 0: PIO-in is 4,
    // so 08h, or 09h for the 48-bit read. In the third, 20h asks for the registers back even after
    // a good end, 08h is the direction from the device, and 06h says that the length is in blocks
    // and stands in the count field. Hence 2Eh for reads, 26h for writes and 20h without data.
    const Case cases[] = {
        {"IDENTIFY DEVICE: PIO-in, from the device, length in blocks of the count",
         {taskFile(0xEC, 0, 0, 0, 0, 0, 0xA0), AtaProtocol::kPioIn, false, 1000},
         512,
         {0xA1, 0x08, 0x2E, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0xEC, 0x00, 0x00}},
        {"WRITE SECTORS: PIO-out, to the device",
         {taskFile(0x30, 0, 0x03, 0x10, 0x20, 0x30, 0xE1), AtaProtocol::kPioOut, false, 1000},
         1536,
         {0xA1, 0x0A, 0x26, 0x00, 0x03, 0x10, 0x20, 0x30, 0xE1, 0x30, 0x00, 0x00}},
        {"SET FEATURES: non-data, no length",
         {taskFile(0xEF, 0x02, 0, 0, 0, 0, 0xA0), AtaProtocol::kNonData, false, 1000},
         0,
         {0xA1, 0x06, 0x20, 0x02, 0x00, 0x00, 0x00, 0x00, 0xA0, 0xEF, 0x00, 0x00}},
        {"EXECUTE DEVICE DIAGNOSTIC: its own protocol",
         {taskFile(0x90, 0, 0, 0, 0, 0, 0xA0), AtaProtocol::kDeviceDiagnostic, false, 1000},
         0,
         {0xA1, 0x10, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x90, 0x00, 0x00}},
        {"READ SECTORS EXT: EXTEND, each high byte before its low byte",
         {ext, AtaProtocol::kPioIn, true, 1000},
         258 * 512,
         {0x85, 0x09, 0x2E, 0x00, 0x00, 0x01, 0x02, 0x34, 0x9A, 0x12, 0x78, 0x00, 0x56, 0x40, 0x24,
          0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::satPassThroughCdb(c.command, c.bytes), c.cdb);
    }
}

// ---- sense --------------------------------------------------------------------------------

Bytes descriptorSense(bool extend) {
    // Descriptor format, RECOVERED ERROR, ATA PASS-THROUGH INFORMATION AVAILABLE (00h/1Dh),
    // one ATA Status Return descriptor.
    return {0x72,
            0x01,
            0x00,
            0x1D,
            0,
            0,
            0,
            14,
            0x09,
            0x0C,
            static_cast<uint8_t>(extend ? 1 : 0),
            0x04,
            0x11,
            0x22,
            0x33,
            0x44,
            0x55,
            0x66,
            0x77,
            0x88,
            0xE0,
            0x51};
}

// Error and status share register addresses with feature and command, so the reply carries them in
// those task file fields. The descriptor gives the high byte of each pair first; the register
// bytes in the sample all differ, so a swapped pair would show.
TEST(SatPassThroughSense, TheAtaStatusReturnDescriptorGivesEveryRegister) {
    PassThroughReply reply;
    const Bytes sense = descriptorSense(true);
    ASSERT_TRUE(platform::satParseSense(sense.data(), sense.size(), reply));
    EXPECT_TRUE(reply.registersReturned);
    EXPECT_FALSE(reply.upperLbaUnknown);
    const AtaTaskFile& tf = reply.taskFile;
    EXPECT_EQ(tf.feature, 0x04);  // error
    EXPECT_EQ(tf.command, 0x51);  // status
    EXPECT_EQ(tf.device, 0xE0);
    EXPECT_EQ(tf.previousCount, 0x11);
    EXPECT_EQ(tf.count, 0x22);
    EXPECT_EQ(tf.previousLbaLow, 0x33);
    EXPECT_EQ(tf.lbaLow, 0x44);
    EXPECT_EQ(tf.previousLbaMid, 0x55);
    EXPECT_EQ(tf.lbaMid, 0x66);
    EXPECT_EQ(tf.previousLbaHigh, 0x77);
    EXPECT_EQ(tf.lbaHigh, 0x88);

    // Without EXTEND the high bytes are not the device's.
    PassThroughReply narrow;
    // The sample still has 11h and 77h in the high positions; with the EXTEND bit clear they must
    // come out as 0, while the low bytes are taken as before.
    const Bytes sense28 = descriptorSense(false);
    ASSERT_TRUE(platform::satParseSense(sense28.data(), sense28.size(), narrow));
    EXPECT_EQ(narrow.taskFile.previousCount, 0);
    EXPECT_EQ(narrow.taskFile.previousLbaHigh, 0);
    EXPECT_EQ(narrow.taskFile.lbaHigh, 0x88);
}

TEST(SatPassThroughSense, FixedFormatGivesTheLowRegistersAndFlagsUnknownHighLbaBytes) {
    // Fixed format: INFORMATION = error, status, device, count; COMMAND-SPECIFIC INFORMATION =
    // flags, LBA(7:0), LBA(15:8), LBA(23:16).
    Bytes sense = {0x70, 0, 0x01, 0x04, 0x51, 0xE0, 0x08, 10, 0x00, 0xAA, 0xBB, 0xCC, 0x00, 0x1D};
    PassThroughReply reply;
    ASSERT_TRUE(platform::satParseSense(sense.data(), sense.size(), reply));
    EXPECT_EQ(reply.taskFile.feature, 0x04);
    EXPECT_EQ(reply.taskFile.command, 0x51);
    EXPECT_EQ(reply.taskFile.count, 0x08);
    EXPECT_EQ(reply.taskFile.lbaLow, 0xAA);
    EXPECT_EQ(reply.taskFile.lbaMid, 0xBB);
    EXPECT_EQ(reply.taskFile.lbaHigh, 0xCC);
    EXPECT_FALSE(reply.upperLbaUnknown);

    // Fixed format has no room for LBA 47:24, only a flag that they are not zero. The parser can
    // report just that, and the channel refuses such a reply, as RefusalsEndWithAbortAndANotice
    // checks.
    sense[8] = 0x80 | 0x20;  // EXTEND, LBA upper bytes not zero
    PassThroughReply wide;
    ASSERT_TRUE(platform::satParseSense(sense.data(), sense.size(), wide));
    EXPECT_TRUE(wide.upperLbaUnknown);
}

TEST(SatPassThroughSense, SenseWithoutTheRegistersIsNotARegisterReturn) {
    // ILLEGAL REQUEST, INVALID COMMAND OPERATION CODE, descriptor format with no descriptor.
    const Bytes refused = {0x72, 0x05, 0x20, 0x00, 0, 0, 0, 0};
    PassThroughReply reply;
    EXPECT_FALSE(platform::satParseSense(refused.data(), refused.size(), reply));
    EXPECT_FALSE(reply.registersReturned);
    const Bytes tooShort = {0x70, 0, 0x05};
    EXPECT_FALSE(platform::satParseSense(tooShort.data(), tooShort.size(), reply));
}

// ---- the table of data phases --------------------------------------------------------------

TEST(PassThroughPhases, LengthsFollowTheCountAsEachCommandDefinesIt) {
    struct Case {
        const char* what;
        AtaTaskFile tf;
        uint8_t previousCount;
        AtaProtocol protocol;
        bool extend;
        size_t bytes;
    };
    // The length is a sector count times 512, with each command's own reading of the count: 0
    // means 256 for the 28-bit reads and writes and 65536 for the EXT ones, IDENTIFY DEVICE
    // ignores its 7, and DOWNLOAD MICROCODE takes LBA low as the high byte, 01h:02h = 258 sectors
    // or 132096 bytes.
    const Case cases[] = {
        {"READ SECTORS, count 0 is 256", taskFile(0x20, 0, 0, 0, 0, 0, 0xE0), 0,
         AtaProtocol::kPioIn, false, 256 * 512},
        {"WRITE SECTORS, count 5", taskFile(0x30, 0, 5, 0, 0, 0, 0xE0), 0, AtaProtocol::kPioOut,
         false, 5 * 512},
        {"READ SECTORS EXT, 0102h", taskFile(0x24, 0, 0x02, 0, 0, 0, 0x40), 0x01,
         AtaProtocol::kPioIn, true, 0x102 * 512},
        {"WRITE SECTORS EXT, count 0 is 65536", taskFile(0x34, 0, 0, 0, 0, 0, 0x40), 0,
         AtaProtocol::kPioOut, true, 65536 * 512},
        {"IDENTIFY DEVICE, one sector whatever the count", taskFile(0xEC, 0, 7, 0, 0, 0, 0xA0), 0,
         AtaProtocol::kPioIn, false, 512},
        {"SMART READ DATA", taskFile(0xB0, 0xD0, 0, 0, 0x4F, 0xC2, 0xA0), 0, AtaProtocol::kPioIn,
         false, 512},
        {"SMART READ LOG, 3 sectors", taskFile(0xB0, 0xD5, 3, 0x06, 0x4F, 0xC2, 0xA0), 0,
         AtaProtocol::kPioIn, false, 3 * 512},
        {"SMART RETURN STATUS", taskFile(0xB0, 0xDA, 0, 0, 0x4F, 0xC2, 0xA0), 0,
         AtaProtocol::kNonData, false, 0},
        {"DOWNLOAD MICROCODE, LBA low is the count's high byte",
         taskFile(0x92, 0x07, 0x02, 0x01, 0, 0, 0xA0), 0, AtaProtocol::kPioOut, false, 258 * 512},
        {"SECURITY SET PASSWORD", taskFile(0xF1, 0, 0, 0, 0, 0, 0xA0), 0, AtaProtocol::kPioOut,
         false, 512},
        {"READ NATIVE MAX ADDRESS EXT", taskFile(0x27, 0, 0, 0, 0, 0, 0x40), 0,
         AtaProtocol::kNonData, true, 0},
        {"SET MAX ADDRESS", taskFile(0xF9, 0x00, 0, 0x10, 0, 0, 0xE0), 0, AtaProtocol::kNonData,
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AtaTaskFile tf = c.tf;
        tf.previousCount = c.previousCount;
        const auto phase = platform::passThroughPhase(tf);
        ASSERT_TRUE(phase.has_value());
        EXPECT_EQ(phase->protocol, c.protocol);
        EXPECT_EQ(phase->extend, c.extend);
        EXPECT_EQ(phase->transferBytes, c.bytes);
        EXPECT_GT(phase->timeoutMs, 0u);
    }
}

TEST(PassThroughPhases, CommandsAndSubcommandsOutsideTheTableAreUnknown) {
    // The opcode alone does not decide: B0h and F9h are in the table with other feature values. An
    // empty result keeps the channel from opening a data phase of a guessed length.
    const AtaTaskFile unknown[] = {
        taskFile(0xC4, 0, 1, 0, 0, 0, 0xE0),  // READ MULTIPLE: its block size is the drive's
        taskFile(0x29, 0, 1, 0, 0, 0, 0x40),  // READ MULTIPLE EXT
        taskFile(0xC8, 0, 1, 0, 0, 0, 0xE0),  // READ DMA
        taskFile(0xA0, 0, 0, 0, 0, 0, 0xA0),  // PACKET
        taskFile(0xB0, 0xEF, 0, 0, 0x4F, 0xC2, 0xA0),  // a SMART subcommand nobody defined
        taskFile(0xF9, 0x01, 0, 0, 0, 0, 0xE0),        // SET MAX SET PASSWORD (PIO-out)
        taskFile(0x08, 0, 0, 0, 0, 0, 0xA0),           // DEVICE RESET
    };
    for (const AtaTaskFile& tf : unknown) {
        SCOPED_TRACE(static_cast<int>(tf.command));
        EXPECT_FALSE(platform::passThroughPhase(tf).has_value());
    }
}

// LBA low picks the self-test and its bit 7 makes it captive: 01h returns at once and tests in the
// background, while 82h completes only with the test. So the timeout depends on a register besides
// command and feature, and the captive one gets at least 3600 * 1000 ms, an hour.
TEST(PassThroughPhases, ACaptiveSelfTestWaitsForTheTestToEnd) {
    const auto offline =
        platform::passThroughPhase(taskFile(0xB0, 0xD4, 0, 0x01, 0x4F, 0xC2, 0xA0));
    const auto captive =
        platform::passThroughPhase(taskFile(0xB0, 0xD4, 0, 0x82, 0x4F, 0xC2, 0xA0));
    ASSERT_TRUE(offline && captive);
    EXPECT_GE(captive->timeoutMs, 3600u * 1000u);
    EXPECT_LT(offline->timeoutMs, captive->timeoutMs);
}

TEST(PassThroughChanges, WritesCapacitySecurityAndMicrocodeChangeTheDriveReadsDoNot) {
    struct Case {
        const char* what;
        uint8_t command, feature;
        bool changes;
    };
    const Case cases[] = {
        {"WRITE SECTORS", 0x30, 0, true},
        {"WRITE SECTORS EXT", 0x34, 0, true},
        {"WRITE DMA", 0xCA, 0, true},
        {"WRITE FPDMA QUEUED", 0x61, 0, true},
        {"FORMAT TRACK", 0x50, 0, true},
        {"DATA SET MANAGEMENT", 0x06, 0x01, true},
        {"SET MAX ADDRESS", 0xF9, 0x00, true},
        {"SET MAX FREEZE LOCK", 0xF9, 0x04, true},
        {"SET MAX ADDRESS EXT", 0x37, 0, true},
        {"SECURITY ERASE UNIT", 0xF4, 0, true},
        {"SECURITY UNLOCK", 0xF2, 0, true},
        {"DOWNLOAD MICROCODE", 0x92, 0x07, true},
        {"SMART WRITE LOG", 0xB0, 0xD6, true},
        {"DCO SET", 0xB1, 0xC3, true},
        {"SANITIZE BLOCK ERASE", 0xB4, 0x12, true},
        {"READ SECTORS", 0x20, 0, false},
        {"READ VERIFY SECTORS EXT", 0x42, 0, false},
        {"IDENTIFY DEVICE", 0xEC, 0, false},
        {"READ NATIVE MAX ADDRESS", 0xF8, 0, false},
        {"SMART READ DATA", 0xB0, 0xD0, false},
        {"SMART EXECUTE OFF-LINE IMMEDIATE", 0xB0, 0xD4, false},
        {"DCO IDENTIFY", 0xB1, 0xC2, false},
        {"SANITIZE STATUS EXT", 0xB4, 0x00, false},
        {"SET FEATURES", 0xEF, 0x02, false},
        {"WRITE BUFFER (the drive's buffer, not the medium)", 0xE8, 0, false},
        {"SEEK", 0x70, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::changesDrive(taskFile(c.command, c.feature, 1, 0, 0x4F, 0xC2, 0xE0)),
                  c.changes);
    }
}

TEST(PassThroughChanges, EveryCommandSentWithDataToTheDriveIsAChange) {
    for (int command = 0; command < 256; ++command) {
        for (int feature = 0; feature < 256; ++feature) {
            const AtaTaskFile tf = taskFile(static_cast<uint8_t>(command),
                                            static_cast<uint8_t>(feature), 1, 0, 0x4F, 0xC2, 0xE0);
            const auto phase = platform::passThroughPhase(tf);
            if (!phase || phase->protocol != AtaProtocol::kPioOut) continue;
            EXPECT_TRUE(platform::changesDrive(tf)) << phase->name;
        }
    }
}

// ---- the channel ----------------------------------------------------------------------------

// Records every command; answers with the next scripted reply (a good end with registers
// returned when none is left) and, for PIO-in, fills the buffer with `dataIn`. With `hold` set
// it waits for release() before it answers, as a drive that works for a while.
class ScriptedTransport final : public platform::PassThroughTransport {
  public:
    // Runs on a thread other than the test's: with hold set, issue() returns and the status can be
    // polled while this call waits. The tests read commands and dataSeen without mutex_, so a test
    // that looks at a sent command first waits for BSY to drop.
    PassThroughReply passThrough(const PassThroughCommand& command, Bytes& data) override {
        if (hold) released_.wait();
        std::lock_guard<std::mutex> lock(mutex_);
        commands.push_back(command);
        // Copied before the buffer is filled, so for PIO-out it holds the bytes sent, while for
        // PIO-in only its size tells anything.
        dataSeen.push_back(data);
        if (command.protocol == AtaProtocol::kPioIn) {
            for (size_t i = 0; i < data.size(); ++i) data[i] = i < dataIn.size() ? dataIn[i] : 0;
        }
        if (!replies.empty()) {
            PassThroughReply reply = replies.front();
            replies.erase(replies.begin());
            return reply;
        }
        // The reply echoes the sent task file, with feature and command replaced by what a drive
        // returns at those addresses: error 00h and status 50h, which is DRDY and DSC without ERR.
        PassThroughReply good;
        good.delivered = true;
        good.registersReturned = true;
        good.taskFile = command.taskFile;
        good.taskFile.feature = 0x00;
        good.taskFile.command = 0x50;
        return good;
    }
    // May be called once per transport, since a second set_value() throws. Later commands then
    // pass straight through, because the shared future stays ready.
    void release() { releaseSignal_.set_value(); }

    bool hold = false;
    Bytes dataIn;
    std::vector<PassThroughReply> replies;
    std::vector<PassThroughCommand> commands;
    std::vector<Bytes> dataSeen;

  private:
    std::mutex mutex_;
    std::promise<void> releaseSignal_;
    // Has to be declared after releaseSignal_: members are initialized in order of declaration,
    // and this one takes its future from it.
    std::shared_future<void> released_ = releaseSignal_.get_future().share();
};

constexpr uint16_t kBase = 0x1F0, kControl = 0x3F6;

PassThroughReply deviceReply(uint8_t status, uint8_t error) {
    PassThroughReply reply;
    reply.delivered = true;
    reply.registersReturned = true;
    reply.taskFile.command = status;
    reply.taskFile.feature = error;
    return reply;
}

class PassThroughChannelTest : public ::testing::Test {
  protected:
    void SetUp() override { channel.setPorts(kBase, kControl); }

    // The status once BSY has dropped, as the program polls it.
    uint8_t statusWhenReady() {
        // The deadline turns a command that does not end into a failed comparison instead of a
        // hang: after 30 seconds the status is returned with BSY still set.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        uint8_t status = channel.in8(kBase + 7);
        while ((status & 0x80) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            status = channel.in8(kBase + 7);
        }
        return status;
    }
    void issue(uint8_t command, uint8_t feature, uint8_t count, uint8_t lbaLow, uint8_t lbaMid,
               uint8_t lbaHigh, uint8_t device) {
        // The command register is written last because that write starts the command with whatever
        // the others hold. Each of the others is written once, which is enough for 28-bit
        // commands; high bytes need the double write of the 48-bit test below.
        channel.out8(kBase + 6, device);
        channel.out8(kBase + 1, feature);
        channel.out8(kBase + 2, count);
        channel.out8(kBase + 3, lbaLow);
        channel.out8(kBase + 4, lbaMid);
        channel.out8(kBase + 5, lbaHigh);
        channel.out8(kBase + 7, command);
    }

    ScriptedTransport transport;
    PassThroughChannel channel{transport};
};

TEST_F(PassThroughChannelTest, IdentifyDataIsReadFromTheDataRegisterThenDrqDrops) {
    // 7 is odd, so the pattern runs through 256 values before it repeats and neighbouring bytes
    // differ; swapped bytes or a lost word would show. The first word is 01h | 08h << 8 = 0801h.
    for (int i = 0; i < 512; ++i) transport.dataIn.push_back(static_cast<uint8_t>(i * 7 + 1));
    issue(0xEC, 0, 0, 0, 0, 0, 0xA0);
    EXPECT_EQ(statusWhenReady(), 0x58);  // DRDY DSC DRQ
    ASSERT_EQ(transport.commands.size(), 1u);
    EXPECT_EQ(transport.commands[0].taskFile.command, 0xEC);
    EXPECT_EQ(transport.commands[0].taskFile.device, 0xA0);
    EXPECT_EQ(transport.commands[0].protocol, AtaProtocol::kPioIn);
    EXPECT_EQ(transport.dataSeen[0].size(), 512u);

    uint16_t words[256];
    // 255 of the 256 words leave the data phase open, so DRQ (08h) is still part of 58h; the last
    // in16() ends it and the status falls to 50h.
    channel.ins16(kBase, words, 255);
    EXPECT_EQ(channel.in8(kControl), 0x58);  // one word still offered
    words[255] = channel.in16(kBase);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(words[i], transport.dataIn[2 * i] | transport.dataIn[2 * i + 1] << 8) << i;
    }
    EXPECT_EQ(channel.in8(kBase + 7), 0x50);
    EXPECT_EQ(channel.in16(kBase), 0xFFFF);  // nothing more
}

TEST_F(PassThroughChannelTest, A48BitWriteGoesWithItsHighBytesOnceTheLastWordIsWritten) {
    // LBA 0000_1234_5678h... written high bytes first, as the program writes a 48-bit task file.
    channel.out8(kBase + 6, 0x40);
    const uint8_t first[] = {0x00, 0x00, 0x12, 0x34, 0x00};   // feature, count, LBA 47:24
    const uint8_t second[] = {0x00, 0x02, 0x56, 0x78, 0x9A};  // feature, count, LBA 23:0
    // Each register keeps its earlier value when it is written again: the first round ends up in
    // the "previous" fields and the second in the plain ones. LBA low, for instance, gets 12h and
    // then 56h.
    for (int i = 0; i < 5; ++i) channel.out8(static_cast<uint16_t>(kBase + 1 + i), first[i]);
    for (int i = 0; i < 5; ++i) channel.out8(static_cast<uint16_t>(kBase + 1 + i), second[i]);
    channel.out8(kBase + 7, 0x34);
    EXPECT_EQ(channel.in8(kBase + 7), 0x58);
    // Two sectors are 2 * 512 = 1024 bytes, or 256 dwords. The command write only opened the data
    // phase with DRQ; the transport is called when the buffer is full, so 255 dwords must not
    // start it and the 256th must.
    std::vector<uint32_t> dwords(256);
    for (size_t i = 0; i < dwords.size(); ++i) dwords[i] = 0xA0B0C000u + static_cast<uint32_t>(i);
    channel.outs32(kBase, dwords.data(), 255);
    EXPECT_TRUE(transport.commands.empty());  // not before the last word
    channel.out32(kBase, dwords[255]);
    EXPECT_EQ(statusWhenReady(), 0x50);
    ASSERT_EQ(transport.commands.size(), 1u);
    const PassThroughCommand& sent = transport.commands[0];
    EXPECT_TRUE(sent.extend);
    EXPECT_EQ(sent.protocol, AtaProtocol::kPioOut);
    EXPECT_EQ(sent.taskFile.count, 0x02);
    EXPECT_EQ(sent.taskFile.previousCount, 0x00);
    EXPECT_EQ(sent.taskFile.lbaLow, 0x56);
    EXPECT_EQ(sent.taskFile.previousLbaLow, 0x12);
    EXPECT_EQ(sent.taskFile.lbaMid, 0x78);
    EXPECT_EQ(sent.taskFile.previousLbaMid, 0x34);
    EXPECT_EQ(sent.taskFile.lbaHigh, 0x9A);
    EXPECT_EQ(sent.taskFile.previousLbaHigh, 0x00);
    ASSERT_EQ(transport.dataSeen[0].size(), 1024u);
    for (size_t i = 0; i < 256; ++i) {
        // Bytes lie low byte first. The top one is cast before the shift because A0h << 24 does
        // not fit an int.
        const uint32_t got = transport.dataSeen[0][4 * i] | transport.dataSeen[0][4 * i + 1] << 8 |
                             transport.dataSeen[0][4 * i + 2] << 16 |
                             static_cast<uint32_t>(transport.dataSeen[0][4 * i + 3]) << 24;
        ASSERT_EQ(got, dwords[i]) << i;
    }
}

TEST_F(PassThroughChannelTest, ReturnedRegistersReadBackWithTheHighBytesBehindHob) {
    PassThroughReply reply = deviceReply(0x50, 0x00);
    reply.taskFile.lbaLow = 0xEF;
    reply.taskFile.lbaMid = 0xCD;
    reply.taskFile.lbaHigh = 0xAB;
    reply.taskFile.previousLbaLow = 0x01;
    reply.taskFile.previousLbaMid = 0x02;
    reply.taskFile.previousLbaHigh = 0x00;
    reply.taskFile.device = 0x40;
    transport.replies.push_back(reply);
    issue(0x27, 0, 0, 0, 0, 0, 0x40);  // READ NATIVE MAX ADDRESS EXT
    EXPECT_EQ(statusWhenReady(), 0x50);
    EXPECT_EQ(channel.in8(kBase + 3), 0xEF);
    EXPECT_EQ(channel.in8(kBase + 4), 0xCD);
    EXPECT_EQ(channel.in8(kBase + 5), 0xAB);
    // Bit 7 of the control register makes the same ports show the "previous" bytes. It only
    // switches the view: once it is cleared, LBA low reads EFh again.
    channel.out8(kControl, 0x80);  // HOB
    EXPECT_EQ(channel.in8(kBase + 3), 0x01);
    EXPECT_EQ(channel.in8(kBase + 4), 0x02);
    EXPECT_EQ(channel.in8(kBase + 5), 0x00);
    channel.out8(kControl, 0x00);
    EXPECT_EQ(channel.in8(kBase + 3), 0xEF);
}

TEST_F(PassThroughChannelTest, ADevicesErrorIsWhatTheStatusAndErrorRegistersShow) {
    transport.replies.push_back(deviceReply(0x51, 0x40));  // UNC
    issue(0x20, 0, 1, 5, 0, 0, 0xE0);
    EXPECT_EQ(statusWhenReady(), 0x51);
    EXPECT_EQ(channel.in8(kBase + 1), 0x40);
    // The transport filled the read buffer with zeros, dataIn being empty, so data let through
    // would read 0000h. FFFFh shows that the channel offers none of it.
    EXPECT_EQ(channel.in16(kBase), 0xFFFF);  // no data phase after an error
    EXPECT_EQ(channel.takeNotice(), "");
}

TEST_F(PassThroughChannelTest, RefusalsEndWithAbortAndANotice) {
    struct Case {
        const char* what;
        uint8_t command, feature, count;
        std::optional<PassThroughReply> reply;
        std::string noticeHas;
        size_t sent;
    };
    PassThroughReply failed;
    failed.failure = "SG_IO на /dev/sdz: Input/output error";
    // The drive's status here is good, yet the address would lack bits 47:24 and read as a smaller
    // one, so the channel ends the command with an abort instead.
    PassThroughReply wideUnknown = deviceReply(0x50, 0);
    wideUnknown.upperLbaUnknown = true;
    const Case cases[] = {
        {"a command the table does not know is not sent", 0xC4, 0, 1, std::nullopt, "C4h", 0},
        {"nor an unknown SMART subcommand", 0xB0, 0xEF, 0, std::nullopt, "EFh", 0},
        {"nor a data command with nothing to move", 0xB0, 0xD5, 0, std::nullopt, "SMART READ LOG",
         0},
        {"the transport's failure", 0xEF, 0x02, 0, failed, "Input/output error", 1},
        {"high LBA bytes the device did not return", 0x27, 0, 0, wideUnknown, "47:24", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport.commands.clear();
        // A reply is queued only in the rows that reach the transport; one left over from a
        // refused command would answer the next row. The commands are cleared for the same reason,
        // so that the count belongs to one row.
        if (c.reply) transport.replies.push_back(*c.reply);
        issue(c.command, c.feature, c.count, 0, 0x4F, 0xC2, 0xE0);
        EXPECT_EQ(statusWhenReady(), 0x41);       // DRDY ERR
        EXPECT_EQ(channel.in8(kBase + 1), 0x04);  // ABRT
        EXPECT_EQ(transport.commands.size(), c.sent);
        const std::string notice = channel.takeNotice();
        EXPECT_NE(notice.find(c.noticeHas), std::string::npos) << notice;
        EXPECT_EQ(channel.takeNotice(), "");  // told once
    }
}

TEST_F(PassThroughChannelTest, StatusIsBusyWhileTheTransportWorks) {
    transport.hold = true;
    issue(0xE7, 0, 0, 0, 0, 0, 0xA0);  // FLUSH CACHE
    for (int i = 0; i < 5; ++i) EXPECT_EQ(channel.in8(kBase + 7), 0x80);
    EXPECT_EQ(channel.in8(kControl), 0x80);
    EXPECT_EQ(channel.in8(kBase + 1), 0x80);  // the task file is the drive's
    transport.release();
    EXPECT_EQ(statusWhenReady(), 0x50);
}

TEST_F(PassThroughChannelTest, TheSlaveIsAbsentAndAResetAbandonsADataPhase) {
    // Bit 4 of the device register selects the slave: B0h differs from A0h only there. Status 00h
    // tells the program that no drive answers, and a command written now goes nowhere.
    channel.out8(kBase + 6, 0xB0);
    EXPECT_EQ(channel.in8(kBase + 7), 0x00);
    channel.out8(kBase + 7, 0xEC);
    EXPECT_TRUE(transport.commands.empty());

    issue(0xF1, 0, 0, 0, 0, 0, 0xA0);  // SECURITY SET PASSWORD: waits for its sector
    EXPECT_EQ(channel.in8(kBase + 7), 0x58);
    channel.out8(kControl, 0x04);  // SRST
    channel.out8(kControl, 0x00);
    EXPECT_EQ(channel.in8(kBase + 7), 0x50);
    EXPECT_EQ(channel.in8(kBase + 2), 0x01);  // the signature
    EXPECT_EQ(channel.in8(kBase + 3), 0x01);
    // 256 words are exactly the sector the command had been waiting for. Had the reset left the
    // data phase open, the last of them would have sent the command.
    for (int i = 0; i < 256; ++i) channel.out16(kBase, 0x1234);
    EXPECT_TRUE(transport.commands.empty());  // the password never went
}

TEST_F(PassThroughChannelTest, WhileTheDiskIsInUseChangesAreRefusedAndReadsGo) {
    std::string inUse = "раздел sdz1 смонтирован в /boot";
    int asked = 0;
    channel.setWriteGuard([&] {
        ++asked;
        return inUse;
    });
    struct Case {
        const char* what;
        uint8_t command, feature, count;
        bool refused;
    };
    const Case cases[] = {
        {"WRITE SECTORS", 0x30, 0, 1, true},          {"SET MAX ADDRESS", 0xF9, 0x00, 0, true},
        {"SECURITY ERASE PREPARE", 0xF3, 0, 0, true}, {"READ SECTORS", 0x20, 0, 1, false},
        {"READ VERIFY SECTORS", 0x40, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport.commands.clear();
        issue(c.command, c.feature, c.count, 0, 0, 0, 0xE0);
        const uint8_t status = statusWhenReady();
        if (c.refused) {
            EXPECT_EQ(status, 0x41);                  // DRDY ERR
            EXPECT_EQ(channel.in8(kBase + 1), 0x04);  // ABRT
            EXPECT_TRUE(transport.commands.empty());
            const std::string notice = channel.takeNotice();
            EXPECT_NE(notice.find(c.what), std::string::npos) << notice;
            EXPECT_NE(notice.find("sdz1"), std::string::npos) << notice;
            EXPECT_NE(notice.find("/boot"), std::string::npos) << notice;
            // The refused write's sector is not taken either.
            for (int i = 0; i < 256; ++i) channel.out16(kBase, 0xABCD);
            EXPECT_TRUE(transport.commands.empty());
        } else {
            EXPECT_EQ(transport.commands.size(), 1u);
            EXPECT_EQ(channel.takeNotice(), "");
            for (int i = 0; i < 256; ++i) channel.in16(kBase);
        }
    }
    EXPECT_EQ(asked, 3);  // only the changes ask

    // Unmounted since: the write goes.
    inUse.clear();
    transport.commands.clear();
    issue(0x30, 0, 1, 0, 0, 0, 0xE0);
    EXPECT_EQ(channel.in8(kBase + 7), 0x58);
    for (int i = 0; i < 256; ++i) channel.out16(kBase, 0xABCD);
    EXPECT_EQ(statusWhenReady(), 0x50);
    EXPECT_EQ(transport.commands.size(), 1u);
}

TEST_F(PassThroughChannelTest, ACompletionWithoutRegistersIsAGoodEnd) {
    PassThroughReply bare;
    // With delivered set but no registers returned, the command went through and there is no
    // status to show, so the channel supplies 50h and a zero error itself. A transport failure, by
    // contrast, ends in 41h.
    bare.delivered = true;
    transport.replies.push_back(bare);
    issue(0xEF, 0x02, 0, 0, 0, 0, 0xA0);
    EXPECT_EQ(statusWhenReady(), 0x50);
    EXPECT_EQ(channel.in8(kBase + 1), 0x00);
}

}  // namespace
