#include "surface/verify_pass_window.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/pc.h"
#include "services/progress_bar.h"
#include "surface/defect_list_viewer.h"
#include "surface/surface_wait.h"
#include "surface/verify_time_view.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/inputline.h"
#include "tv/program.h"
#include "tv/scrollbar.h"
#include "tv/statictext.h"

namespace {
constexpr char kBarFill = '\xB2';
constexpr int kBlankedLbaBytes = 10;
}  // namespace

VerifyPassWindow::VerifyPassWindow(int pass, DefectList* list) : pass_(pass) {
    const bool first = pass == 1;
    window_ = new TDialog(TRect(3, 0, 60, 23),
                          first ? cp866("Верификация: проход 1") : cp866("Верификция: проход 2"));
    window_->insert(new TStaticText(TRect(6, 2, 10, 3), "LBA:"));
    lbaLine_ = new TInputLine(TRect(11, 2, 25, 3), sizeof record_.lbaText);
    lbaLine_->options = 0;
    window_->insert(lbaLine_);
    bar_ = new TProgressBar(TRect(2, 4, 54, 5), kBarCells, kBarFill);
    window_->insert(bar_);
    window_->insert(new TStaticText(TRect(32, 2, 42, 3), cp866("Дефектов:")));
    countLine_ = new TInputLine(TRect(43, 2, 51, 3), sizeof record_.countText);
    countLine_->options = 0;
    window_->insert(countLine_);
    window_->insert(new TStaticText(TRect(2, 6, 50, 7), first
                                                            ? cp866("Границы LBA       Код ошибки")
                                                            : cp866("    LBA       Код ошибки")));
    auto* scroll = new TScrollBar(TRect(55, 7, 56, 19));
    window_->insert(scroll);
    viewer_ = new TDefectListViewer(TRect(1, 7, 55, 19), scroll, list, first ? 0 : 1);
    viewer_->setRange(0);
    window_->insert(viewer_);
    escHint_ = new TStaticText(TRect(3, 21, 30, 22), cp866("Нажмите ESC для останова"));
    window_->insert(escHint_);
    // Between the bar and the list's heading: the one free row across the window.
    time_ = new TJobTimeView(TRect(2, 5, 2 + kJobTimeTextWidth, 6), true);
    window_->insert(time_);
    std::memset(record_.lbaText, ' ', kBlankedLbaBytes);
    std::snprintf(record_.countText, sizeof record_.countText, "0");
    window_->setData(&record_);
    shown_ = record_;
    TProgram::deskTop->insert(window_);
}

VerifyPassWindow::~VerifyPassWindow() {
    // Takes the window off the desktop and frees the views inserted in it, so they need no destroy
    // of their own.
    TObject::destroy(window_);
}

void VerifyPassWindow::show(bool lbaAnyTime) {
    // The record's two fields, each set (and so drawn) only when its text changed: a fast pass
    // refreshes many thousand times a second, and the count seldom changes.
    if (std::memcmp(shown_.lbaText, record_.lbaText, sizeof record_.lbaText) != 0 &&
        (lbaAnyTime || lbaGate_.due(biosTicks()))) {
        lbaLine_->setData(record_.lbaText);
        std::memcpy(shown_.lbaText, record_.lbaText, sizeof record_.lbaText);
    }
    if (std::memcmp(shown_.countText, record_.countText, sizeof record_.countText) != 0) {
        countLine_->setData(record_.countText);
        std::memcpy(shown_.countText, record_.countText, sizeof record_.countText);
    }
}

void VerifyPassWindow::showLba(uint64_t lba) {
    // As "%llu" would put it, digits and the terminating zero, without the formatter's cost.
    char* const last = record_.lbaText + sizeof record_.lbaText - 1;
    const std::to_chars_result digits = std::to_chars(record_.lbaText, last, lba);
    if (digits.ec == std::errc{}) {
        *digits.ptr = '\0';
    } else {
        std::snprintf(record_.lbaText, sizeof record_.lbaText, "%" PRIu64, lba);
    }
    if (pass_ == 2) {
        for (int i = 0; i < kBlankedLbaBytes; ++i) {
            if (record_.lbaText[i] == '\0') record_.lbaText[i] = ' ';
        }
        record_.lbaText[sizeof record_.lbaText - 1] = '\0';
        // The count changes only with a defect: it is formatted again only then.
        if (count_ != countWritten_) {
            std::snprintf(record_.countText, sizeof record_.countText, "%d", count_);
            countWritten_ = count_;
        }
    }
}

void VerifyPassWindow::progress(uint64_t done, uint64_t total) {
    // Pass 1: sectors of the range; pass 2: blocks of the pass-1 list already looked at.
    if (bar_ && (done != barDone_ || total != barTotal_)) {
        bar_->showShare(done, total);
        barDone_ = done;
        barTotal_ = total;
    }
    // Pass 2 moves on a sector per command: its LBA is drawn once a tick, and whenever the
    // pass stops, finds a defect or ends.
    show(pass_ != 2);
}

void VerifyPassWindow::defectsChanged(int count) {
    count_ = count;
    viewer_->setRange(count);
    viewer_->focusItem(count - 1);
    viewer_->drawView();
    // Both passes: pass 2 also writes the count before each sector, which leaves out a defect
    // in the last sector it verifies.
    std::snprintf(record_.countText, sizeof record_.countText, "%d", count);
    countWritten_ = count;
    show();
    window_->drawView();
}

void VerifyPassWindow::sectorsDone(uint64_t done, uint64_t total) {
    time_->showWork(done, total);
}

bool VerifyPassWindow::stopRequested() {
    if (!esc_.pressed()) return false;
    show();
    return true;
}

void VerifyPassWindow::passEnded() {
    show();
    ScanOnScreen::passEnded();
}

std::string stoppedAtText(uint64_t lba) {
    char text[48];
    std::snprintf(text, sizeof text, "%s %" PRIu64, cp866("прервано на LBA"), lba);
    return text;
}

ushort VerifyPassWindow::runResult(std::optional<uint64_t> stoppedAt) {
    TObject::destroy(bar_);
    bar_ = nullptr;
    TObject::destroy(escHint_);
    escHint_ = nullptr;
    if (stoppedAt) {
        window_->insert(new TStaticText(TRect(2, 4, 54, 5), stoppedAtText(*stoppedAt).c_str()));
    }
    window_->insert(new TButton(TRect(19, 20, 29, 22), cp866("Выход"), cmCancel, bfNormal));
    window_->insert(new TButton(TRect(31, 20, 44, 22), cp866("Сохранить"), cmYes, bfNormal));
    window_->insert(new TButton(TRect(5, 20, 17, 22),
                                pass_ == 1 ? cp866("Проход 2") : cp866("Скрыть"), cmOK, bfDefault));
    return TProgram::deskTop->execView(window_);
}
