/*
 * Shows three buttons and returns what runDialog reports; saving is the default button, so Enter
 * chooses it unless another button has the focus.
 */
#include "editors/exit_dialog.h"

#include "services/dialog_run.h"
#include "tv/tv.h"

ushort askExitWithChanges() {
    auto* dialog = new TDialog(TRect(20, 10, 64, 15), cp866("Выход"));
    dialog->insert(new TButton(TRect(15, 2, 31, 4), cp866("Hе сохранять"), cmNo, bfNormal));
    dialog->insert(new TButton(TRect(32, 2, 42, 4), cp866("Отмена"), cmCancel, bfNormal));
    dialog->insert(new TButton(TRect(1, 2, 14, 4), cp866("Сохранить"), cmOK, bfDefault));
    return runDialog(dialog, nullptr);
}
