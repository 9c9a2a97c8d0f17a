// The two logs: reading them on the virtual PC (32-bit transfers, empty logs, indexes beyond the
// records, a rejected READ LOG, checksums) and the lines of one record of each.
#include "smart/smart_logs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <fstream>

#include "ata/ata_operations.h"
#include "ata/drive_handle.h"
#include "smart_fixture.h"
#include "support/temp_folder.h"
#include "text/cp866.h"

namespace {

// A log line with its text in UTF-8. The comparison covers row and text together, and PrintTo lets
// GoogleTest show both when a list differs.
struct Line {
    int row;
    std::string text;  // UTF-8
    friend bool operator==(const Line&, const Line&) = default;
    friend void PrintTo(const Line& l, std::ostream* os) {
        *os << l.row << ": \"" << l.text << '"';
    }
};

// Converts the text and keeps the row. The leading 03h of some lines passes through unchanged, so
// it appears in the expected texts too.
std::vector<Line> utf8(const std::vector<SmartLogLine>& lines) {
    std::vector<Line> out;
    for (const SmartLogLine& l : lines) out.push_back({l.row, cp866ToUtf8(l.text)});
    return out;
}

// Writes self-test record n, counted from 1, at 24 bytes per record after the first two bytes.
// Record 21 starts at 2 + 24 * 20 = 482 and ends before byte 506, clear of the index at byte 508.
// Bytes of the record past the LBA are left alone.
void putDescriptor(SmartLog& log, unsigned n, uint8_t mode, uint8_t status, uint16_t hours,
                   uint8_t checkpoint, uint32_t lba) {
    uint8_t* d = log.sector + 2 + 24 * (n - 1);
    d[0] = mode;
    d[1] = status;
    d[2] = static_cast<uint8_t>(hours);
    d[3] = static_cast<uint8_t>(hours >> 8);
    d[4] = checkpoint;
    // The LBA takes bytes 5 to 8, lowest byte first, like the hours before it.
    for (int i = 0; i < 4; ++i) d[5 + i] = static_cast<uint8_t>(lba >> (8 * i));
}

// Only the exact codes listed first have names. Others are printed as a decimal number, even when
// they differ from a known code only in the high bit or the low ones: 7Fh gives 127.
TEST(SelfTestLogText, TestModes) {
    const std::pair<uint8_t, const char*> cases[] = {
        {0x00, "Offline"},
        {0x01, "Offline, короткий"},
        {0x02, "Offline, расширенный"},
        {0x81, "Captive, короткий"},
        {0x82, "Captive, расширенный"},
        {0x7F, "Код 127"},
        {0x03, "Код 3"},
        {0xFF, "Код 255"},
    };
    for (const auto& [mode, text] : cases) EXPECT_EQ(cp866ToUtf8(selfTestModeText(mode)), text);
}

// The low nibble does not matter: 05h passes just as 00h does. Upper nibbles 1 and 2 mean aborted,
// 3 to 8 failed, and the higher ones tried here are undefined.
TEST(SelfTestLogText, ResultByTheUpperNibbleOfTheStatus) {
    struct Case {
        uint8_t status;
        const char* text;
        // Whether the checkpoint and LBA lines belong to the record. They are shown for undefined
        // results as well as for failed ones.
        bool failureLines;
    };
    const char* const passed = "диагностика завершена без ошибок";
    const char* const aborted = "диагностика прервана";
    const char* const failed = "диагностика завершена с ошибкой";
    const char* const other = "неопределенный";
    const Case cases[] = {
        {0x00, passed, false},  {0x05, passed, false}, {0x10, aborted, false},
        {0x20, aborted, false}, {0x30, failed, true},  {0x40, failed, true},
        {0x50, failed, true},   {0x60, failed, true},  {0x70, failed, true},
        {0x82, failed, true},   {0x86, failed, true},  {0x90, other, true},
        {0xF0, other, true},    {0xF7, other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        EXPECT_EQ(cp866ToUtf8(selfTestLogResultText(c.status)), c.text);
        EXPECT_EQ(selfTestLogShowsFailure(c.status), c.failureLines);
    }
}

TEST(SelfTestLogRecord, LinesOfAFailedAndAPassedDescriptor) {
    SmartLog log;
    // The last record with values that show sign mistakes: 40000 hours exceeds a signed 16-bit
    // number, and FFFFFFFEh must print as 4294967294, not as -2.
    putDescriptor(log, 21, 0x82, 0x73, 40000, 0x0B, 0xFFFFFFFE);
    putDescriptor(log, 1, 0x01, 0x00, 12, 0x00, 0);
    EXPECT_EQ(utf8(selfTestRecordLines(log, 21)),
              (std::vector<Line>{{2, "\x03Запись # 21"},
                                 {4, "Режим теста: Captive, расширенный"},
                                 {5, "Результат: диагностика завершена с ошибкой"},
                                 {6, "Код завершения: 73"},
                                 {7, "Время окончания: 40000 часов от начала жизни винта"},
                                 {9, "Контрольная точка сбойного теста: 0b"},
                                 {10, "LBA сбойного сектора: 4294967294"}}));
    // A passed test ends with its time; the checkpoint and LBA lines at rows 9 and 10 are left
    // out.
    EXPECT_EQ(utf8(selfTestRecordLines(log, 1)),
              (std::vector<Line>{{2, "\x03Запись # 1"},
                                 {4, "Режим теста: Offline, короткий"},
                                 {5, "Результат: диагностика завершена без ошибок"},
                                 {6, "Код завершения: 00"},
                                 {7, "Время окончания: 12 часов от начала жизни винта"}}));
    // The note takes the free row 3 between the title and the mode, so the list grows from five to
    // six lines while the other lines stay where they were.
    log.checksumBad = true;
    const std::vector<Line> noted = utf8(selfTestRecordLines(log, 1));
    ASSERT_EQ(noted.size(), 6u);
    EXPECT_EQ(noted[1], (Line{3, "\x03Неверная контрольная сумма журнала"}));
}

TEST(ErrorLogRecord, CommandsInStoredOrderAndTheRegistersAtTheError) {
    SmartLog log;
    // Error records are 90 bytes each: five commands of 12 bytes, then 30 bytes about the error
    // itself.
    uint8_t* r = log.sector + 2 + 90 * 4;  // record 5
    for (int k = 0; k < 5; ++k) {
        uint8_t* c = r + 12 * k;
        // Eight register bytes in the order of the printed columns, starting with 3x6. The
        // command's number k goes into 1x3, so a wrong order of the rows would show.
        const uint8_t regs[8] = {0x08, 0x00, 0x01, static_cast<uint8_t>(k), 0x4F, 0xC2, 0xE0, 0x25};
        std::memcpy(c, regs, 8);
        // The last command gets the largest 32-bit time, which must be printed unsigned as
        // 4294967295.
        const uint32_t ms = k == 4 ? 0xFFFFFFFFu : 1000u * static_cast<uint32_t>(k);
        for (int b = 0; b < 4; ++b) c[8 + b] = static_cast<uint8_t>(ms >> (8 * b));
    }
    // The first byte of the error part is not printed; the row begins with the second, 40h, under
    // 1x1.
    const uint8_t error[8] = {0x00, 0x40, 0x01, 0x87, 0xD6, 0x12, 0xE0, 0x51};
    std::memcpy(r + 60, error, 8);
    // The state is byte 27 of the error part and is printed in hex. The hours follow it low byte
    // first: 10h, 27h is 2710h, or 10000.
    r[60 + 27] = 0x03;
    r[60 + 28] = 0x10;
    r[60 + 29] = 0x27;  // 10000 hours
    EXPECT_EQ(utf8(errorRecordLines(log, 5)),
              (std::vector<Line>{
                  {2, "\x03Запись # 5"},
                  {4, "Последние команды:"},
                  {5, "3x6 1x1 1x2 1x3 1x4 1x5 1x6 1x7   Время (мс)"},
                  {6, "08  00  01  00  4f  c2  e0  25    0"},
                  {7, "08  00  01  01  4f  c2  e0  25    1000"},
                  {8, "08  00  01  02  4f  c2  e0  25    2000"},
                  {9, "08  00  01  03  4f  c2  e0  25    3000"},
                  {10, "08  00  01  04  4f  c2  e0  25    4294967295"},
                  {12, "Содержимое регистров при ошибке:"},
                  {13, "1x1 1x2 1x3 1x4 1x5 1x6 1x7   Состояние  Время (ч)"},
                  {14, "40  01  87  d6  12  e0  51      03        10000"},
              }));
}

// ---- reading the logs ----

class SmartLogReadTest : public SmartCommandTest {
  protected:
    // A log sector from a file, replayed as the drive's own.
    void bootWithLogFile(const char* key, const uint8_t* sector) {
        // The stream is a temporary, so the file is complete and closed before the drive is booted
        // from it.
        std::ofstream(folder_.dir() + "log.hex") << sectorHex(sector);
        boot(std::string(key) + " " + folder_.dir() + "log.hex");
    }
    // A member rather than a local of the boot function, so the folder outlives the boot and lasts
    // for the whole test.
    TempFolder folder_{TempFolder::kCurrent};
};

TEST_F(SmartLogReadTest, SelfTestLogOfTheDriveWith32BitTransfers) {
    // Each profile line gives mode and status in hex, then the hours and, for the failed test, the
    // LBA.
    boot("self-test 1 00 100\nself-test 82 73 250 4321");
    SmartLog log;
    ASSERT_EQ(readSmartLog(currentDrive(), ata_smart::kSelfTestLog, log), 1);
    // The number of the newest record, counted from 1 as in the line functions: the second of two
    // tests.
    EXPECT_EQ(log.latest, 2u);
    EXPECT_FALSE(log.checksumBad);
    const std::vector<Line> lines = utf8(selfTestRecordLines(log, 2));
    EXPECT_EQ(lines[1].text, "Режим теста: Captive, расширенный");
    EXPECT_EQ(lines.back().text, "LBA сбойного сектора: 4321");
    // READ LOG is the last command of the read. It asks for one sector and carries the log's
    // address in LBA low.
    const SentCommand& sent = commands().sent.back();
    EXPECT_EQ(sent.features, ata_smart::kReadLog);
    EXPECT_EQ(sent.count, 1);
    EXPECT_EQ(sent.lbaLow, ata_smart::kSelfTestLog);
    // Exactly one sector went through 32-bit transfers.
    EXPECT_EQ(commands().dataBytesRead32, 512u);
    EXPECT_TRUE(reports_.taken().empty());
}

TEST_F(SmartLogReadTest, ErrorLogHoldsTheReadThatFailed) {
    boot("defect unc 777");
    uint8_t sector[512];
    // This failing read has to come first: it is what puts a record into the drive's error log.
    ASSERT_EQ(ataReadSectors(777, sector, 1), 0);
    SmartLog log;
    ASSERT_EQ(readSmartLog(currentDrive(), ata_smart::kSummaryErrorLog, log), 1);
    EXPECT_EQ(log.latest, 1u);
    EXPECT_EQ(commands().sent.back().lbaLow, ata_smart::kSummaryErrorLog);
    const std::vector<Line> lines = utf8(errorRecordLines(log, 1));
    // The failing command is the last of the five: READ SECTORS of LBA 777 (309h).
    EXPECT_EQ(lines[7].row, 10);
    // Skips the 3x6 column and stops before the time. LBA 309h appears as 09 in 1x3 and 03 in 1x4,
    // after a count of 01 in 1x2; 20 in 1x7 is the command.
    EXPECT_EQ(lines[7].text.substr(4, 28), "00  01  09  03  00  e0  20  ");
    EXPECT_EQ(lines[10].row, 14);
    // Only the first six registers are compared; the status, state and hours after them are left
    // open.
    EXPECT_EQ(lines[10].text.substr(0, 24), "40  01  09  03  00  e0  ");  // UNC at the sector
}

// An empty log returns 0 just as a failed read does. What tells them apart is the report, which is
// information here and not an error.
TEST_F(SmartLogReadTest, EmptyLogsAreSaidToBeEmpty) {
    for (uint8_t address : {ata_smart::kSelfTestLog, ata_smart::kSummaryErrorLog}) {
        boot();
        SmartLog log;
        EXPECT_EQ(readSmartLog(currentDrive(), address, log), 0);
        EXPECT_EQ(reports_.taken(),
                  (std::vector<ReportRecord>{{ReportKind::kInformation, "\x03Журнал пуст"}}));
    }
}

// The newest record's number must fit the log: up to 21 for self-tests, up to 5 for errors. The
// largest valid number and the one just above it are both tried, since a larger one would point
// past the records.
TEST_F(SmartLogReadTest, IndexesAreCheckedAgainstTheLogsRecords) {
    struct Case {
        const char* key;
        uint8_t address;
        // indexAt is the byte holding that number: 508 in the self-test log, 1 in the error log.
        unsigned indexAt, index;
        int result;
    };
    const Case cases[] = {
        {"self-test-log-file", ata_smart::kSelfTestLog, 508, 21, 1},
        {"self-test-log-file", ata_smart::kSelfTestLog, 508, 22, 0},
        {"self-test-log-file", ata_smart::kSelfTestLog, 508, 255, 0},
        {"error-log-file", ata_smart::kSummaryErrorLog, 1, 5, 1},
        {"error-log-file", ata_smart::kSummaryErrorLog, 1, 6, 0},
        {"error-log-file", ata_smart::kSummaryErrorLog, 1, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.index));
        uint8_t sector[512] = {0x01};
        sector[c.indexAt] = static_cast<uint8_t>(c.index);
        // Sealed after the index is set, so the checksum is right and the index alone decides the
        // result.
        sealSector(sector);
        bootWithLogFile(c.key, sector);
        SmartLog log;
        EXPECT_EQ(readSmartLog(currentDrive(), c.address, log), c.result);
        const std::vector<ReportRecord> reports = reports_.taken();
        if (c.result == 1) {
            EXPECT_EQ(log.latest, c.index);
            EXPECT_TRUE(reports.empty());
        } else {
            EXPECT_EQ(
                reports,
                (std::vector<ReportRecord>{{ReportKind::kError, "\x03Ошибка чтения журнала"}}));
        }
    }
}

// A refused command, data that is never offered and a drive that stays busy all end in the same
// single error.
TEST_F(SmartLogReadTest, RejectedOrUnreadableLogIsAnError) {
    for (Sabotage how : {Sabotage::kReject, Sabotage::kNoData, Sabotage::kStayBusy}) {
        SCOPED_TRACE(int(how));
        // The drive does have a self-test record, so the failure cannot be mistaken for an empty
        // log. The manual clock lets the waits run out in machine time.
        bootOnManualClock("self-test 1 00 100");
        commands().sabotage = sabotageSubcommand(ata_smart::kReadLog, how);
        SmartLog log;
        EXPECT_EQ(readSmartLog(currentDrive(), ata_smart::kSelfTestLog, log), 0);
        EXPECT_EQ(reports_.taken(),
                  (std::vector<ReportRecord>{{ReportKind::kError, "\x03Ошибка чтения журнала"}}));
    }
}

// SMART was off and ENABLE OPERATIONS never finished: the drive is still busy with it, so no
// log is asked for and nothing but the failure is said (the hostile-drive walk once saw
// "Журнал пуст" read from such a drive).
TEST_F(SmartLogReadTest, AnEnableLeftBusyReadsNoLog) {
    bootOnManualClock("self-test 1 00 100\nsmart-enabled no");
    commands().sabotage = sabotageSubcommand(ata_smart::kEnableOperations, Sabotage::kStayBusy);
    SmartLog log;
    EXPECT_EQ(readSmartLog(currentDrive(), ata_smart::kSelfTestLog, log), 0);
    // Both reports are expected in this order: first the cause, then the log read that failed
    // because of it.
    EXPECT_EQ(reports_.taken(),
              (std::vector<ReportRecord>{{ReportKind::kError, "Ошибка включения SMART"},
                                         {ReportKind::kError, "\x03Ошибка чтения журнала"}}));
    const auto sent = commands().subcommands();
    // The recorded commands are checked too, as the reports alone would not show that a READ LOG
    // had been sent.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ata_smart::kReadLog), 0);
}

TEST_F(SmartLogReadTest, AWrongChecksumIsFlagged) {
    uint8_t sector[512] = {0x01};
    // Index 1 makes the log non-empty; with 0 the read would return before there was a record to
    // show.
    sector[508] = 1;
    sector[2] = 0x81;
    sealSector(sector);
    // Flipped after sealing, so the checksum no longer fits while the index at byte 508 stays
    // valid.
    sector[300] ^= 0x01;
    bootWithLogFile("self-test-log-file", sector);
    SmartLog log;
    // The read still succeeds: a wrong checksum is left to the flag, which the record lines turn
    // into a note.
    ASSERT_EQ(readSmartLog(currentDrive(), ata_smart::kSelfTestLog, log), 1);
    EXPECT_TRUE(log.checksumBad);
}

}  // namespace
