/*
 * Shows the drive's current modes as three pairs of radio buttons and sends the choices back. The
 * record is filled from IDENTIFY, goes through the dialog and is passed on with the same IDENTIFY
 * data to sendDriveModes. A failed IDENTIFY or a cancel ends the work before any mode is switched.
 */
#include "drivecfg/drive_modes_dialog.h"

#include "ata/drive_handle.h"
#include "ata/identify_queries.h"
#include "drivecfg/drive_modes.h"
#include "services/dialog_run.h"
#include "services/notify_clusters.h"
#include "services/report.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/sitem.h"
#include "tv/statictext.h"

namespace {

// The dialog exchanges the record as raw bytes, one 16-bit word for each cluster, so padding or
// another field would shift the values.
static_assert(sizeof(DriveModesRecord) == 6, "three radio-button words, as the dialog has them");

TSItem* onOffItems() {
    // Item 0 is on and item 1 is off, which has to agree with kModeOn and kModeOff.
    return new TSItem(cp866("Включить"), new TSItem(cp866("Отключить"), nullptr));
}

TDialog* buildModesDialog() {
    auto* dialog = new TDialog(TRect(2, 2, 60, 13), cp866("Режимы"));
    dialog->insert(new TStaticText(TRect(2, 2, 22, 3), cp866("Кеш записи")));
    dialog->insert(new TStaticText(TRect(2, 4, 22, 5), cp866("Предвыборка чтения")));
    dialog->insert(new TStaticText(TRect(2, 6, 22, 7), cp866("Управление питанием")));
    // The clusters are inserted in the order of the record's fields: write cache, look-ahead,
    // power management. Data is exchanged in insertion order, so swapping two of them would switch
    // the wrong feature.
    dialog->insert(new TNotifyRadioButtons(TRect(23, 2, 55, 3), onOffItems()));
    dialog->insert(new TNotifyRadioButtons(TRect(23, 4, 55, 5), onOffItems()));
    dialog->insert(new TNotifyRadioButtons(TRect(23, 6, 55, 7), onOffItems()));
    dialog->insert(new TButton(TRect(3, 8, 13, 10), "OK", cmOK, bfDefault));
    dialog->insert(new TButton(TRect(15, 8, 25, 10), cp866("Отмена"), cmCancel, bfNormal));
    // The control inserted last is the current one, so this moves the focus on to the first.
    dialog->selectNext(False);
    return dialog;
}

}  // namespace

void setDriveModes() {
    DriveHandle& drive = currentDrive();
    IdentifyData id;
    if (!readIdentifyOrReport(drive, id)) return;
    DriveModesRecord modes = driveModesFrom(id);
    if (runDialog(buildModesDialog(), &modes) == cmCancel) return;
    // Write cache and look-ahead are checked in the passport; the power management level is
    // not shown there, so its refusal is told here, as is a wait the user abandoned.
    switch (sendDriveModes(drive, modes, id)) {
        case DriveModesResult::kSent:
            break;
        case DriveModesResult::kAbandoned:
            reportError(cp866("Ошибка переключения режима"));
            break;
        case DriveModesResult::kPowerRefused:
            reportError(cp866("Винт отверг переключение управления питанием"));
            break;
        case DriveModesResult::kPowerUnsupported:
            reportError(cp866("Винт не поддерживает управление питанием"));
            break;
    }
}
