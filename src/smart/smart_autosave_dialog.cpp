/*
 * Asks in a modal dialog whether attribute autosave is to be on or off and passes the answer to
 * smartSetAutosave. The current drive is looked up only once the dialog has closed, and an answer
 * other than the two switch buttons leaves the drive alone.
 */
#include "smart/smart_autosave_dialog.h"

#include "ata/drive_handle.h"
#include "services/dialog_run.h"
#include "smart/smart_switches.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/dialog.h"

void smartAutosave() {
    auto* dialog = new TDialog(TRect(10, 10, 55, 15), cp866("Автосохранение атрибутов"));
    dialog->insert(new TButton(TRect(3, 2, 15, 4), cp866("Включить"), cmYes, bfNormal));
    dialog->insert(new TButton(TRect(16, 2, 29, 4), cp866("Отключить"), cmNo, bfNormal));
    dialog->insert(new TButton(TRect(30, 2, 42, 4), cp866("Отмена"), cmCancel, bfDefault));
    switch (runDialog(dialog, nullptr)) {
        case cmYes:
            smartSetAutosave(currentDrive(), true);
            return;
        case cmNo:
            smartSetAutosave(currentDrive(), false);
            return;
        default:
            return;  // nothing is sent
    }
}
