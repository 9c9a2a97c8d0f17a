#include "ata/bsy_wait_dialog.h"

#include <cstdio>

#include "services/dialog_run.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/radiobuttons.h"
#include "tv/sitem.h"
#include "tv/statictext.h"

BsyWaitChoice askBsyWait(unsigned seconds, DriveWaitFor waitedFor) {
    auto* dialog = new TDialog(TRect(16, 6, 55, 17), cp866("Ожидание BSY"));
    const char* format = waitedFor == DriveWaitFor::kDataRequest
                             ? cp866("Винт не выставил DRQ за %u секунд")
                             : cp866("Винт не освободился за %u секунд");
    char text[80];  // the longest: "... за 65535 секунд"
    std::snprintf(text, sizeof text, format, seconds);
    dialog->insert(new TStaticText(TRect(2, 2, 38, 3), text));
    dialog->insert(new TButton(TRect(13, 8, 23, 10), "OK", cmOK, bfDefault));
    dialog->insert(new TRadioButtons(
        TRect(3, 4, 36, 7),
        new TSItem(cp866("Продолжить ожидание"),
                   new TSItem(cp866("Прервать выполнение команды"),
                              new TSItem(cp866("Аварийный выход из программы"), nullptr)))));

    // Esc takes the chosen item as well: only the record counts, not the command. A dialog that
    // could not be run leaves the preset, so the command is abandoned.
    ushort choice = static_cast<ushort>(BsyWaitChoice::kAbandon);
    runDialog(dialog, &choice);
    switch (choice) {
        case 0:
            return BsyWaitChoice::kWaitOn;
        case 2:
            return BsyWaitChoice::kEmergencyExit;
        default:
            return BsyWaitChoice::kAbandon;
    }
}
