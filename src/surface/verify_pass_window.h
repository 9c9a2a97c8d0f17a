// The window a verify pass runs in: the current LBA, a bar, the defect count and the list of
// what was found. It shows while the pass runs (inserted, not executed) and then turns into the
// pass's result dialog.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "ata/key_poll_gate.h"
#include "surface/scan_on_screen.h"
#include "surface/surface_wait.h"
#include "surface/verify_scan.h"
#include "tv/tvtypes.h"

class TDialog;
class TInputLine;
class TProgressBar;
class TStaticText;
class TDefectListViewer;
class TJobTimeView;

class VerifyPassWindow : public ScanOnScreen<VerifyObserver> {
  public:
    // `pass` 1 or 2; `blocks` the pass-1 count that pass 2 works through.
    VerifyPassWindow(int pass, DefectList* list);
    ~VerifyPassWindow() override;

    void showLba(uint64_t lba) override;
    void defectsChanged(int count) override;
    void progress(uint64_t done, uint64_t total) override;
    void sectorsDone(uint64_t done, uint64_t total) override;
    bool stopRequested() override;
    void passEnded() override;

    // Removes the bar and the Esc hint, adds "Выход", "Сохранить" and "Проход 2" (pass 1) or
    // "Скрыть" (pass 2), and runs the window modally: cmCancel, cmYes (save) or cmOK. A pass
    // that was stopped says where, on the bar's row, so that its list is not taken for the
    // whole range's.
    ushort runResult(std::optional<uint64_t> stoppedAt = std::nullopt);

    TDialog* window() const { return window_; }

    // The window's data record: the texts hold a 48-bit LBA and a count of 30000.
    struct Record {
        char lbaText[16];
        char countText[6];
    };
    static constexpr int kBarCells = 52;

  private:
    // Draws the fields whose text changed. `lbaAnyTime` false: a changed LBA waits for the next
    // BIOS tick (or KeyPollGate::kPasses calls on a still clock), for a pass whose LBA changes
    // with every command, far more often than anyone can read it.
    void show(bool lbaAnyTime = true);

    int pass_;
    int count_ = 0;
    int countWritten_ = INT_MIN;  // the count record_.countText holds, written by showLba
    Record record_{};
    Record shown_{};  // what the fields show
    TDialog* window_ = nullptr;
    TInputLine* lbaLine_ = nullptr;
    TInputLine* countLine_ = nullptr;
    TProgressBar* bar_ = nullptr;
    // The share the bar was last given: pass 2 gives the same one for every sector of a block.
    uint64_t barDone_ = UINT64_MAX, barTotal_ = 0;
    TStaticText* escHint_ = nullptr;
    TDefectListViewer* viewer_ = nullptr;
    TJobTimeView* time_ = nullptr;
    ScanEsc esc_;
    KeyPollGate lbaGate_;
};

// "прервано на LBA N" (CP866): where a stopped pass had got to.
std::string stoppedAtText(uint64_t lba);
