/*
 * Takes the user through the seek test, from its parameters to the closing message. seekTest fills
 * the parameter record, runs the dialog on it, and has takeSeekPlan check the result against the
 * drive's capacity, so a refused range ends with an error box before the test starts. An accepted
 * plan goes to runSeekTest together with a window that serves as its observer. The window shows
 * the LBA and the time, answers whether Esc was pressed, and makes way for the message box at the
 * end.
 */
#include "surface/seek_test_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ata/drive_handle.h"
#include "ata/identify_queries.h"
#include "platform/bios_clock.h"
#include "services/dialog_run.h"
#include "services/job_time.h"
#include "services/report.h"
#include "surface/scan_on_screen.h"
#include "surface/seek_test.h"
#include "surface/surface_wait.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/inputline.h"
#include "tv/radiobuttons.h"
#include "tv/sitem.h"
#include "tv/statictext.h"

namespace {

// Turbo Vision copies the record through the controls in the order they were inserted, each taking
// its own number of bytes. The radio buttons and input lines must therefore stay in the order of
// the record's fields; static texts and buttons carry no data and may stand anywhere.
ushort runSeekParamsDialog(SeekParams& params) {
    auto* d = new TDialog(TRect(6, 3, 70, 20), cp866("Тест позиционирования"));
    d->insert(new TStaticText(TRect(3, 2, 28, 3), cp866("Режим позиционирования:")));
    d->insert(new TRadioButtons(
        TRect(3, 3, 18, 6),
        new TSItem(cp866("Линейное"),
                   new TSItem(cp866("Батерфляй"), new TSItem(cp866("Случайное"), nullptr)))));
    d->insert(new TStaticText(TRect(33, 2, 61, 3), cp866("Режим работы с секторами:")));
    d->insert(new TRadioButtons(
        TRect(32, 3, 60, 7),
        new TSItem(cp866("Верификация"),
                   new TSItem(cp866("Только позиционирование"),
                              new TSItem(cp866("запись/чтение"),
                                         new TSItem(cp866("неразрушающая запись"), nullptr))))));
    d->insert(new TStaticText(TRect(4, 7, 19, 8), cp866("Пределы LBA:")));
    d->insert(new TStaticText(TRect(4, 9, 12, 10), cp866("Hачало:")));
    // The length counts the terminating NUL, so sizeof makes the line take exactly its field and
    // keeps the following fields aligned.
    d->insert(new TInputLine(TRect(12, 9, 28, 10), sizeof params.startText));
    d->insert(new TStaticText(TRect(4, 10, 12, 11), cp866("Конец:")));
    d->insert(new TInputLine(TRect(12, 10, 28, 11), sizeof params.endText));
    d->insert(new TStaticText(TRect(32, 9, 49, 10), cp866("Время ожидания:")));
    d->insert(new TInputLine(TRect(48, 9, 57, 10), sizeof params.timeoutText));
    d->insert(new TStaticText(TRect(58, 9, 61, 10), cp866("мс")));
    d->insert(new TStaticText(TRect(4, 12, 29, 13), cp866("Продолжительность теста:")));
    d->insert(new TInputLine(TRect(30, 12, 35, 13), sizeof params.minutesText));
    d->insert(new TStaticText(TRect(36, 12, 62, 13), cp866("минут ( 0 - неограниченно)")));
    d->insert(new TButton(TRect(33, 14, 43, 16), cp866("Отмена"), cmCancel, bfNormal));
    d->insert(new TButton(TRect(19, 14, 29, 16), "OK", cmOK, bfDefault));
    // Moves the focus from the control inserted last to the first one that can be selected.
    d->selectNext(False);
    return runDialog(d, &params);
}

// The machine time of the test's limit: a minute is 1080 BIOS ticks.
constexpr double kMsPerLimitMinute = 1080 * 86400000.0 / platform::BiosClock::kTicksPerDay;

// The test's window: the LBA and the time line (elapsed, and with a limit the time left; the
// writing modes their speed). Wide enough for the whole time line; the other fields keep their
// places.
class SeekWindow : public ScanOnScreen<SeekObserver> {
  public:
    // A plan of 0 minutes gives limitMs_ 0, which means no limit. At the PC's usual 1573040 ticks
    // a day, 10 minutes become about 593195 ms, a little under 600000.
    explicit SeekWindow(const SeekPlan& plan)
        : limitMs_(static_cast<uint64_t>(plan.minutes * kMsPerLimitMinute)),
          movesData_(plan.mode == SeekMode::kWriteRead || plan.mode == SeekMode::kKeepData) {
        window_ = new TDialog(TRect(10, 5, 62, 13), cp866("Тест позиционирования"));
        window_->insert(new TStaticText(TRect(2, 1, 30, 2), cp866("Идет тест позиционирования")));
        window_->insert(new TStaticText(TRect(2, 3, 7, 4), "LBA:"));
        // The only control here with data, so setData in showLba can pass lbaText_ as the whole
        // record. Another data control would need a record that holds both.
        window_->insert(new TInputLine(TRect(7, 3, 20, 4), sizeof lbaText_));
        time_ = new TParamText(TRect(2, 4, 2 + kJobTimeTextWidth, 5));
        // From here the window owns the text; time_ is valid only as long as the window is.
        window_->insert(time_);
        window_->insert(new TStaticText(TRect(2, 5, 30, 6), cp866("Нажмите ESC для останова")));
        showNotice(window_);
    }
    // After tell the pointer is null and there is nothing left to destroy.
    ~SeekWindow() override { TObject::destroy(window_); }

    // Only stores the count; the next showLba turns it into a speed, and only for the two writing
    // modes.
    void showMoved(uint64_t bytes) override { moved_ = bytes; }
    void showLba(uint32_t lba) override {
        std::snprintf(lbaText_, sizeof lbaText_, "%lu", static_cast<unsigned long>(lba));
        window_->setData(lbaText_);
        const uint64_t elapsed = clock_.elapsedMs();
        // The time done is capped at the limit: with a limit of 59319 ms and 60000 elapsed, 59319
        // of 59319 is passed. Without a limit both values are 0.
        const std::string time = jobTimeText(elapsed, std::min(elapsed, limitMs_), limitMs_,
                                             movesData_ ? moved_ : kNoSpeed);
        // The LBA changes with each call, the time text far less often, so the text is set again
        // only when it differs.
        if (time != timeShown_) {
            timeShown_ = time;
            // setText takes a format, so the text goes in as an argument and a percent sign in it
            // stays literal.
            time_->setText("%s", time.c_str());
        }
    }
    bool stopRequested() override { return esc_.pressed(); }
    // The exits' boxes come after the window has gone.
    void tell(ReportKind kind, const char* text) override {
        TObject::destroy(window_);
        // Keeps the destructor from destroying the window a second time. showLba must not be
        // called after this.
        window_ = nullptr;
        report(kind, text);
    }

  private:
    char lbaText_[11] = {};  // any 32-bit value fits; the test reaches 28-bit LBAs
    TDialog* window_ = nullptr;
    TParamText* time_ = nullptr;
    std::string timeShown_;
    const uint64_t limitMs_;  // 0: no limit, no time left
    const bool movesData_;
    uint64_t moved_ = 0;
    JobTime clock_;
    ScanEsc esc_;
};

}  // namespace

std::unique_ptr<SeekObserver> openSeekWindow(const SeekPlan& plan) {
    return std::make_unique<SeekWindow>(plan);
}

void seekTest() {
    SeekParams params;
    fillSeekParams(params, readIdentifySectors());
    const ushort result = runSeekParamsDialog(params);
    // Leaving the dialog in another way than OK ends here, before a plan is made.
    if (result != cmOK) return;
    // The whole drive, so that an LBA beyond what 28 bits reach is named as such.
    uint64_t capacity = readIdentifySectors48();
    // A 48-bit count of 0 falls back to the other sector count.
    if (capacity == 0) capacity = readIdentifySectors();
    SeekPlan plan;
    switch (takeSeekPlan(params, capacity, plan)) {
        case SeekRangeError::kNone:
            break;
        case SeekRangeError::kBadRange:
            reportError(cp866("Hеправильно указаны LBA"));
            return;
        case SeekRangeError::kBeyond28Bit:
            reportError(
                cp866("Тест позиционирования работает с 28-битными LBA:\nне выше 268435455"));
            return;
    }
    // The temporary window lives until the end of this full statement, so it stays up for the
    // whole run and is destroyed when runSeekTest returns.
    runSeekTest(currentDrive(), plan, *openSeekWindow(plan));
}
