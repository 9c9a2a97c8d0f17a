/*
 * Takes the user through the verify test, with one VerifyRun carrying the range, the limits and
 * both defect lists from step to step. A measurement asked for in the dialog leads back to the
 * dialog with new limits. Pass 1 fills list1 and pass 2 works from it to fill list2, so both need
 * the same run, in this order. When a pass has found defects, cmOK goes on to the next step, cmYes
 * saves that pass's list and ends the test, and another answer just ends it.
 */
#include "surface/verify_test_screen.h"

#include <cstdio>
#include <string>

#include "ata/ata_codes.h"
#include "ata/ata_registers.h"
#include "ata/drive_handle.h"
#include "services/dialog_run.h"
#include "services/task_monitor.h"
#include "surface/defect_file.h"
#include "surface/defect_hiding_window.h"
#include "surface/lba_range_dialog.h"
#include "surface/verify_params_dialog.h"
#include "surface/verify_pass_window.h"
#include "text/cp866.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/statictext.h"

namespace {

// The text belongs to the window and is freed with it. `pass` counts from 0, as measureVerifyTime
// expects, while the user reads 1 or 2.
double measureWithWindow(DriveHandle& drive, int pass) {
    auto* window = new TDialog(TRect(5, 5, 62, 10), "");
    char text[80];
    std::snprintf(text, sizeof text, "%s %i",
                  cp866("Измерение среднего времени верификации прохода"), pass + 1);
    window->insert(new TStaticText(TRect(2, 2, 53, 3), text));
    showNotice(window);
    const double ms = measureVerifyTime(drive, pass);
    TObject::destroy(window);
    return ms;
}

void save(DefectList& list, int count) {
    TaskMonitor monitor;
    saveDefectFile(kDefectFileName, list, count, monitor);
}

// A pass that found nothing: a stopped one says where it stopped, since the rest of the range
// was not looked at.
void reportNothingFound(const VerifyRun& run) {
    std::string text = cp866("\x03Дефекты не обнаружены");
    if (run.stoppedAt) text += "\n\x03" + stoppedAtText(*run.stoppedAt);
    reportInformation(text.c_str());
}

}  // namespace

void verifyTest() {
    VerifyRun run;
    if (!run.list1.ok || !run.list2.ok) {
        reportError(cp866("Ошибка распределения XMS!"));
        return;
    }
    DriveHandle& drive = currentDrive();
    // Look-ahead would let a block read from the drive's cache; it stays off after the test.
    ataSetFeatures(drive, ata_feature::kDisableReadLookAhead);
    double pass1Limit = 200.0;
    double pass2Limit = 20.0;
    for (;;) {
        const uint64_t capacity = lbaRangeCapacity(verifyParams.lba48);
        // Each round rewrites the range texts too, so LBAs typed before a measurement are lost.
        // Measured limits reach the fields because their variables live outside the loop.
        fillVerifyParams(verifyParams, capacity, pass1Limit, pass2Limit);
        const ushort result = runVerifyParamsDialog(verifyParams);
        if (result == cmYes) {
            const double pass0Ms = measureWithWindow(drive, 0);
            const double pass1Ms = measureWithWindow(drive, 1);
            verifyLimitsFromMeasurement(pass0Ms, pass1Ms, pass1Limit, pass2Limit);
            continue;
        }
        if (result != cmOK) return;
        break;
    }
    run.pass1Limit = pass1Limit;
    run.pass2Limit = pass2Limit;
    // Has to precede takeVerifyRange, which clips the typed end to run.capacity.
    run.capacity = scanCapacity(drive, verifyParams.lba48 & 1);
    if (!takeVerifyRange(verifyParams, run)) {
        reportError(cp866("\x03Hеправильно указаны LBA"));
        return;
    }
    {
        VerifyPassWindow window(1, &run.list1);
        verifyPass1(drive, run, window);
        if (run.count1 == 0) {
            reportNothingFound(run);
            return;
        }
        // A pass stopped early also gets here if it found something, so pass 2 may work on a
        // partial list.
        const ushort choice = window.runResult(run.stoppedAt);
        if (choice == cmYes) save(run.list1, run.count1);
        if (choice != cmOK) return;
    }
    // Declared outside the block so that the pass window is closed before saving or hiding begins.
    ushort choice = cmCancel;
    {
        VerifyPassWindow window(2, &run.list2);
        verifyPass2(drive, run, window);
        if (run.count2 == 0) {
            reportNothingFound(run);
            return;
        }
        choice = window.runResult(run.stoppedAt);
    }
    if (choice == cmYes) save(run.list2, run.count2);
    if (choice == cmOK) {
        runDefectHiding(drive, run.list2, run.count2, run.pass2Limit, run.useTimeLimit);
    }
}
