#include "surface/verify_time_view.h"

#include "ata/ata_transfer.h"

TJobTimeView::TJobTimeView(const TRect& bounds, bool withSpeed)
    : TParamText(bounds), withSpeed_(withSpeed) {}

void TJobTimeView::showWork(uint64_t done, uint64_t total) {
    const bool end = done >= total;
    // Within the second shown the line stays as it is: the counter tells so without a clock read.
    if (!(end && !finished_) && shownSecond_ != UINT64_MAX &&
        clock_.surelyBelow((shownSecond_ + 1) * 1000))
        return;
    const uint64_t elapsed = clock_.elapsedMs();
    const uint64_t second = elapsed / 1000;
    if (second == shownSecond_ && !(end && !finished_)) return;
    shownSecond_ = second;
    finished_ = end;
    const uint64_t bytes = withSpeed_ ? done * kSectorBytes : kNoSpeed;
    setText("%s", jobTimeText(elapsed, done, total, bytes).c_str());
}
