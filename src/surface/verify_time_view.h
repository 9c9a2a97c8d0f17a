// The line of elapsed time, time left and speed in the windows of the verify passes and of
// defect hiding. The job's clock starts with the view; the line is drawn anew at most once a
// second of machine time (its figures change no faster) and always when the job reports its
// end, so a fast scan spends no time drawing it.
#pragma once

#include <cstdint>

#include "services/job_time.h"
#include "tv/statictext.h"

class TJobTimeView : public TParamText {
  public:
    // `withSpeed`: the job reads the medium, so its sectors make a speed in MB/s.
    TJobTimeView(const TRect& bounds, bool withSpeed);

    // `done` of `total` sectors.
    void showWork(uint64_t done, uint64_t total);

  private:
    JobTime clock_;
    bool withSpeed_;
    uint64_t shownSecond_ = UINT64_MAX;
    bool finished_ = false;
};
