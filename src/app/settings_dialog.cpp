#include "app/settings_dialog.h"

#include "app/settings_rules.h"
#include "drivecfg/masked_input_view.h"
#include "services/config.h"
#include "services/dialog_run.h"
#include "services/report.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/checkboxes.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/inputline.h"
#include "tv/radiobuttons.h"
#include "tv/sitem.h"
#include "tv/statictext.h"

namespace {

TDialog* buildSettingsDialog() {
    auto* dialog = new TDialog(TRect(10, 3, 56, 21), cp866("Hастройки"));  // a Latin H
    dialog->insert(new TCheckBoxes(TRect(2, 2, 35, 3),
                                   new TSItem(cp866("Разрешить звуковой сигнал"), nullptr)));
    dialog->insert(new TCheckBoxes(TRect(2, 3, 35, 4),
                                   new TSItem(cp866("Сохранять графческий экран"), nullptr)));
    dialog->insert(new TStaticText(TRect(2, 5, 28, 6), cp866("Время ожидания BSY, сек.:")));
    dialog->insert(new TInputLine(TRect(29, 5, 35, 6), sizeof(SettingsRecord::bsyTimeout)));
    dialog->insert(new TStaticText(TRect(2, 7, 27, 8), cp866("Размер командного пакета:")));
    dialog->insert(new TRadioButtons(
        TRect(5, 8, 19, 10), new TSItem(cp866("16 байт"), new TSItem(cp866("512 байт"), nullptr))));
    dialog->insert(new TStaticText(TRect(2, 11, 33, 12), cp866("Команда для передачи пакета:")));
    dialog->insert(
        new TStaticText(TRect(2, 12, 44, 13), " 1x1   1x2   1x3   1x4   1x5   1x6   1x7"));
    for (int i = 0; i < 7; ++i) {
        const int x = 2 + 6 * i;
        dialog->insert(
            new TInputLine(TRect(x, 13, x + 5, 14), sizeof(SettingsRecord::packetCommand[0])));
    }
    dialog->insert(new TStaticText(TRect(21, 8, 44, 9), cp866("Пароль стирания:")));
    dialog->insert(
        new TMaskedInputLine(TRect(21, 9, 44, 10), sizeof(SettingsRecord::erasePassword)));
    dialog->insert(new TButton(TRect(14, 15, 24, 17), cp866("Отмена"), cmCancel, bfNormal));
    dialog->insert(new TButton(TRect(3, 15, 13, 17), "OK", cmOK, bfDefault));
    dialog->selectNext(False);
    return dialog;
}

}  // namespace

void runSettings() {
    SettingsRecord record = settingsRecordFromConfig();
    if (runDialog(buildSettingsDialog(), &record) == cmCancel) return;
    if (!applySettingsRecord(record)) reportError(cp866("Недопустимый пароль стирания"));
    saveConfig();
}
