#include "drivecfg/erase_window.h"

#include "services/dialog_run.h"
#include "tv/dialog.h"
#include "tv/screen.h"
#include "tv/statictext.h"

EraseNotice::EraseNotice(const TRect& bounds, const char* title, std::initializer_list<Line> lines,
                         short timeRow, uint64_t expectedMs)
    : bounds_(bounds), title_(title), lines_(lines), timeRow_(timeRow), expectedMs_(expectedMs) {}

EraseNotice::~EraseNotice() {
    eraseEnded();
}

void EraseNotice::eraseStarted() {
    window_ = new TDialog(bounds_, title_);
    for (const Line& line : lines_) window_->insert(new TStaticText(line.bounds, line.text));
    const short right = static_cast<short>(bounds_.b.x - bounds_.a.x - 1);
    timeLine_ = new TParamText(TRect(3, timeRow_, right, timeRow_ + 1));
    window_->insert(timeLine_);
    time_.restart();
    shownSecond_ = UINT64_MAX;
    showTime();
    showNotice(window_);
}

void EraseNotice::eraseTick() {
    if (!window_) return;
    // The line changes once a second: redrawn only then.
    if (time_.elapsedMs() / 1000 == shownSecond_) return;
    showTime();
    TScreen::flush();
}

void EraseNotice::eraseEnded() {
    if (!window_) return;
    TObject::destroy(window_);
    window_ = nullptr;
    timeLine_ = nullptr;
}

void EraseNotice::showTime() {
    const uint64_t elapsed = time_.elapsedMs();
    shownSecond_ = elapsed / 1000;
    // The drive's own estimate is the whole: done is the time gone, so what is left is the
    // estimate less the time gone (0 once the estimate has passed).
    const std::string text = jobTimeText(elapsed, expectedMs_ == 0 ? 0 : elapsed, expectedMs_);
    timeLine_->setText("%s", text.c_str());
}
