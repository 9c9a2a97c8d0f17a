/*
 * Builds the verify test's dialog control by control and runs it with the caller's parameters as
 * its data record.
 */
#include "surface/verify_params_dialog.h"

#include "services/dialog_run.h"
#include "services/notify_clusters.h"
#include "surface/lba_range_dialog.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/checkboxes.h"
#include "tv/commands.h"
#include "tv/inputline.h"
#include "tv/sitem.h"
#include "tv/statictext.h"

// Turbo Vision moves data through the controls in the order they were inserted, so that order must
// match the fields of VerifyParams; a control added or moved here shifts those after it.
ushort runVerifyParamsDialog(VerifyParams& params) {
    auto* d = new TLbaRangeDialog(TRect(10, 3, 60, 22), cp866("Верификация секторов в LBA"),
                                  {&params, params.endText, sizeof params.endText, &params.lba48});
    d->insert(new TStaticText(TRect(2, 2, 17, 3), cp866("Hачальный LBA: ")));
    // The length counts the terminating zero, so the line transfers exactly the bytes of its
    // field.
    d->insert(new TInputLine(TRect(18, 2, 30, 3), sizeof params.startText));
    d->insert(new TStaticText(TRect(2, 4, 17, 5), cp866("Конечный  LBA: ")));
    d->insert(new TInputLine(TRect(18, 4, 30, 5), sizeof params.endText));
    d->insert(new TCheckBoxes(TRect(2, 6, 22, 7), new TSItem(cp866("Время ожидания:"), nullptr)));
    d->insert(new TStaticText(TRect(4, 8, 15, 9), cp866("Проход 1:")));
    d->insert(new TInputLine(TRect(16, 8, 25, 9), sizeof params.pass1Text));
    d->insert(new TStaticText(TRect(4, 9, 15, 10), cp866("Проход 2:")));
    d->insert(new TInputLine(TRect(16, 9, 25, 10), sizeof params.pass2Text));
    // A TDialog closes on cmYes as it does on cmOK, so the caller has to tell them apart.
    d->insert(
        new TButton(TRect(2, 11, 32, 13), cp866("Измерить среднюю скорость"), cmYes, bfNormal));
    d->insert(
        new TNotifyCheckBoxes(TRect(2, 14, 19, 15), new TSItem(cp866("Режим LBA48"), nullptr)));
    d->insert(new TButton(TRect(15, 16, 25, 18), cp866("Отмена"), cmCancel, bfNormal));
    d->insert(new TButton(TRect(3, 16, 13, 18), "~O~K", cmOK, bfDefault));
    // Moves the focus from OK, inserted last, round to the start LBA.
    d->selectNext(False);
    return runDialog(d, &params);
}
