// The two SMART logs the program shows record by record: the self-test log (log 06h, up to 21
// descriptors) and the summary error log (log 01h, up to 5 error records). Reading a log and
// laying out one record as dialog lines; the paging dialogs are in smart_log_dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DriveHandle;

// A log sector as read, with its most recent record number (byte 508 or byte 1).
struct SmartLog {
    uint8_t sector[512] = {};
    unsigned latest = 0;
    bool checksumBad = false;
};

constexpr unsigned kSelfTestLogRecords = 21, kErrorLogRecords = 5;

// READ LOG of `address` (ata_smart::kSelfTestLog or kSummaryErrorLog), SMART made sure of first.
// 1 with `log` filled when there is a record to show; otherwise 0 after the error "Ошибка
// чтения журнала" (rejected, unreadable, or an index beyond the log's records) or the
// information "Журнал пуст" (index 0).
int readSmartLog(DriveHandle& drive, uint8_t address, SmartLog& log);

// How a silent read of a log ended.
enum class SmartLogRead {
    kRead,    // `log` holds at least one record
    kEmpty,   // read, index 0
    kFailed,  // rejected, unreadable, or an index beyond the log's records
};

// READ LOG of `address` without a word to the user and without the probe that makes sure of
// SMART: for a caller that has switched it on already (a job on a thread of its own).
SmartLogRead readSmartLogSilently(DriveHandle& drive, uint8_t address, SmartLog& log);

// One static text of a record dialog: its row, and its text (CP866; 03h first when centred).
struct SmartLogLine {
    int row;
    std::string text;
};

// The lines of self-test descriptor n (1..21).
std::vector<SmartLogLine> selfTestRecordLines(const SmartLog& log, unsigned n);
// The lines of error record n (1..5).
std::vector<SmartLogLine> errorRecordLines(const SmartLog& log, unsigned n);

// The test mode text of a descriptor's first byte (the LBA low of the command that ran it).
std::string selfTestModeText(uint8_t mode);
// The log's text for a descriptor's status byte, and whether the failure lines go with it.
const char* selfTestLogResultText(uint8_t status);
bool selfTestLogShowsFailure(uint8_t status);
