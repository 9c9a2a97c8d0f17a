/*
 * Asks the user to confirm an action in a dialog and reduces the answer to cmOK or cmCancel. Both
 * dialogs give bfDefault to "Отмена", so the default button is the refusing one. The form for the
 * current drive reads the drive's identity before the question appears and puts it in the text.
 */
#include "drivecfg/confirm_dialog.h"

#include "ata/drive_handle.h"
#include "drivecfg/drive_identity.h"
#include "services/dialog_run.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/statictext.h"

namespace {

// Only cmOK confirms: a closed or cancelled dialog never does.
ushort confirmedOrCancel(ushort result) {
    return result == cmOK ? cmOK : cmCancel;
}

}  // namespace

ushort confirmAction() {
    auto* dialog = new TDialog(TRect(18, 6, 48, 13), cp866("Подтверждение"));
    dialog->insert(new TStaticText(TRect(10, 2, 24, 3), cp866("Вы уверены?")));
    dialog->insert(new TButton(TRect(3, 4, 13, 6), "~O~K", cmOK, bfNormal));
    dialog->insert(new TButton(TRect(15, 4, 25, 6), cp866("Отмена"), cmCancel, bfDefault));
    return confirmedOrCancel(runDialog(dialog, nullptr));
}

ushort confirmDestructiveAction(const std::string& driveLine) {
    auto* dialog = new TDialog(TRect(4, 6, 76, 14), cp866("Подтверждение"));
    dialog->insert(new TStaticText(TRect(2, 2, 70, 3), cp866("\x03Вы уверены?")));
    // The leading \x03 makes TStaticText centre the line, whatever the length of the model and
    // serial number.
    const std::string named = "\x03" + driveLine;
    dialog->insert(new TStaticText(TRect(2, 3, 70, 4), named.c_str()));
    dialog->insert(new TButton(TRect(24, 5, 34, 7), "~O~K", cmOK, bfNormal));
    dialog->insert(new TButton(TRect(36, 5, 46, 7), cp866("Отмена"), cmCancel, bfDefault));
    return confirmedOrCancel(runDialog(dialog, nullptr));
}

ushort confirmOnCurrentDrive(IdentifyData* read) {
    // A failed IDENTIFY does not stop the question: the failure text stands where the drive's name
    // would be.
    return confirmDestructiveAction(readDriveIdentityLine(currentDrive(), read));
}
