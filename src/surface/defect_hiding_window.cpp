/*
 * Puts the progress of a hiding run on screen and carries Esc back to it. The run gets the window
 * as its observer: LBA and counts are formatted into one shared record, which setData copies whole
 * into the input lines. The step text is a view replaced at each change, and the work done goes
 * straight to the time line.
 */
#include "surface/defect_hiding_window.h"

#include <cinttypes>
#include <cstdio>

#include "services/dialog_run.h"
#include "surface/defect_hiding.h"
#include "surface/surface_wait.h"
#include "surface/verify_time_view.h"
#include "text/cp866.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/inputline.h"
#include "tv/program.h"
#include "tv/statictext.h"

namespace {

class HidingWindow : public HidingObserver {
  public:
    HidingWindow() {
        window_ = new TDialog(TRect(5, 1, 40, 13), cp866("Скрытие дефектов"));
        window_->insert(new TStaticText(TRect(6, 2, 10, 3), "LBA:"));
        // Fields are added in the order of Record's members: setData walks the controls in
        // insertion order and takes each one's size from the record, here 16, 7 and 7 bytes.
        addField(TRect(11, 2, 25, 3), sizeof record_.lbaText);
        window_->insert(new TStaticText(TRect(6, 4, 16, 5), cp866("Скрыто:")));
        addField(TRect(17, 4, 26, 5), sizeof record_.hiddenText);
        window_->insert(new TStaticText(TRect(6, 5, 16, 6), cp866("Не скрыто:")));
        addField(TRect(17, 5, 26, 6), sizeof record_.notHiddenText);
        window_->insert(new TStaticText(TRect(6, 10, 31, 11), cp866("Нажмите ESC для выхода")));
        // Between the LBA and the counts, as wide as the window allows, where the final box
        // leaves it in view; hiding moves too little data for a speed, so the line is elapsed
        // time and time left only.
        time_ = new TJobTimeView(TRect(1, 3, 34, 4), false);
        window_->insert(time_);
        window_->setData(&record_);
        showNotice(window_);
    }
    // The dialog owns the views inserted into it, so time_ and stepText_ go with it.
    ~HidingWindow() override { TObject::destroy(window_); }

    void showLba(uint64_t lba) override {
        std::snprintf(record_.lbaText, sizeof record_.lbaText, "%" PRIu64, lba);
        window_->setData(&record_);
    }
    void showCounts(uint16_t hidden, uint16_t notHidden) override {
        std::snprintf(record_.hiddenText, sizeof record_.hiddenText, "%u", hidden);
        std::snprintf(record_.notHiddenText, sizeof record_.notHiddenText, "%u", notHidden);
        window_->setData(&record_);
    }
    void showStep(HidingStep step) override {
        // The old text goes first, as every step draws on the same row; on the first call the
        // pointer is null, which destroy accepts.
        TObject::destroy(stepText_);
        stepText_ = nullptr;
        switch (step) {
            case HidingStep::kNone:
                // Leaves the row empty, with stepText_ already null for the next call.
                return;
            case HidingStep::kWrite:
                stepText_ = new TStaticText(TRect(9, 8, 20, 9), cp866("Запись..."));
                break;
            case HidingStep::kRead:
                stepText_ = new TStaticText(TRect(9, 8, 30, 9), cp866("Чтение..."));
                break;
            case HidingStep::kFormat:
                stepText_ = new TStaticText(TRect(9, 8, 30, 9), cp866("Форматирование..."));
                break;
        }
        window_->insert(stepText_);
        window_->drawView();
        if (step == HidingStep::kWrite) TProgram::deskTop->drawView();
    }
    bool stopRequested() override { return esc_.pressed(); }
    void sectorsDone(uint64_t done, uint64_t total) override { time_->showWork(done, total); }

  private:
    void addField(const TRect& r, int size) {
        auto* field = new TInputLine(r, size);
        // Without ofSelectable the field cannot take the focus, so it only displays.
        field->options = 0;
        window_->insert(field);
    }

    // Hiding reaches 28-bit LBAs (nine digits); a 48-bit one is shown whole as it is skipped.
    struct Record {
        // The largest 48-bit LBA, 281474976710655, has 15 digits and fills this with its
        // terminator; a change of size here also shifts what setData hands the later fields.
        char lbaText[16];
        char hiddenText[7];
        char notHiddenText[7];
    } record_{};
    TDialog* window_ = nullptr;
    TStaticText* stepText_ = nullptr;
    TJobTimeView* time_ = nullptr;
    ScanEsc esc_;
};

}  // namespace

void runDefectHiding(DriveHandle& drive, DefectList& list, int count, double pass2Limit,
                     bool useTimeLimit) {
    HidingWindow window;
    HidingCounts counts;
    // The result is dropped, so a run ended by Esc closes with the same box. `window` lives until
    // the return, which keeps the last counts up behind that box.
    hideDefects(drive, list, count, pass2Limit, useTimeLimit, window, counts);
    reportInformation(cp866("Скрытие дефектов закончено"));
}
