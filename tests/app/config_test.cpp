/*
 * Checks how the settings record travels between memory and its 707-byte file: defaults on a first
 * run, loading of whole, short and unreadable files, and saving. The tests work on the global
 * configRecord and registerSendValues, and on a flag that blocks saving after an unreadable file,
 * so the fixture resets all three before each test. Each test prepares a file in a temporary
 * folder, calls loadConfig or saveConfig, and compares raw bytes, which pins the offsets as well
 * as the values.
 */
#include "services/config.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/default_config_bytes.h"
#include "regs/register_send_values.h"
#include "support/temp_folder.h"

namespace {

// A file that cannot be opened gives an empty vector, so a comparison with expected bytes fails
// instead of throwing.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream closes on return, so the bytes are written out before
// the caller goes on to load them.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class ConfigFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        configRecord = ConfigRecord{};
        registerSendValues = RegisterSendValues{};
        unblockConfigSave();
    }
    // The block outlives a test because it is global state; a test that loads an unreadable file
    // would otherwise leave saving switched off for whatever runs next.
    void TearDown() override { unblockConfigSave(); }
    TempFolder folder_{TempFolder::kCurrent};
};

TEST_F(ConfigFileTest, FirstRunWritesTheDefaultBytes) {
    loadConfig();
    EXPECT_EQ(fileBytes(kConfigFileName), expectedDefaultConfigBytes());
    EXPECT_EQ(configRecord.basePort, 0x170);
    EXPECT_EQ(configRecord.bsyTimeout, 10);
}

TEST_F(ConfigFileTest, ExistingFileIsTakenAsItIs) {
    std::vector<uint8_t> bytes = expectedDefaultConfigBytes();
    // Only the low byte changes: the default high byte 0x01 at 474 stays, which turns 0x0170 into
    // 0x01F0.
    bytes[473] = 0xF0;  // base port 1F0h
    bytes[505] = 0x03;  // bsyTimeout 3
    bytes[600] = 0x5A;  // a reserved byte survives unchanged
    writeBytes(kConfigFileName, bytes);

    loadConfig();
    EXPECT_EQ(configRecord.basePort, 0x1F0);
    EXPECT_EQ(configRecord.bsyTimeout, 3);
    // Nothing was changed since loading, so the save must reproduce the file exactly, including
    // the reserved byte that no field here reads.
    saveConfig();
    EXPECT_EQ(fileBytes(kConfigFileName), bytes);
}

TEST_F(ConfigFileTest, ShortFileKeepsItsBytesAndDefaultsTheRest) {
    std::vector<uint8_t> bytes(100, 0x11);
    writeBytes(kConfigFileName, bytes);

    loadConfig();
    std::vector<uint8_t> expected = expectedDefaultConfigBytes();
    // Offsets 0 to 99 come from the file and 100 to 706 from the defaults. The base port at 473
    // lies in the second part.
    std::fill(expected.begin(), expected.begin() + 100, 0x11);
    std::vector<uint8_t> record(707);
    std::memcpy(record.data(), &configRecord, 707);
    EXPECT_EQ(record, expected);
    EXPECT_EQ(configRecord.basePort, 0x170);  // the channel stays usable
}

TEST_F(ConfigFileTest, FileEndingInsideAWordLeavesThatWordAtItsDefault) {
    std::vector<uint8_t> bytes = expectedDefaultConfigBytes();
    bytes[473] = 0xF0;
    bytes[474] = 0x01;
    // Keeps offsets 0 to 473. Joining the stored low byte 0xF0 with the default high byte 0x01
    // would give 0x1F0, so the 0x170 expected below shows that the half word was dropped.
    bytes.resize(474);  // the low byte of basePort only
    writeBytes(kConfigFileName, bytes);

    loadConfig();
    EXPECT_EQ(configRecord.basePort, 0x170);
    EXPECT_EQ(configRecord.saveGraphics, 1);
}

TEST_F(ConfigFileTest, SaveStoresTheRegisterWindowValues) {
    loadConfig();
    registerSendValues.data = 0xBEEF;
    // Gives every word a low byte of 7 and a high byte equal to its index, so swapped bytes or
    // shifted words show up. For i = 3 the value is 0x0307, stored as 07 at offset 491 and 03 at
    // 492.
    for (int i = 0; i < 7; ++i) registerSendValues.values[i] = static_cast<uint16_t>(0x100 * i + 7);
    saveConfig();

    const std::vector<uint8_t> bytes = fileBytes(kConfigFileName);
    ASSERT_EQ(bytes.size(), 707u);
    EXPECT_EQ(bytes[483], 0xEF);
    EXPECT_EQ(bytes[484], 0xBE);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(bytes[485 + 2 * i], 7);
        EXPECT_EQ(bytes[486 + 2 * i], i);
    }
}

TEST_F(ConfigFileTest, SaveLeavesNoTemporaryFileBehind) {
    loadConfig();
    saveConfig();
    int files = 0;
    // The folder started empty, so anything besides the settings file must have come from the load
    // or the save.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
        EXPECT_EQ(entry.path().filename(), kConfigFileName);
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(ConfigFileTest, FailedSaveReportsAndLeavesNoTemporaryFile) {
    const ConfigRecord record = defaultConfigRecord();
    // No folder to put the temporary file in.
    EXPECT_FALSE(writeConfigFile("missing/morv.cfg", record));
    // The temporary file is written, but cannot replace a folder of the same name.
    std::filesystem::create_directories("taken/inside");
    // The inner folder keeps "taken" from being empty, so a rename cannot put a file in its place.
    // The listing below covers both failed writes.
    EXPECT_FALSE(writeConfigFile("taken", record));
    EXPECT_TRUE(std::filesystem::is_directory("taken/inside"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"taken"});
}

TEST_F(ConfigFileTest, UnreadableFileIsReportedAndRecordUntouched) {
    ConfigRecord record = defaultConfigRecord();
    record.bsyTimeout = 42;
    EXPECT_FALSE(readConfigFile("no-such.cfg", record));
    // 42 differs from the default of 10, so a reader that filled in defaults before failing would
    // be noticed.
    EXPECT_EQ(record.bsyTimeout, 42);
}

// A morv.cfg that is there but cannot be read holds settings that are not ours: the run goes
// on with the defaults, says so, and never writes over it.
TEST_F(ConfigFileTest, MorvCfgThatCannotBeReadIsNeverOverwritten) {
    // `make` puts something unreadable under the settings file's name, and `unchanged` tells after
    // the save whether an object of that kind is still there.
    struct Case {
        const char* what;
        void (*make)();
        bool (*unchanged)();
    };
    const Case cases[] = {
        {"a FIFO (opening it must not wait for a writer)", [] { ::mkfifo(kConfigFileName, 0644); },
         [] { return std::filesystem::is_fifo(kConfigFileName); }},
        {"a folder", [] { std::filesystem::create_directory(kConfigFileName); },
         [] { return std::filesystem::is_directory(kConfigFileName); }},
        {"a link to a device",
         [] { std::filesystem::create_symlink("/dev/zero", kConfigFileName); },
         [] { return std::filesystem::is_symlink(kConfigFileName); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // Clears the previous case's object, without throwing on the first round when there is
        // none. A symbolic link is removed itself, not its target.
        std::filesystem::remove_all(kConfigFileName, ignored);
        unblockConfigSave();
        c.make();
        // A value that is not the default, so the 10 checked below must have been put there by
        // this load.
        configRecord.bsyTimeout = 99;
        EXPECT_EQ(loadConfig(), ConfigFileRead::kUnreadable);
        EXPECT_TRUE(configSaveBlocked());
        EXPECT_EQ(configRecord.bsyTimeout, 10);  // the defaults for this run
        saveConfig();
        EXPECT_TRUE(c.unchanged());
        // Saving must not follow the link and replace the device behind it.
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/zero"));
    }
    EXPECT_NE(std::string(unreadableConfigText()).find("morv.cfg"), std::string::npos);
}

// Mode 0000: an ordinary user cannot read it (root can, and then simply reads it).
TEST_F(ConfigFileTest, MorvCfgWithoutReadPermission) {
    std::vector<uint8_t> bytes = expectedDefaultConfigBytes();
    bytes[505] = 0x07;  // bsyTimeout 7
    writeBytes(kConfigFileName, bytes);
    ::chmod(kConfigFileName, 0);
    if (::geteuid() == 0) {
        EXPECT_EQ(loadConfig(), ConfigFileRead::kRead);
        EXPECT_EQ(configRecord.bsyTimeout, 7);
    } else {
        EXPECT_EQ(loadConfig(), ConfigFileRead::kUnreadable);
        saveConfig();
        ::chmod(kConfigFileName, 0600);
        // The mode was opened up again just above; without that the helper could not read the file
        // and would return no bytes.
        EXPECT_EQ(fileBytes(kConfigFileName), bytes);
    }
}

TEST_F(ConfigFileTest, ReadOnlyMorvCfgIsReadButNotReplaced) {
    std::vector<uint8_t> bytes = expectedDefaultConfigBytes();
    writeBytes(kConfigFileName, bytes);
    ::chmod(kConfigFileName, 0444);
    EXPECT_EQ(loadConfig(), ConfigFileRead::kRead);
    // Reading succeeded, so the block is not set; the refusal has to come from the save itself.
    EXPECT_FALSE(configSaveBlocked());
    // Makes the record differ from the file, so a save that went through would change offset 505
    // from 0x0A to 0x03.
    configRecord.bsyTimeout = 3;
    saveConfig();  // refused: the user made it read-only
    EXPECT_EQ(fileBytes(kConfigFileName), bytes);
    struct stat info {};
    ::stat(kConfigFileName, &info);
    // The mask drops the file type and leaves the permission bits, which a replacement file could
    // have changed.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

}  // namespace
