// The parameter dialog of the scans that run over a range of LBAs (verify, write, speed
// graph): toggling its "Режим LBA48" check box puts the capacity that the chosen command width
// reaches into the end field of the dialog's record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tv/dialog.h"

class TLbaRangeDialog : public TDialog {
  public:
    // Where the dialog's record keeps the end text and the lba48 word; `record` is what
    // setData / getData exchange.
    struct RecordFields {
        void* record;
        char* endText;
        size_t endTextSize;
        uint16_t* lba48;
    };

    TLbaRangeDialog(const TRect& bounds, const char* title, RecordFields fields);
    ~TLbaRangeDialog() override;

    void handleEvent(TEvent& event) override;

  private:
    RecordFields fields_;
};

// The capacity for the end field: the 48-bit count when `lba48` (cleared, after the error box
// "Винт не поддерживает LBA48", when the drive reports none), else words 60-61.
uint64_t lbaRangeCapacity(uint16_t& lba48);
