/*
 * Builds the dialog for the speed graph's range, top speed and read mode, and runs it on the
 * caller's record. The result is the closing command, and only cmOK lets the caller go on.
 */
#include "surface/speed_graph_dialog.h"

#include "services/dialog_run.h"
#include "services/notify_clusters.h"
#include "surface/lba_range_dialog.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/checkboxes.h"
#include "tv/commands.h"
#include "tv/inputline.h"
#include "tv/radiobuttons.h"
#include "tv/sitem.h"
#include "tv/statictext.h"

ushort runGraphParamsDialog(GraphParams& params) {
    // The dialog gets pointers into the same record that its controls are filled from, so params
    // must outlive the run.
    auto* d = new TLbaRangeDialog(TRect(17, 4, 52, 21), cp866("Выбор LBA"),
                                  {&params, params.endText, sizeof params.endText, &params.lba48});
    d->insert(new TStaticText(TRect(2, 2, 16, 3), cp866("Hачальный LBA: ")));
    d->insert(new TStaticText(TRect(2, 4, 16, 5), cp866("Конечный  LBA: ")));
    d->insert(new TStaticText(TRect(2, 6, 16, 7), cp866("Макс.скорость: ")));
    d->insert(new TStaticText(TRect(25, 6, 31, 7), cp866("Мб/с ")));
    // From here the data controls follow the fields of GraphParams one by one: start, end, speed,
    // automatic speed, LBA-48, read mode. Changing one order means changing the other.
    d->insert(new TInputLine(TRect(17, 2, 31, 3), sizeof params.startText));
    d->insert(new TInputLine(TRect(17, 4, 31, 5), sizeof params.endText));
    d->insert(new TInputLine(TRect(17, 6, 24, 7), sizeof params.maxSpeedText));
    // Each check box group fills one 16-bit word, its first box being bit 0. The two boxes are
    // separate groups because autoSpeed and lba48 are separate words.
    d->insert(new TCheckBoxes(TRect(2, 8, 31, 9),
                              new TSItem(cp866("Автоопределение скорости"), nullptr)));
    d->insert(
        new TNotifyCheckBoxes(TRect(2, 9, 31, 10), new TSItem(cp866("Режим LBA-48"), nullptr)));
    d->insert(
        new TRadioButtons(TRect(2, 11, 18, 13),
                          new TSItem(cp866("Верификация"), new TSItem(cp866("Чтение"), nullptr))));
    d->insert(new TButton(TRect(16, 14, 26, 16), cp866("Отмена"), cmCancel, bfNormal));
    d->insert(new TButton(TRect(3, 14, 13, 16), "~O~K", cmOK, bfDefault));
    d->selectNext(False);
    return runDialog(d, &params);
}
