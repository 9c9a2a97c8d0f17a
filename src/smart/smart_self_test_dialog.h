// cmSmartDiagnostics: the choice of the short or the extended captive self-test, a notice while
// it runs (Esc leaves it), and the result.
#pragma once

#include <cstdint>
#include <string>

#include "services/task_monitor.h"

class TDialog;
class TParamText;

void smartSelfTest();

// The notice on the desktop while a captive self-test keeps the drive busy: "Выполняется
// диагностика..." and, on the row below, the time the test has taken and the time left of what
// the drive expects (progress in milliseconds: elapsed of expected, 0 when not known).
class SelfTestNotice : public TaskMonitor {
  public:
    SelfTestNotice();
    ~SelfTestNotice() override;
    SelfTestNotice(const SelfTestNotice&) = delete;
    SelfTestNotice& operator=(const SelfTestNotice&) = delete;

    void progress(uint64_t elapsedMs, uint64_t expectedMs) override;

    TDialog* dialog() const { return dialog_; }

  private:
    TDialog* dialog_ = nullptr;
    TParamText* time_ = nullptr;
    std::string shown_;
};
