// What a long drive job (a scan pass, a self-test, an erase) needs from whoever watches it: a
// place to show how far it got, a way to learn that the user wants it stopped, and a way to
// report. Its window implements it on screen; a test implements it with counters and scripted
// answers, so the job's own code runs against the virtual PC without a screen.
#pragma once

#include <cstdint>

#include "services/report.h"

class TaskMonitor {
  public:
    virtual ~TaskMonitor() = default;

    // `done` of `total` units (sectors, blocks, seconds: the job says which). Called often;
    // an implementation redraws only when what it shows changes.
    virtual void progress(uint64_t done, uint64_t total) {
        (void)done;
        (void)total;
    }
    // Polled between drive operations: true ends the job as an abort by the user (result -1).
    virtual bool stopRequested() { return false; }
    // An outcome for the user; by default the program's installed report form.
    virtual void tell(ReportKind kind, const char* text) { report(kind, text); }
};
