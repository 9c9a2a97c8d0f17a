/*
 * Leads the user from the choice of a test through the wait to its result. smartSelfTest sets the
 * order: the question comes first, then a SelfTestNotice goes up before the drive gets a command,
 * the running test feeds it through progress, and it is taken down before the result is read. A
 * step that fails ends the run without a result dialog, and the message about it comes from that
 * step, not from here.
 */
#include "smart/smart_self_test_dialog.h"

#include <cstdio>
#include <memory>

#include "ata/drive_handle.h"
#include "services/dialog_run.h"
#include "services/job_time.h"
#include "smart/smart_self_test.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/statictext.h"

namespace {

const char* const kTitle = "On-line диагностика";

// The answer is the command of the button pressed: cmYes means the short test and cmNo the
// extended one. The caller starts nothing on any other value.
ushort askTestKind() {
    auto* dialog = new TDialog(TRect(10, 10, 57, 15), cp866(kTitle));
    dialog->insert(new TButton(TRect(3, 2, 18, 4), cp866("Сокращенная"), cmYes, bfNormal));
    dialog->insert(new TButton(TRect(19, 2, 31, 4), cp866("Полная"), cmNo, bfNormal));
    dialog->insert(new TButton(TRect(32, 2, 44, 4), cp866("Отмена"), cmCancel, bfDefault));
    return runDialog(dialog, nullptr);
}

void showResult(const SelfTestResult& result) {
    auto* dialog = new TDialog(TRect(3, 5, 45, 15), cp866("Диагностика окончена"));
    dialog->insert(new TStaticText(TRect(2, 2, 40, 3), selfTestVerdictText(result.verdict)));
    char code[40];
    // The whole byte is shown, not just the code in its upper nibble: 73h reads "73", failure code
    // 7 with three tenths of the test left.
    std::snprintf(code, sizeof code, cp866("Код завершения: %02x"),
                  static_cast<unsigned>(result.executionStatus));
    dialog->insert(new TStaticText(TRect(2, 4, 30, 5), code));
    if (result.checksumBad) {
        dialog->insert(new TStaticText(TRect(2, 5, 40, 6), cp866("Неверная контрольная сумма")));
    }
    dialog->insert(new TButton(TRect(13, 6, 23, 8), "OK", cmOK, bfDefault));
    runDialog(dialog, nullptr);
}

}  // namespace

// progress writes through time_, so it can be called only once that view exists.
SelfTestNotice::SelfTestNotice() {
    dialog_ = new TDialog(TRect(10, 10, 57, 15), cp866(kTitle));
    dialog_->insert(new TStaticText(TRect(11, 2, 42, 3), cp866("Выполняется диагностика...")));
    // The free row under the text, the whole width inside the frame, centred.
    time_ = new TParamText(TRect(1, 3, 46, 4));
    dialog_->insert(time_);
    progress(0, 0);  // shown whole from the start
    showNotice(dialog_);
}

// The dialog owns the views inserted in it, so time_ goes with it and must not be destroyed
// separately.
SelfTestNotice::~SelfTestNotice() {
    TObject::destroy(dialog_);
}

void SelfTestNotice::progress(uint64_t elapsedMs, uint64_t expectedMs) {
    // The time left is what the drive expects less what has passed: elapsed is the work done.
    const std::string line = jobTimeText(elapsedMs, elapsedMs, expectedMs);
    if (line == shown_) return;  // called every tick, changes once a second
    shown_ = line;
    // The leading \x03 makes Turbo Vision centre the line. The text goes in through %s so that it
    // is never read as a format itself.
    time_->setText("\x03%s", line.c_str());
}

void smartSelfTest() {
    const ushort choice = askTestKind();
    if (choice != cmYes && choice != cmNo) return;
    const SelfTestKind kind = choice == cmYes ? SelfTestKind::kShort : SelfTestKind::kExtended;
    DriveHandle& drive = currentDrive();
    auto notice = std::make_unique<SelfTestNotice>();
    uint64_t expectedMs = 0;
    if (smartPrepareSelfTest(drive, kind, expectedMs) != 1) return;
    const CaptiveEnd end = smartRunCaptiveTest(drive, kind, notice.get(), expectedMs);
    // Taken down here rather than at the end of the function, so that neither a read error nor the
    // result appears with the notice still saying that the test runs.
    notice.reset();
    SelfTestResult result;
    if (smartReadSelfTestResult(drive, end, result) != 1) return;
    showResult(result);
}
