// A one-line bar that shows how far a long operation has got: a row of fill characters whose
// left part is drawn in inverse colours, with the percentage in the middle.
#pragma once

#include <cstdint>
#include <string>

#include "tv/view.h"

class TProgressBar : public TView {
  public:
    // `total` stands for 100 %; `backChar` fills the row (the callers use 0xB2, a shade block).
    TProgressBar(const TRect& bounds, uint32_t total, char backChar);
    ~TProgressBar() override;

    void draw() override;
    TPalette& getPalette() const override;

    // Stores the progress, recomputes the percentage and redraws.
    virtual void update(uint32_t progress);
    // The same for direct (non-virtual) calls.
    void updateDirect(uint32_t progress);
    // `done` of `workTotal` units of the caller's own work (sectors, blocks: 64 bits), as that
    // share of the bar: the percentage is the share itself, truncated, not a count of cells, and
    // all of the work done (done >= workTotal, also when there was nothing to do) is 100 %.
    // Redrawn only when the percentage changes.
    void showShare(uint64_t done, uint64_t workTotal);

    // A new total: the bar starts again at 0 %, redrawn only when the old total was not 0.
    void setTotal(uint32_t newTotal);
    uint32_t getTotal() const { return total; }
    uint32_t getProgress() const { return progress; }
    uint16_t getPercent() const { return percent; }
    uint16_t getCurWidth() const { return curWidth; }

    static TStreamable* build();
    static const char* const name;
    const char* streamableName() const override { return name; }

  protected:
    explicit TProgressBar(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;

  private:
    void recompute();
    void setPercent(uint16_t newPercent);
    int width() const { return size.x; }

    char backChar = '\xB2';
    uint32_t total = 0;
    uint32_t progress = 0;
    std::string bar;        // width copies of backChar
    uint16_t reserved = 0;  // carried in the stream image only
    uint16_t percent = 0;
    uint16_t curWidth = 0;   // cells from the left drawn inverted
    uint16_t numOffset = 0;  // column of the percentage: width / 2 - 3
    double charValue = 0;    // percent per cell: 100 / width
};
