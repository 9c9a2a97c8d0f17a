/*
 * Leads the user through a self-test: choose the kind, watch a notice while the drive is busy,
 * read the verdict. smartSelfTest runs these steps in order and owns the notice, which it has to
 * destroy on each path after showing it.
 */
#include "smart/smart_self_test_dialog.h"

#include <cstdio>

#include "services/dialog_run.h"
#include "services/report.h"
#include "smart/smart_self_test.h"
#include "smart/smart_switches.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/cp866.h"
#include "tv/dialog.h"
#include "tv/statictext.h"

namespace {

const char* const kTitle = "On-line диагностика";

// The answer comes back as the button's command: cmYes for the short test, cmNo for the extended
// one. Cancel is the default button.
ushort askTestKind() {
    auto* dialog = new TDialog(TRect(10, 10, 57, 15), cp866(kTitle));
    dialog->insert(new TButton(TRect(3, 2, 18, 4), cp866("Сокращенная"), cmYes, bfNormal));
    dialog->insert(new TButton(TRect(19, 2, 31, 4), cp866("Полная"), cmNo, bfNormal));
    dialog->insert(new TButton(TRect(32, 2, 44, 4), cp866("Отмена"), cmCancel, bfDefault));
    return runDialog(dialog, nullptr);
}

// The caller gets the notice back and must destroy it.
TDialog* showRunningNotice() {
    auto* notice = new TDialog(TRect(10, 10, 57, 15), cp866(kTitle));
    notice->insert(new TStaticText(TRect(11, 2, 42, 3), cp866("Выполняется диагностика...")));
    showNotice(notice);
    return notice;
}

void showResult(const SelfTestResult& result) {
    auto* dialog = new TDialog(TRect(3, 5, 45, 15), cp866("Диагностика окончена"));
    dialog->insert(new TStaticText(TRect(2, 2, 40, 3), selfTestVerdictText(result.verdict)));
    char code[40];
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

void smartSelfTest() {
    const ushort choice = askTestKind();
    // Anything but the two test buttons ends here, before a command goes to the drive.
    if (choice != cmYes && choice != cmNo) return;
    TDialog* notice = showRunningNotice();
    // False means the drive may still be busy, so the test command must not follow.
    if (!smartEnsureEnabled()) {
        TObject::destroy(notice);
        reportError(cp866("Ошибка включения SMART"));
        return;
    }
    const int captive =
        smartRunCaptiveTest(choice == cmYes ? SelfTestKind::kShort : SelfTestKind::kExtended);
    // The notice goes before the result is read, so that neither an error report nor the result
    // dialog appears together with it.
    TObject::destroy(notice);
    SelfTestResult result;
    if (smartReadSelfTestResult(captive, result) != 1) return;
    showResult(result);
}
