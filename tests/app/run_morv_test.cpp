/*
 * Runs prepareRun in a temporary folder and checks both what it leaves on disk, the configuration
 * and command files, and what it sets in the program's globals. A test that needs an earlier
 * configuration writes one with saveRecord before the call, since prepareRun takes the saved ports
 * and register values from that file. The globals outlive a test, so the fixture resets them
 * before each one. File names are relative, which ties the tests to folder_ being the current
 * directory.
 */
#include "app/run_morv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ata/drive_handle.h"
#include "regs/register_send_values.h"
#include "services/config.h"
#include "support/temp_folder.h"
#include "xms/xms_block.h"

namespace {

// The program's channel: the current drive handle's ports.
Channel& ports() {
    return currentDrive().ports();
}

namespace fs = std::filesystem;

class PrepareRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        configRecord = ConfigRecord{};
        ports() = Channel{};
        // Starting from the slave makes the kMaster check below prove that prepareRun selects the
        // drive itself.
        ports().deviceBit = ata_device::kSlave;  // every run starts on the master
        commandFilePath.clear();
        registerSendValues = RegisterSendValues{};
    }
    // A failed ASSERT_TRUE returns from this helper only; the calling test is marked failed but
    // goes on.
    static void saveRecord(const ConfigRecord& record) {
        ASSERT_TRUE(writeConfigFile(kConfigFileName, record));
    }
    TempFolder folder_{TempFolder::kCurrent};
};

TEST_F(PrepareRunTest, FirstRunInAnEmptyFolder) {
    prepareRun({});
    EXPECT_EQ(fs::file_size(kConfigFileName), 707u);
    EXPECT_TRUE(fs::exists("default.ini"));
    EXPECT_EQ(fs::file_size("default.ini"), 0u);
    EXPECT_EQ(commandFilePath, "default.ini");
    EXPECT_EQ(ports().base, 0x170);
    EXPECT_EQ(ports().control, 0x376);
    EXPECT_EQ(ports().deviceBit, ata_device::kMaster);
    // The derived ports must follow the base: 170h + 1 and 170h + 7.
    EXPECT_EQ(ports().firstRegPort, 0x171);
    EXPECT_EQ(ports().statusPort, 0x177);
    for (XmsBlock* slot : xmsRegistry) EXPECT_EQ(slot, nullptr);
}

TEST_F(PrepareRunTest, PresetIsForThisRunOnly) {
    ConfigRecord record = defaultConfigRecord();
    record.basePort = 0x8C00;
    record.controlPort = 0x9002;
    saveRecord(record);

    prepareRun({"F"});
    EXPECT_EQ(ports().base, 0x1F0);
    EXPECT_EQ(ports().control, 0x3F6);
    EXPECT_EQ(ports().statusPort, 0x1F7);
    // Saving while the preset is active must not write 1F0h over the stored 8C00h.
    saveConfig();
    ConfigRecord saved{};
    ASSERT_TRUE(readConfigFile(kConfigFileName, saved));
    EXPECT_EQ(saved.basePort, 0x8C00);  // the next run without arguments is on 8C00h again
    EXPECT_EQ(saved.controlPort, 0x9002);
}

TEST_F(PrepareRunTest, SecondArgumentIsTheCommandFile) {
    ConfigRecord record = defaultConfigRecord();
    record.basePort = 0x1F0;
    record.controlPort = 0x3F6;
    saveRecord(record);
    // "x" picks no preset, so the saved 1F0h stays in force rather than the first run's 170h.
    prepareRun({"x", "tests.ini"});
    EXPECT_EQ(ports().base, 0x1F0);
    EXPECT_EQ(commandFilePath, "tests.ini");
    EXPECT_TRUE(fs::exists("tests.ini"));
    EXPECT_FALSE(fs::exists("default.ini"));
}

TEST_F(PrepareRunTest, SavedRegisterValuesReachTheRegisterWindow) {
    ConfigRecord record = defaultConfigRecord();
    record.registerData = 0x1234;
    // Distinct values, A0h to A6h, expose swapped or shifted registers.
    for (int i = 0; i < 7; ++i) record.registerValues[i] = static_cast<uint16_t>(0xA0 + i);
    saveRecord(record);
    prepareRun({});
    EXPECT_EQ(registerSendValues.data, 0x1234);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(registerSendValues.values[i], 0xA0 + i);
}

TEST_F(PrepareRunTest, ExistingCommandFileIsLeftAsItIs) {
    { std::ofstream("default.ini") << "keep me\r\n"; }
    prepareRun({});
    std::ifstream in("default.ini");
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "keep me\r\n");
}

}  // namespace
