// The PIO mode on both ends of the link, the internal diagnostics and the microcode download.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "ata/ata_codes.h"
#include "ata/channel.h"
#include "ata/drive_handle.h"
#include "drivecfg/drivecfg_fixture.h"
#include "drivecfg/internal_diagnostics.h"
#include "drivecfg/microcode_download.h"
#include "drivecfg/pio_mode.h"
#include "pci/pci_config.h"
#include "pci/pci_intel_ide.h"
#include "text/cp866.h"

namespace {

using Bytes = std::vector<uint8_t>;

class PioMode : public DriveCfgTest {
  protected:
    // Filled in by findIntelIdeFunction, which a test has to call before config; until then they
    // point at device 0, function 0.
    uint8_t device = 0, function = 0;
    uint8_t config(uint8_t offset) { return pciReadByte(0, device, function, offset); }
};

TEST_F(PioMode, TimingBytesOfEachMode) {
    // The index is the PIO mode. high is the whole upper timing byte, while nibble is the half
    // byte that belongs to one drive of the channel.
    const PioTiming expected[] = {{0x80, 4}, {0x80, 4}, {0x90, 5}, {0xA1, 7}, {0xA3, 7}};
    for (int mode = 0; mode < kPioModes; ++mode) {
        EXPECT_EQ(pioTiming(mode).high, expected[mode].high) << mode;
        EXPECT_EQ(pioTiming(mode).nibble, expected[mode].nibble) << mode;
    }
}

TEST_F(PioMode, MasterOnThePrimaryChannelTakesTheLowNibble) {
    ASSERT_EQ(findIntelIdeFunction(currentDrive().ports().base, device, function), 1);
    EXPECT_EQ(device, 31);
    EXPECT_EQ(function, 1);
    pciWriteByte(0, device, function, 0x40, 0x57);
    programIdeTiming(currentDrive(), device, function,
                     intelIdeTimingOffset(currentDrive().ports().base), 0);
    EXPECT_EQ(config(0x41), 0x80);
    EXPECT_EQ(config(0x40), 0x54);
}

TEST_F(PioMode, SlaveOnTheSecondaryChannelTakesTheHighNibble) {
    use(kSecondary, 1);
    ASSERT_EQ(findIntelIdeFunction(currentDrive().ports().base, device, function), 1);
    pciWriteByte(0, device, function, 0x42, 0x05);
    programIdeTiming(currentDrive(), device, function,
                     intelIdeTimingOffset(currentDrive().ports().base), 4);
    EXPECT_EQ(config(0x43), 0xA3);
    EXPECT_EQ(config(0x42), 0x75);
    // The primary channel's register is not touched.
    EXPECT_EQ(config(0x40), 0x07);
    EXPECT_EQ(config(0x41), 0xA3);
}

TEST_F(PioMode, TheDriveIsToldTheModeWithSetTransferMode) {
    use(kSecondary, 1);
    EXPECT_EQ(setDrivePioMode(currentDrive(), 3), 0);
    EXPECT_EQ(blockOf(ata_cmd::kSetFeatures), (Bytes{0x03, 0x0B, 0, 0, 0, 0xF0, 0xEF}));
    EXPECT_EQ(drive().features().pioMode, 3);
}

// Codes 1 to 5 have texts of their own; others show the number in decimal, so 0x81 appears as 129.
TEST(Diagnostics, EveryCodeHasAText) {
    struct Case {
        uint8_t code;
        const char* text;
    };
    for (const Case c : {Case{1, "Диагностика успешно завершена"}, Case{2, "Ошибка форматтера"},
                         Case{3, "Ошибка буферной памяти"}, Case{4, "Ошибка схемы ECC-коррекции"},
                         Case{5, "Ошибка микропроцессора"}, Case{0x81, "Код завершения - 129"},
                         Case{0, "Код завершения - 0"}}) {
        EXPECT_EQ(cp866ToUtf8(diagnosticText(c.code)), c.text);
    }
}

class DiagnosticsCommand : public DriveCfgTest {};

TEST_F(DiagnosticsCommand, TheDrivesVerdictIsShown) {
    internalDiagnostics(currentDrive());
    EXPECT_EQ(blockOf(ata_cmd::kExecuteDeviceDiagnostic), (Bytes{0, 0, 0, 0, 0, 0xA0, 0x90}));
    drive().setDiagnosticCode(0x03);
    internalDiagnostics(currentDrive());
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[0].kind, ReportKind::kInformation);
    EXPECT_EQ(reportTexts(), (std::vector<std::string>{"Диагностика успешно завершена",
                                                       "Ошибка буферной памяти"}));
}

// A firmware file of `bytes` bytes in a temporary file.
std::FILE* firmwareFile(size_t bytes) {
    // The temporary file disappears when it is closed, and closing it is up to the caller.
    std::FILE* file = std::tmpfile();
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 7);
    std::fwrite(data.data(), 1, data.size(), file);
    // Writing left the position at the end; readers of the file expect to start at byte 0.
    std::rewind(file);
    return file;
}

// The count is the size divided by 512, rounded down: 1600 bytes give 3 blocks with 64 left over,
// 100 bytes give none.
TEST(MicrocodeBlocks, OnlyWholeBlocksCount) {
    struct Case {
        size_t bytes;
        uint32_t blocks;
    };
    for (const Case c :
         {Case{1536, 3}, Case{1600, 3}, Case{131072, 256}, Case{100, 0}, Case{0, 0}}) {
        std::FILE* file = firmwareFile(c.bytes);
        EXPECT_EQ(microcodeBlockCount(file), c.blocks) << c.bytes;
        EXPECT_EQ(std::ftell(file), 0) << "rewound";
        std::fclose(file);
    }
    // The count has to fit into 16 bits and be non-zero, so 1 and 65535 are the limits that pass.
    EXPECT_FALSE(microcodeSizeAllowed(0));
    EXPECT_TRUE(microcodeSizeAllowed(1));
    EXPECT_TRUE(microcodeSizeAllowed(65535));
    EXPECT_FALSE(microcodeSizeAllowed(65536));
}

class Microcode : public DriveCfgTest {
  protected:
    // Keeps the block indexes in the order they were announced; an empty list means that no data
    // phase was reached.
    struct Counting : MicrocodeWatch {
        std::vector<uint32_t> blocks;
        void sendingBlock(uint32_t index, uint32_t) override { blocks.push_back(index); }
    } watch;

    MicrocodeResult send(size_t bytes, bool onlyToMemory) {
        std::FILE* file = firmwareFile(bytes);
        const MicrocodeResult result =
            sendMicrocode(currentDrive(), file, microcodeBlockCount(file), onlyToMemory, watch);
        std::fclose(file);
        return result;
    }
};

TEST_F(Microcode, TheBlockCountGoesIntoCountAndLbaLow) {
    struct Case {
        size_t bytes;
        bool onlyToMemory;
        Bytes block;
    };
    // Feature 01 is for a download to memory only, 07 for one that is also saved. The block count
    // is split in two: its low byte goes into count, its high byte into LBA low. 131072 / 512 =
    // 256 = 0x0100 therefore gives 00 and 01.
    const Case cases[] = {
        {1536, true, {0x01, 0x03, 0x00, 0, 0, 0xA0, 0x92}},
        {1600, false, {0x07, 0x03, 0x00, 0, 0, 0xA0, 0x92}},
        {131072, true, {0x01, 0x00, 0x01, 0, 0, 0xA0, 0x92}},
    };
    uint64_t sent = 0;
    for (const Case& c : cases) {
        // blockOf returns the first match by default, so without this the later cases would be
        // compared with the first command.
        ports_->clear();
        watch.blocks.clear();
        EXPECT_EQ(send(c.bytes, c.onlyToMemory), MicrocodeResult::kDone) << c.bytes;
        EXPECT_EQ(blockOf(ata_cmd::kDownloadMicrocode), c.block) << c.bytes;
        const uint32_t blocks = static_cast<uint32_t>(c.bytes / 512);
        EXPECT_EQ(watch.blocks.size(), blocks);
        EXPECT_EQ(watch.blocks.back(), blocks - 1);
        // The drive's byte counter runs on across downloads: 1536, then 3072 because the 64 odd
        // bytes of the 1600 are not sent, then 134144.
        sent += blocks * 512ull;
        EXPECT_EQ(drive().microcodeBytes(), sent);
    }
}

TEST_F(Microcode, SizesTheCommandCannotCarryAreRefusedBeforeAnythingIsSent) {
    std::FILE* file = firmwareFile(0);
    EXPECT_EQ(sendMicrocode(currentDrive(), file, 0, true, watch), MicrocodeResult::kBadSize);
    EXPECT_EQ(sendMicrocode(currentDrive(), file, 65536, true, watch), MicrocodeResult::kBadSize);
    std::fclose(file);
    EXPECT_TRUE(ports_->writes.empty());
}

TEST_F(Microcode, ADriveWithoutTheCommandRejectsIt) {
    use(kSecondary);
    // The secondary master has "microcode no" in its profile. It refuses the command itself, so no
    // block is announced.
    EXPECT_EQ(send(1024, true), MicrocodeResult::kRejected);
    EXPECT_TRUE(watch.blocks.empty());
}

// The drive stays busy after the command: the abandoned wait is a failed download.
class MicrocodeBusy : public Microcode {
    std::string profileText() const override {
        std::string text = DriveCfgTest::profileText();
        const std::string at = "erase-minutes 2\n";
        // The fault line goes right after the anchor and so into the primary master's section, the
        // drive that SetUp selects. The anchor text has to stay in the base profile: insert would
        // not report its absence but put the line at a wrong position.
        text.insert(text.find(at) + at.size(), "fault busy command 92\n");
        return text;
    }
};

TEST_F(MicrocodeBusy, AnAbandonedWaitIsAFailureNotAFinish) {
    // The fixture's null BSY prompt ends the wait without a question. 2048 bytes would be 4
    // blocks, yet none is announced, because the wait comes before the first one.
    EXPECT_EQ(send(2048, false), MicrocodeResult::kFailed);
    EXPECT_TRUE(watch.blocks.empty());
}

}  // namespace
