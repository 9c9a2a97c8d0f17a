// The notice on the desktop while a security erase runs: its fixed lines, and a line of the time
// gone and, when the drive says how long the erase takes (IDENTIFY word 89), the time left.
// The security dialog's erase and the drive erase both show one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "drivecfg/security_commands.h"
#include "services/job_time.h"
#include "tv/tvtypes.h"
#include "tv/view.h"

class TDialog;
class TParamText;

class EraseNotice : public SecurityEraseWatch {
  public:
    struct Line {
        TRect bounds;
        const char* text;  // CP866
    };
    // `timeRow`: the row of the time line, from column 3 to the frame.
    EraseNotice(const TRect& bounds, const char* title, std::initializer_list<Line> lines,
                short timeRow, uint64_t expectedMs);
    ~EraseNotice() override;
    EraseNotice(const EraseNotice&) = delete;
    EraseNotice& operator=(const EraseNotice&) = delete;

    void eraseStarted() override;
    void eraseTick() override;
    void eraseEnded() override;

  private:
    void showTime();

    TRect bounds_;
    const char* title_;
    std::vector<Line> lines_;
    short timeRow_;
    uint64_t expectedMs_;
    JobTime time_;
    uint64_t shownSecond_ = UINT64_MAX;
    TDialog* window_ = nullptr;
    TParamText* timeLine_ = nullptr;
};
