/*
 * Reads the self-test log or the summary error log and turns a chosen record into positioned
 * dialog lines. A silent read does the work and classifies the outcome; the other read first makes
 * sure SMART is on and puts that outcome into messages for the user. The line functions work only
 * on the sector in memory and trust the record number, so callers must keep it within the log's
 * range. Multi-byte fields are stored low byte first.
 */
#include "smart/smart_logs.h"

#include <cstdio>

#include "ata/ata_codes.h"
#include "services/report.h"
#include "smart/smart_command.h"
#include "smart/smart_self_test.h"
#include "smart/smart_switches.h"
#include "text/cp866.h"

namespace {

constexpr unsigned kSelfTestIndexAt = 508, kErrorIndexAt = 1;
constexpr unsigned kDescriptorBytes = 24, kErrorRecordBytes = 90, kCommandRecordBytes = 12;
// Five command records of 12 bytes fill the first 60 bytes of an error record; the error data
// takes the remaining 30.
constexpr unsigned kCommandRecords = 5, kErrorDataAt = 60;

// A record's first byte: records are numbered from 1 and start after the log's two header bytes.
unsigned recordOffset(unsigned n, unsigned recordBytes) {
    // Self-test descriptor 21 starts at 2 + 24 * 20 = 482 and ends at 505, before the index at
    // 508. Error record 5 starts at 362 and ends at 451. With n = 0 the unsigned subtraction would
    // wrap.
    return 2 + recordBytes * (n - 1);
}

uint16_t word16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t word32(const uint8_t* p) {
    // Each byte is widened first, since a top byte of 80h or more shifted by 24 would not fit a
    // signed int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Text beyond 127 characters is cut off. The arguments pass through C varargs, so their types must
// match the format exactly; hence the casts and c_str() at the calls.
template <typename... Args>
std::string format(const char* cp866Format, Args... args) {
    char text[128];
    std::snprintf(text, sizeof text, cp866Format, args...);
    return text;
}

void addHeader(std::vector<SmartLogLine>& lines, const SmartLog& log, unsigned n) {
    lines.push_back({2, format(cp866("\x03Запись # %u"), n)});
    if (log.checksumBad) {
        lines.push_back({3, toCp866("\x03Неверная контрольная сумма журнала")});
    }
}

}  // namespace

SmartLogRead readSmartLogSilently(DriveHandle& drive, uint8_t address, SmartLog& log) {
    // The sector count is 1 and the log address travels in LBA low.
    if (smartCommand(drive, ata_smart::kReadLog, 1, address) != 0 ||
        smartReadSector32(drive, log.sector) != 1) {
        return SmartLogRead::kFailed;
    }
    const bool selfTests = address == ata_smart::kSelfTestLog;
    log.latest = log.sector[selfTests ? kSelfTestIndexAt : kErrorIndexAt];
    // A bad checksum is only noted: the record is still shown, with a warning line in its header.
    log.checksumBad = !smartChecksumOk(log.sector);
    // An index past the last record would lay a record over the end of the sector.
    if (log.latest > (selfTests ? kSelfTestLogRecords : kErrorLogRecords)) {
        return SmartLogRead::kFailed;
    }
    return log.latest == 0 ? SmartLogRead::kEmpty : SmartLogRead::kRead;
}

int readSmartLog(DriveHandle& drive, uint8_t address, SmartLog& log) {
    // A probe left unanswered leaves the drive busy: what follows would read its status.
    const SmartLogRead read = smartEnsureEnabled(drive) ? readSmartLogSilently(drive, address, log)
                                                        : SmartLogRead::kFailed;
    switch (read) {
        case SmartLogRead::kRead:
            return 1;
        case SmartLogRead::kEmpty:
            reportInformation(cp866("\x03Журнал пуст"));
            return 0;
        case SmartLogRead::kFailed:
            break;
    }
    reportError(cp866("\x03Ошибка чтения журнала"));
    return 0;
}

std::string selfTestModeText(uint8_t mode) {
    switch (mode) {
        case ata_smart::kOfflineRoutine:
            return "Offline";
        case ata_smart::kShortSelfTest:
            return toCp866("Offline, короткий");
        case ata_smart::kExtendedSelfTest:
            return toCp866("Offline, расширенный");
        case ata_smart::kShortSelfTestCaptive:
            return toCp866("Captive, короткий");
        case ata_smart::kExtendedSelfTestCaptive:
            return toCp866("Captive, расширенный");
        default:
            return format(cp866("Код %i"), static_cast<int>(mode));
    }
}

const char* selfTestLogResultText(uint8_t status) {
    const uint8_t code = selfTestStatusCode(status);
    if (code == 0) return cp866("диагностика завершена без ошибок");
    if (code == 1 || code == 2) return cp866("диагностика прервана");
    // Codes 3 to 8 are the failures the text names; 9 and above fall through to the undetermined
    // text.
    if (code >= 3 && code <= 8) return cp866("диагностика завершена с ошибкой");
    return cp866("неопределенный");
}

// Wider than the failure text: codes 9 to 15 count as well, so a record can read "неопределенный"
// and still carry the checkpoint and LBA lines.
bool selfTestLogShowsFailure(uint8_t status) {
    const uint8_t code = selfTestStatusCode(status);
    return code != 0 && code != 1 && code != 2;
}

// A descriptor holds the test number in byte 0, the status in byte 1, the hours in bytes 2-3, the
// checkpoint in byte 4 and the failing LBA in bytes 5-8.
std::vector<SmartLogLine> selfTestRecordLines(const SmartLog& log, unsigned n) {
    const uint8_t* d = log.sector + recordOffset(n, kDescriptorBytes);
    const uint8_t status = d[1];
    std::vector<SmartLogLine> lines;
    addHeader(lines, log, n);
    lines.push_back({4, format(cp866("Режим теста: %s"), selfTestModeText(d[0]).c_str())});
    lines.push_back({5, format(cp866("Результат: %s"), selfTestLogResultText(status))});
    lines.push_back({6, format(cp866("Код завершения: %02x"), static_cast<unsigned>(status))});
    lines.push_back({7, format(cp866("Время окончания: %u часов от начала жизни винта"),
                               static_cast<unsigned>(word16(d + 2)))});
    if (selfTestLogShowsFailure(status)) {
        lines.push_back({9, format(cp866("Контрольная точка сбойного теста: %02x"),
                                   static_cast<unsigned>(d[4]))});
        // LBA bytes 40 E2 01 00 make 0001E240h and print as 123456.
        lines.push_back({10, format(cp866("LBA сбойного сектора: %lu"),
                                    static_cast<unsigned long>(word32(d + 5)))});
    }
    return lines;
}

std::vector<SmartLogLine> errorRecordLines(const SmartLog& log, unsigned n) {
    const uint8_t* r = log.sector + recordOffset(n, kErrorRecordBytes);
    std::vector<SmartLogLine> lines;
    addHeader(lines, log, n);
    lines.push_back({4, toCp866("Последние команды:")});
    lines.push_back({5, toCp866("3x6 1x1 1x2 1x3 1x4 1x5 1x6 1x7   Время (мс)")});
    for (unsigned k = 0; k < kCommandRecords; ++k) {
        // Bytes 0 to 7 of a command record are printed as registers and bytes 8 to 11 as the time
        // in milliseconds. The five records take rows 6 to 10, which leaves row 11 blank before
        // the next heading.
        const uint8_t* c = r + kCommandRecordBytes * k;
        lines.push_back(
            {static_cast<int>(6 + k),
             format("%02x  %02x  %02x  %02x  %02x  %02x  %02x  %02x    %lu", c[0], c[1], c[2], c[3],
                    c[4], c[5], c[6], c[7], static_cast<unsigned long>(word32(c + 8)))});
    }
    lines.push_back({12, toCp866("Содержимое регистров при ошибке:")});
    lines.push_back({13, toCp866("1x1 1x2 1x3 1x4 1x5 1x6 1x7   Состояние  Время (ч)")});
    // Byte 0 of the error data is not shown. The state is byte 27 and the hours are bytes 28-29,
    // the last two of the 90-byte record.
    const uint8_t* e = r + kErrorDataAt;
    lines.push_back(
        {14, format("%02x  %02x  %02x  %02x  %02x  %02x  %02x      %02x        %u", e[1], e[2],
                    e[3], e[4], e[5], e[6], e[7], e[27], static_cast<unsigned>(word16(e + 28)))});
    return lines;
}
