#include "ata/spindle_stop_window.h"

#include "ata/ata_operations.h"
#include "services/dialog_run.h"
#include "services/report.h"
#include "text/cp866.h"
#include "tv/dialog.h"
#include "tv/statictext.h"

namespace {

// The window that shows while the drive spins down; it is only shown, not run.
TDialog* showSpindleStopWindow() {
    auto* window = new TDialog(TRect(20, 7, 60, 15), cp866("Стоп шпинделя"));
    window->insert(
        new TStaticText(TRect(1, 3, 38, 4), cp866("\x03Производится остановка шпинделя...")));
    showNotice(window);
    return window;
}

}  // namespace

void ataSpindleStop() {
    TDialog* window = showSpindleStopWindow();
    const int stopped = ataStandbyImmediate();
    TObject::destroy(window);
    if (stopped) {
        reportInformation(cp866("Шпиндель остановлен"));
    } else {
        reportError(cp866("Ошибка остановки шпинделя"));
    }
}
