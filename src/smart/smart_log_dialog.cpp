/*
 * Shows a SMART log one record at a time in modal dialogs. The log is read once into memory, and a
 * loop then builds a new dialog for each record and takes the button that closed it as the next
 * step. Both logs share this loop; a LogPager supplies the title, size, record count and line
 * layout that differ between them.
 */
#include "smart/smart_log_dialog.h"

#include <vector>

#include "ata/ata_codes.h"
#include "ata/drive_handle.h"
#include "services/dialog_run.h"
#include "smart/smart_logs.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/statictext.h"

namespace {

// The record lines run to the frame: the longest ones ("Время окончания: 65535 часов от начала
// жизни винта", the error registers' header) are 50 characters.
constexpr short kTextLeft = 2, kTextRight = 53;

using RecordLines = std::vector<SmartLogLine> (*)(const SmartLog& log, unsigned n);

struct LogPager {
    const char* title;
    TRect bounds;
    unsigned records;  // the highest record number
    short buttonRow;   // the top row of the buttons
    RecordLines lines;
};

// Returns the command that closed the dialog. A step button is inserted only where a neighbouring
// record number exists, so record 1 has no "Предыдущий" and the highest has no "Следующий".
ushort showRecord(const LogPager& pager, const SmartLog& log, unsigned n) {
    auto* dialog = new TDialog(pager.bounds, cp866(pager.title));
    for (const SmartLogLine& line : pager.lines(log, n)) {
        const short row = static_cast<short>(line.row);
        dialog->insert(
            new TStaticText(TRect(kTextLeft, row, kTextRight, row + 1), line.text.c_str()));
    }
    const short top = pager.buttonRow, bottom = static_cast<short>(pager.buttonRow + 2);
    if (n < pager.records) {
        dialog->insert(
            new TButton(TRect(19, top, 32, bottom), cp866("Следующий"), cmYes, bfNormal));
    }
    if (n > 1) {
        dialog->insert(
            new TButton(TRect(34, top, 48, bottom), cp866("Предыдущий"), cmNo, bfNormal));
    }
    dialog->insert(new TButton(TRect(7, top, 17, bottom), "OK", cmOK, bfDefault));
    return runDialog(dialog, nullptr);
}

void pageLog(const LogPager& pager, uint8_t address) {
    SmartLog log;
    // The reason has already been reported by readSmartLog, so nothing more is said here.
    if (readSmartLog(currentDrive(), address, log) != 1) return;
    // A result of 1 guarantees that `latest` lies between 1 and the log's record count.
    unsigned n = log.latest;
    for (;;) {
        const ushort answer = showRecord(pager, log, n);
        // The range is checked again here so that n stays valid for the line functions, which do
        // not check it. Steps follow the record number, not the age, and unused records are not
        // skipped.
        if (answer == cmYes && n < pager.records) {
            ++n;
        } else if (answer == cmNo && n > 1) {
            --n;
        } else {
            return;
        }
    }
}

}  // namespace

void showSelfTestLog() {
    // The button row must lie below the last text row: the self-test lines reach row 10 and the
    // error lines row 14.
    static const LogPager pager{"Журнал диагностики", TRect(10, 5, 65, 20), kSelfTestLogRecords, 12,
                                selfTestRecordLines};
    pageLog(pager, ata_smart::kSelfTestLog);
}

void showErrorLog() {
    static const LogPager pager{"Журнал ошибок", TRect(10, 2, 65, 22), kErrorLogRecords, 16,
                                errorRecordLines};
    pageLog(pager, ata_smart::kSummaryErrorLog);
}
