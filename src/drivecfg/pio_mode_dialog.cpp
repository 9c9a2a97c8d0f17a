#include "drivecfg/pio_mode_dialog.h"

#include "ata/drive_handle.h"
#include "drivecfg/pio_mode.h"
#include "pci/pci_intel_ide.h"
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

TDialog* buildPioDialog() {
    auto* dialog = new TDialog(TRect(20, 4, 41, 13), cp866("Выбор PIO"));
    dialog->insert(new TStaticText(TRect(2, 1, 6, 2), "PIO"));
    dialog->insert(new TButton(TRect(9, 5, 19, 7), cp866("Отмена"), cmCancel, bfNormal));
    dialog->insert(new TButton(TRect(9, 2, 19, 4), "OK", cmOK, bfDefault));
    // Inserted last, which makes the radio buttons the current control. They are also the only
    // control with data, so a single 16-bit variable serves as the dialog's record.
    dialog->insert(new TNotifyRadioButtons(
        TRect(2, 2, 8, 7),
        new TSItem(
            "~0~",
            new TSItem("~1~", new TSItem("~2~", new TSItem("~3~", new TSItem("~4~", nullptr)))))));
    return dialog;
}

}  // namespace

void selectPioMode() {
    uint8_t device = 0, function = 0;
    if (!findIntelIdeFunction(currentDrive().ports().base, device, function)) {
        reportError(cp866("Функция поддерживается только на южных мостах Intel ICHx"));
        return;
    }
    DriveHandle& drive = currentDrive();
    const uint8_t highOffset = intelIdeTimingOffset(drive.ports().base);
    // The record is read back whatever ended the dialog: the choice is kept even on cancel.
    if (runDialog(buildPioDialog(), &chosenPioMode) == cmCancel) return;
    const int mode = chosenPioMode < kPioModes ? chosenPioMode : 0;
    if (setDrivePioMode(drive, mode)) reportError(cp866("Винт оверг установку режима"));
    programIdeTiming(drive, device, function, highOffset, mode);
}
