// What a surface scan gives its watcher besides its progress and its stop: the register status
// line held while the scan owns the screen's bottom row, and the end of the run, where a window
// sounds the end-of-test tone. The scan calls these and nothing of the screen's itself, so the
// same run works on a handle of its own on a job's thread, whose observer shows nothing.
#pragma once

#include "services/task_monitor.h"

class ScanObserver : public TaskMonitor {
  public:
    // The scan holds the bottom row (true) or lets it go again (false); a window stops the
    // register status line meanwhile.
    virtual void holdStatusLine(bool held) { (void)held; }
    // The run has ended, run to its end or stopped: a window sounds the end-of-test tone.
    virtual void passEnded() {}
};
