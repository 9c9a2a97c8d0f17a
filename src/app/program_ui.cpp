/*
 * Sets the report sink and the busy-wait prompt together, and resets both to null.
 */
#include "app/program_ui.h"

#include "ata/bsy_wait_dialog.h"
#include "services/report_box.h"

void installProgramUi() {
    setReportSink(showReportInMessageBox);
    setBsyWaitPrompt(askBsyWait);
}

void removeProgramUi() {
    setReportSink(nullptr);
    setBsyWaitPrompt(nullptr);
}
