/*
 * Runs the write test from the screen: a dialog fills the global record, takeWritePlan turns it
 * into a plan, runWriteTest carries it out, and the outcome becomes one message. The progress
 * window is itself the test's observer, so the test drives the display and asks it for Esc before
 * each command. The capacity is read twice: first for the default end, then for the command width
 * chosen in the dialog.
 */
#include "surface/write_test_screen.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "ata/ata_transfer.h"
#include "ata/drive_handle.h"
#include "ata/identify_queries.h"
#include "services/dialog_run.h"
#include "services/job_time.h"
#include "services/notify_clusters.h"
#include "services/progress_bar.h"
#include "services/report.h"
#include "surface/lba_range_dialog.h"
#include "surface/scan_on_screen.h"
#include "surface/surface_wait.h"
#include "surface/verify_scan.h"
#include "surface/write_test.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/inputline.h"
#include "tv/label.h"
#include "tv/radiobuttons.h"
#include "tv/sitem.h"
#include "tv/statictext.h"

namespace {

constexpr int kBarCells = 31;

// Turbo Vision hands out the record in the order the views were inserted, so the inserts must
// follow the fields of WriteParams: direction, step, start, end, LBA48. Each input line takes as
// many bytes as the length given to it, hence the sizeof; labels, static texts and buttons take
// none. A radio group stores the index of its item, so the second step item gives stepChoice 1,
// which means 256 sectors.
ushort runWriteParamsDialog(WriteParams& params) {
    auto* d = new TLbaRangeDialog(TRect(10, 6, 49, 21), cp866("Запись секторов в LBA"),
                                  {&params, params.endText, sizeof params.endText, &params.lba48});
    auto* direction = new TRadioButtons(
        TRect(3, 3, 18, 5), new TSItem(cp866("Вперед"), new TSItem(cp866("Hазад"), nullptr)));
    d->insert(direction);
    d->insert(new TLabel(TRect(2, 2, 19, 3), cp866("Hаправление:"), direction));
    auto* step = new TRadioButtons(
        TRect(19, 3, 36, 5),
        new TSItem(cp866("~1~ сектор"), new TSItem(cp866("~2~56 секторов"), nullptr)));
    d->insert(step);
    d->insert(new TLabel(TRect(18, 2, 37, 3), cp866("Шаг:"), step));
    d->insert(new TStaticText(TRect(2, 6, 16, 7), cp866("Hачальный LBA:")));
    d->insert(new TInputLine(TRect(17, 6, 29, 7), sizeof params.startText));
    d->insert(new TStaticText(TRect(2, 8, 16, 9), cp866("Конечный  LBA:")));
    d->insert(new TInputLine(TRect(17, 8, 29, 9), sizeof params.endText));
    d->insert(
        new TNotifyCheckBoxes(TRect(2, 10, 19, 11), new TSItem(cp866("Режим LBA48"), nullptr)));
    d->insert(new TButton(TRect(15, 12, 25, 14), cp866("Отмена"), cmCancel, bfNormal));
    d->insert(new TButton(TRect(3, 12, 13, 14), "~O~K", cmOK, bfDefault));
    d->selectNext(False);
    return runDialog(d, &params);
}

// "Идет запись": the LBA, a bar of 31 cells and the time line, shown while the test writes.
// The window is wide enough for the whole time line; the other fields keep their places.
class WriteWindow : public ScanOnScreen<WriteObserver> {
  public:
    WriteWindow() {
        window_ = new TDialog(TRect(5, 7, 57, 15), cp866("Идет запись"));
        window_->insert(new TStaticText(TRect(6, 2, 10, 3), "LBA:"));
        auto* lba = new TInputLine(TRect(11, 2, 25, 3), sizeof lbaText_);
        // Without its option flags the line can't be selected, so it only displays the LBA.
        lba->options = 0;
        window_->insert(lba);
        bar_ = new TProgressBar(TRect(2, 4, 33, 5), kBarCells, '\xB2');
        window_->insert(bar_);
        time_ = new TParamText(TRect(2, 5, 2 + kJobTimeTextWidth, 6));
        window_->insert(time_);
        window_->insert(new TStaticText(TRect(3, 6, 30, 7), cp866("Нажмите ESC для останова")));
        std::snprintf(lbaText_, sizeof lbaText_, "%10s", "");
        window_->setData(lbaText_);
        showNotice(window_);
    }
    ~WriteWindow() override { TObject::destroy(window_); }

    void showLba(uint64_t lba) override {
        // Only the buffer changes here; the setData in progress() puts it on screen. The test
        // therefore calls showLba first, and its closing progress call shows the last LBA again.
        std::snprintf(lbaText_, sizeof lbaText_, "%" PRIu64, lba);
    }
    void progress(uint64_t done, uint64_t total) override {
        bar_->showShare(done, total);
        const std::string time = clock_.text(done, total, done * kSectorBytes);
        // The text is set only when it differs, which spares a redraw on steps that leave the line
        // unchanged.
        if (time != timeShown_) {
            timeShown_ = time;
            time_->setText("%s", time.c_str());
        }
        window_->setData(lbaText_);
    }
    bool stopRequested() override { return esc_.pressed(); }
    // The holds of the steps that failed end with the run.
    void passEnded() override {
        // The test releases a hold only after a written step, so three failed steps leave three
        // holds, which one release would not clear.
        statusFreeze = 0;
        ScanOnScreen::passEnded();
    }

  private:
    char lbaText_[16] = {};  // a 48-bit LBA of 15 digits
    // Owned here and destroyed by the destructor; the bar and the time line belong to it and go
    // with it.
    TDialog* window_ = nullptr;
    TProgressBar* bar_ = nullptr;
    TParamText* time_ = nullptr;
    std::string timeShown_;
    JobTime clock_;
    ScanEsc esc_;
};

}  // namespace

std::unique_ptr<WriteObserver> openWriteWindow() {
    return std::make_unique<WriteWindow>();
}

void writeTest() {
    fillWriteParams(writeParams, readIdentifySectors());
    if (runWriteParamsDialog(writeParams) != cmOK) return;
    WritePlan plan;
    DriveHandle& drive = currentDrive();
    // Both bounds are rounded down to multiples of 256: an end of 1000 becomes 768, leaving 768 to
    // 999 unwritten, and a range of 0 to 200 is refused as empty.
    if (!takeWritePlan(writeParams, scanCapacity(drive, writeParams.lba48 & 1), plan)) {
        reportError(cp866("Hеправильно указаны LBA"));
        return;
    }
    // The temporary observer lives until this statement ends, so the window stays open for the
    // whole run and is gone before the result is reported.
    WriteOutcome outcome = runWriteTest(drive, plan, *openWriteWindow());
    std::string text;
    if (outcome.stopped) {
        char stopped[80];
        std::snprintf(stopped, sizeof stopped, cp866("Запись остановлена на LBA = %" PRIu64),
                      outcome.stoppedAt);
        text = stopped;
    }
    // Giving up in the BSY dialog leaves `stopped` false but counts as a failed step, so it is
    // reported below and never as a normal end.
    if (outcome.failedSteps == 0) {
        reportInformation(outcome.stopped ? text.c_str() : cp866("\x03Конец записи"));
        return;
    }
    // The count is of commands, not sectors. The first LBA is the first in the order of writing,
    // so in a downward run it is the highest block that failed.
    char failed[160];
    std::snprintf(failed, sizeof failed,
                  cp866("Не записано команд: %" PRIu64 "\nпервый LBA = %" PRIu64),
                  outcome.failedSteps, outcome.firstFailedLba);
    if (!text.empty()) text += '\n';
    text += failed;
    reportError(text.c_str());
}
