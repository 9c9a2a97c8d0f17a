// The settings dialog and the dialogs of the maximum LBA, the acoustic level and the PIO mode on
// the headless screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/settings_dialog.h"
#include "app/settings_rules.h"
#include "ata/ata_codes.h"
#include "ata/bsy_wait_prompt.h"
#include "drivecfg/drive_modes_dialog.h"
#include "drivecfg/erase_password.h"
#include "drivecfg/max_lba_dialog.h"
#include "drivecfg/microcode_dialog.h"
#include "drivecfg/noise_level_dialog.h"
#include "drivecfg/pio_mode.h"
#include "drivecfg/pio_mode_dialog.h"
#include "drivecfg/security_dialog.h"
#include "drivecfg/window_fixture.h"
#include "platform/machine.h"
#include "services/config.h"
#include "sim/drive.h"
#include "sim/fault_map.h"
#include "tv/radiobuttons.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SettingsRules, TextsAreReadAsTheCLibraryReadsThem) {
    struct BsyCase {
        const char* text;
        bool read;
        uint16_t seconds;
    };
    // A leading 0 means octal and 0x means hexadecimal, so "010" is 8 and "0x10" is 16. The result
    // must fit sixteen bits: 65535 is taken, 65536 and -1 are refused.
    for (const BsyCase c :
         {BsyCase{"10", true, 10}, BsyCase{"010", true, 8}, BsyCase{"0x10", true, 16},
          BsyCase{"0", true, 0}, BsyCase{"65535", true, 65535}, BsyCase{"65536", false, 0},
          BsyCase{"-1", false, 0}, BsyCase{"", false, 0}, BsyCase{"abc", false, 0}}) {
        uint16_t seconds = 0;
        EXPECT_EQ(readBsyTimeout(c.text, seconds), c.read) << c.text;
        // The value is checked only after a successful read; what a refused text leaves in it is
        // not part of the contract tested here.
        if (c.read) {
            EXPECT_EQ(seconds, c.seconds) << c.text;
        }
    }
    struct RegisterCase {
        const char* text;
        bool read;
        uint8_t value;
    };
    // Register texts are hexadecimal without a prefix, and only the first two digits count: "1f0"
    // gives 1Fh, not F0h.
    for (const RegisterCase c : {RegisterCase{"1f0", true, 0x1F}, RegisterCase{"a0", true, 0xA0},
                                 RegisterCase{"F", true, 0x0F}, RegisterCase{"", false, 0},
                                 RegisterCase{"zz", false, 0}}) {
        uint8_t value = 0;
        EXPECT_EQ(readRegisterByte(c.text, value), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// The record is a global that other tests change, so every test here starts again from the
// defaults. No machine or screen is set up.
class SettingsRecordTest : public ::testing::Test {
  protected:
    void SetUp() override { configRecord = defaultConfigRecord(); }
};

TEST_F(SettingsRecordTest, DefaultsAndWhatANonsenseFieldKeeps) {
    SettingsRecord record = settingsRecordFromConfig();
    EXPECT_EQ(record.beepEnabled, 0);
    EXPECT_EQ(record.saveGraphics, 1);
    EXPECT_STREQ(record.bsyTimeout, "10");
    EXPECT_EQ(record.packetLength, 0);
    const char* registers[] = {"00", "00", "00", "fe", "ff", "a0", "a0"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(record.packetCommand[i], registers[i]) << i;
    EXPECT_STREQ(record.erasePassword, "");  // the default is in use, nothing stored

    std::snprintf(record.bsyTimeout, sizeof record.bsyTimeout, "x");
    std::snprintf(record.packetCommand[0], 5, "1f0");
    std::snprintf(record.packetCommand[1], 5, "q");
    std::snprintf(record.erasePassword, sizeof record.erasePassword, "new one");
    record.packetLength = 1;
    ASSERT_TRUE(applySettingsRecord(record));
    EXPECT_EQ(configRecord.bsyTimeout, 10);
    EXPECT_EQ(configRecord.packetCommand[0], 0x1F);
    EXPECT_EQ(configRecord.packetCommand[1], 0x00);
    EXPECT_EQ(configRecord.packetLength, 1);
    EXPECT_EQ(erasePasswordSetting(), "new one");
}

TEST_F(SettingsRecordTest, TheErasePasswordSitsInTheReservedAreaAndDefaultsWhenEmpty) {
    // The password is looked up by its raw offset because its place in the record is what is being
    // fixed. The pointer refers to the live record, so the later checks see each store without
    // fetching it again.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&configRecord);
    EXPECT_EQ(bytes[674], 0);  // nothing stored: the default
    EXPECT_EQ(erasePasswordSetting(), "qzvx");
    ASSERT_TRUE(storeErasePassword("abc"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 674)), "abc");
    // 33 characters are too many and 01h is not allowed; either refusal must leave the stored
    // "abc" as it was.
    EXPECT_FALSE(storeErasePassword(std::string(33, 'a')));
    EXPECT_FALSE(storeErasePassword("bad\x01"));
    EXPECT_EQ(erasePasswordSetting(), "abc");
    // Storing an empty text succeeds and clears the first byte again, which is how a record
    // without a password of its own looks.
    ASSERT_TRUE(storeErasePassword(""));
    EXPECT_EQ(erasePasswordSetting(), "qzvx");
    EXPECT_EQ(bytes[674], 0);
}

// Runs each test in a temporary folder of its own, because the settings file and the firmware
// files are named relative to the current folder. The process number in the folder's name keeps
// test programs running side by side apart.
class ConfigDialogs : public DriveCfgWindowTest {
  protected:
    void SetUp() override {
        DriveCfgWindowTest::SetUp();
        previous_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("morv-drivecfg-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        // The process leaves the folder before it is deleted; the base fixture, set up first, is
        // taken down last.
        fs::current_path(previous_);
        fs::remove_all(dir_);
        DriveCfgWindowTest::TearDown();
    }
    fs::path previous_, dir_;
};

TEST_F(ConfigDialogs, SettingsOpenOnTheRecordMaskThePasswordAndOkWritesTheFile) {
    answer({kbEnter}, "1f0", 1);  // the first register field: only "1f" is read
    runSettings();
    ASSERT_GE(screens().size(), 1u);
    EXPECT_TRUE(shownAt(0, "Hастройки")) << screens()[0];
    EXPECT_TRUE(shownAt(0, "[X] Сохранять графческий экран")) << screens()[0];
    EXPECT_TRUE(shownAt(0, "[ ] Разрешить звуковой сигнал")) << screens()[0];
    EXPECT_TRUE(shownAt(0, " 00    00    00    fe    ff    a0    a0")) << screens()[0];
    // The default erase password: nothing stored, an empty field.
    EXPECT_EQ(at(0, 31, 13, 23).find('*'), std::string::npos) << screens()[0];
    EXPECT_FALSE(shownAt(0, "qzvx")) << screens()[0];
    EXPECT_EQ(configRecord.packetCommand[0], 0x1F);
    ASSERT_TRUE(fs::exists(kConfigFileName));
    EXPECT_EQ(fs::file_size(kConfigFileName), 707u);
    EXPECT_EQ(erasePasswordSetting(), "qzvx");
}

TEST_F(ConfigDialogs, TheErasePasswordFieldShowsOneAsteriskPerStoredCharacter) {
    ASSERT_TRUE(storeErasePassword("abc"));
    answer({kbEnter});
    runSettings();
    ASSERT_GE(screens().size(), 1u);
    EXPECT_EQ(at(0, 32, 13, 4), "*** ") << screens()[0];
    EXPECT_FALSE(shownAt(0, "abc")) << screens()[0];
    EXPECT_EQ(erasePasswordSetting(), "abc");  // OK keeps it
}

TEST_F(ConfigDialogs, SettingsCancelLeavesRecordAndFileAlone) {
    answer({kbEsc}, "99", 0);
    runSettings();
    // The time-out in force before the dialog was 1, so the typed 99 has not reached the record.
    EXPECT_EQ(configRecord.bsyTimeout, 1);
    EXPECT_FALSE(fs::exists(kConfigFileName));
}

TEST_F(ConfigDialogs, MaxLbaOffersTheLastLbaAndDefaultOffersTheNativeOne) {
    // The button does not close the dialog for good: it comes back with the native maximum filled
    // in, so a second answer has to cancel it. That makes two screens.
    answer<TButton>({kbEnter}, "", 1);  // "По умолчанию"
    answer({kbEsc});
    setMaxLba();
    ASSERT_EQ(screens().size(), 2u);
    EXPECT_TRUE(shownAt(0, "Заводской макс. LBA: 20000099")) << screens()[0];
    // The field offers an address, not a count: 20000000 sectors end at LBA 19999999.
    EXPECT_EQ(at(0, 26, 13, 8), "19999999") << screens()[0];
    EXPECT_TRUE(shownAt(0, "[X] Временно")) << screens()[0];
    EXPECT_EQ(at(1, 26, 13, 8), "20000099") << screens()[1];
    EXPECT_TRUE(shownAt(1, "[X] Временно")) << screens()[1];
}

// "По умолчанию" reads the native maximum again; a read the user gives up in the BSY dialog is
// the command's failure even when the drive answers the next one. The read takes ten minutes
// and the user gives up after sitting ten minutes in front of the dialog: the first wait times
// out and the next one finds the drive ready.
TEST_F(ConfigDialogs, MaxLbaDefaultWhoseReadIsGivenUpFails) {
    bootOnManualClock();
    constexpr uint32_t kReadMs = 600'000;
    answerWith([this] {
        sim::CommandFault slow;
        slow.kind = sim::CommandFaultKind::Slow;
        slow.opcode = ata_cmd::kReadNativeMax;
        slow.remaining = 1;
        slow.slowMs = kReadMs;
        drive().faults().addCommand(slow);
        focusControl<TButton>(1);  // "По умолчанию"
        backend_->injectKey(kbEnter);
    });
    const BsyWaitPrompt before = setBsyWaitPrompt([](unsigned, DriveWaitFor) {
        platform::machine().clock().sleepNs(uint64_t{kReadMs} * 1'000'000);
        return BsyWaitChoice::kAbandon;
    });
    setMaxLba();
    setBsyWaitPrompt(before);
    EXPECT_EQ(screens().size(), 1u) << "the dialog came back after the failed read";
    EXPECT_EQ(reportTexts(), std::vector<std::string>{"Винт не поддерживает HPA"});
    EXPECT_EQ(drive().address().sectors, 20000000u);
}

// The firmware file named in "Загрузка микрокода": only a regular file of 1 to 65535 whole
// blocks is sent; a FIFO or a device is refused at once (neither the open nor the count of
// blocks may wait on it), a file far too large by its size, a file with a piece of a block
// with its size.
TEST_F(ConfigDialogs, MicrocodeTakesOnlyARegularFileOfASize) {
    {
        std::ofstream("fw.ldr", std::ios::binary) << std::string(1024, '\x5A');
        std::ofstream("short.ldr", std::ios::binary) << std::string(100, '\x5A');
        std::ofstream("cut.ldr", std::ios::binary) << std::string(1000, '\x5A');
        std::ofstream("empty.ldr", std::ios::binary);
        std::ofstream("huge.ldr", std::ios::binary);
    }
    ASSERT_EQ(::mkfifo("fifo.ldr", 0644), 0);
    fs::resize_file("huge.ldr", 64ull << 20);  // sparse: 64 MB of holes
    const char* const kSize = "Размер файла не подходит для загрузки: от 512 байт до 32 Мбайт";
    struct Case {
        const char* path;
        const char* report;
    } cases[] = {
        {"fw.ldr", "Загрузка окончена"},
        {"short.ldr", "Размер файла 100 байт не кратен 512: нужны целые блоки по 512 байт"},
        {"cut.ldr", "Размер файла 1000 байт не кратен 512: нужны целые блоки по 512 байт"},
        {"empty.ldr", kSize},
        {"huge.ldr", kSize},
        {"fifo.ldr", "Ошибка открытия файла"},
        {"/dev/zero", "Ошибка открытия файла"},
        {"missing.ldr", "Ошибка открытия файла"},
    };
    for (const Case& c : cases) {
        reports().clear();
        answer({kbEnter}, c.path, 0);
        downloadMicrocode();
        EXPECT_EQ(reportTexts(), std::vector<std::string>{c.report}) << c.path;
    }
    EXPECT_EQ(drive().microcodeBytes(), 1024u);
}

// "Режимы работы винта" on a drive without advanced power management: the row shows it off,
// and asking to switch it on is answered with a message instead of a command the drive aborts.
TEST_F(ConfigDialogs, DriveModesTellThatPowerManagementIsMissing) {
    struct Case {
        std::vector<ushort> keys;  // on the power management row
        std::vector<std::string> reports;
    } cases[] = {
        {{kbEnter}, {}},
        {{kbUp, kbEnter}, {"Винт не поддерживает управление питанием"}},
    };
    for (const Case& c : cases) {
        reports().clear();
        ports_->clear();
        answer<TRadioButtons>(c.keys, "", 2);
        setDriveModes();
        EXPECT_EQ(reportTexts(), c.reports);
        // IDENTIFY, then look-ahead and write cache as they were.
        EXPECT_EQ(commandsSent(),
                  (Bytes{ata_cmd::kIdentifyDevice, ata_cmd::kSetFeatures, ata_cmd::kSetFeatures}));
        EXPECT_EQ(blockOf(ata_cmd::kSetFeatures, 0)[0], 0x55);
        EXPECT_EQ(blockOf(ata_cmd::kSetFeatures, 1)[0], 0x02);
    }
    EXPECT_TRUE(shownAt(0, "Управление питанием")) << screens().at(0);
}

// The dialogs that start from IDENTIFY, on a drive that never offers its data: the one error,
// no dialog, nothing sent after IDENTIFY.
TEST_F(ConfigDialogs, TheDialogsThatReadIdentifyTellAFailedReadAndStop) {
    struct Case {
        const char* name;
        void (*open)();
        std::vector<std::string> reports;
    } cases[] = {
        {"modes", setDriveModes, {" Ошибка чтения паспорта"}},
        {"max LBA", setMaxLba, {" Ошибка чтения паспорта"}},
        {"security", manageSecurity, {" Ошибка чтения паспорта"}},
        {"noise level", setNoiseLevel, {" Ошибка чтения паспорта", "Винт не поддерживает AAM"}},
    };
    for (const Case& c : cases) {
        reports().clear();
        ports_->clear();
        const size_t shown = screens().size();
        drive().faults().addCommand(
            sim::CommandFault{sim::CommandFaultKind::NeverDrq, ata_cmd::kIdentifyDevice, 1});
        c.open();
        EXPECT_EQ(reportTexts(), c.reports) << c.name;
        EXPECT_EQ(commandsSent(), Bytes{ata_cmd::kIdentifyDevice}) << c.name;
        EXPECT_EQ(screens().size(), shown) << c.name;
    }
}

TEST_F(ConfigDialogs, MaxLbaFromTypedText) {
    struct Case {
        const char* typed;
        const char* report;
        uint64_t sectors;
    };
    // A trailing h or a leading 0x marks hexadecimal; plain digits are decimal. The sector count
    // is the last LBA plus one: 1000h is 4096, giving 4097. 10000000h is one above the highest
    // 28-bit address. A refused text leaves the drive's 20000000 sectors alone.
    const Case cases[] = {
        {"1000h", "Предел LBA успешно установлен", 4097},
        {"0x1000", "Предел LBA успешно установлен", 4097},
        {"1000", "Предел LBA успешно установлен", 1001},
        {"1F4000H", "Недопустимое значение LBA", 20000000},
        {"10000000h", "LBA не умещается в 28 бит", 20000000},
    };
    for (const Case& c : cases) {
        // The power cycle drops the temporary limit set by the case before; without it the refused
        // cases would still find 1001 sectors.
        drive().powerOn();
        reports().clear();
        // Two steps in one dialog: the first types the limit and sends no key, the second moves to
        // the button and presses it.
        answer({}, c.typed, 0);
        answer<TButton>({kbEnter}, "", 0);  // "Установить"
        setMaxLba();
        EXPECT_EQ(reportTexts(), std::vector<std::string>{c.report}) << c.typed;
        EXPECT_EQ(drive().address().sectors, c.sectors) << c.typed;
    }
}

}  // namespace
