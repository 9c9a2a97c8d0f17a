// A scan's window side of ScanObserver: the hold stops the register status line (statusFreeze,
// a count: a hold inside a hold lets the line refresh again), and the end of the run sounds the
// end-of-test tone. Both belong to the program's thread.
#pragma once

#include "ata/status_refresh.h"
#include "services/done_beep.h"

template <class Observer>
class ScanOnScreen : public Observer {
  public:
    void holdStatusLine(bool held) override {
        if (held) {
            ++statusFreeze;
        } else {
            --statusFreeze;
        }
    }
    void passEnded() override { doneBeep(); }
};
