/*
 * Lets the user edit the serial speed and port, then puts the choice into effect. comParamsDialog
 * fills a record from the settings, runs the dialog on it, and on acceptance stores the record,
 * repaints the indicator, moves the interrupt hook and checks the new line. Speeds that cannot be
 * used are stopped earlier, in the dialog's own valid.
 */
#include "terminal/com_params_dialog.h"

#include <cstdio>

#include "services/config.h"
#include "services/dialog_run.h"
#include "services/notify_clusters.h"
#include "services/report.h"
#include "terminal/com_indicator_view.h"
#include "terminal/com_params.h"
#include "terminal/serial_line_check.h"
#include "terminal/uart.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/inputline.h"
#include "tv/sitem.h"
#include "tv/statictext.h"

namespace {

// Keeps the dialog open on OK while the typed speed is one the UART cannot be programmed for
// (its divisor would be 0 or not fit in 16 bits).
class TComParamsDialog : public TDialog {
  public:
    TComParamsDialog()
        : TWindowInit(&TDialog::initFrame),
          TDialog(TRect(10, 1, 46, 17), cp866("Параметры COMпорта")) {}

    Boolean valid(ushort command) override {
        if (command == cmOK) {
            ComParamsRecord record{};
            getData(&record);
            uint32_t baud = 0;
            // Only kUnusable holds the dialog open. Text that is no number passes, and the old
            // speed then stays while the port is still stored.
            if (comParamsSpeed(record, baud) == ComSpeedReading::kUnusable) {
                reportError(cp866("Скорость должна быть от 2 до 115200"));
                return False;
            }
        }
        return TDialog::valid(command);
    }
};

TDialog* buildComParamsDialog() {
    auto* dialog = new TComParamsDialog;
    dialog->insert(new TStaticText(TRect(3, 2, 13, 3), cp866("Скорость")));
    // The list is built from its tail, so 2400 ends up at index 0 and this entry at index 8, which
    // is kOtherSpeedIndex.
    TSItem* speeds = new TSItem(cp866("Другая:"), nullptr);
    for (int i = kComSpeedCount - 1; i >= 0; --i) {
        char text[12];
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(kComSpeeds[i]));
        speeds = new TSItem(text, speeds);
    }
    // The controls exchange data in insertion order, so speed buttons, port buttons and input line
    // must follow the field order of ComParamsRecord.
    dialog->insert(new TNotifyRadioButtons(TRect(3, 3, 16, 12), speeds));
    dialog->insert(new TStaticText(TRect(20, 2, 27, 3), cp866("Порт")));
    dialog->insert(new TNotifyRadioButtons(TRect(18, 3, 29, 5),
                                           new TSItem("Com1", new TSItem("Com2", nullptr))));
    dialog->insert(new TInputLine(TRect(17, 11, 26, 12), sizeof ComParamsRecord{}.speedText));
    dialog->insert(new TButton(TRect(3, 13, 13, 15), "OK", cmOK, bfDefault));
    dialog->insert(new TButton(TRect(14, 13, 24, 15), cp866("Oтмена"), cmCancel, bfNormal));
    dialog->selectNext(False);
    return dialog;
}

}  // namespace

void comParamsDialog() {
    // Read before applyComParams overwrites it, because rehookUartIrq needs the port being left.
    const uint16_t oldPort = configRecord.comPort;
    ComParamsRecord record = comParamsFromConfig();
    if (runDialog(buildComParamsDialog(), &record) == cmCancel) return;
    applyComParams(record);
    updateComIndicator();
    rehookUartIrq(oldPort);
    // The terminal stays open on the new port; if its line is dead, say so now.
    checkSerialLine();
}
