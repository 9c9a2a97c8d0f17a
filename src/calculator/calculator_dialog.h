// The calculator: an integer expression evaluated while it is typed and shown at once as
// hexadecimal, signed and unsigned 32-bit values. Its text and result live for the whole run;
// each opening starts with an empty line and 0, and "Вычислить" brings back the last result.
#pragma once

#include <cstdint>

#include "tv/dialog.h"
#include "tv/inputline.h"
#include "tv/view.h"

#pragma pack(push, 1)
struct CalculatorRecord {
    static constexpr int kTextSize = 100;  // up to 99 characters
    char text[kTextSize];
    uint32_t calcResult;  // also the display's data
};
#pragma pack(pop)
static_assert(sizeof(CalculatorRecord) == 104);

extern CalculatorRecord calculatorRecord;

class TCalcDialog : public TDialog {
  public:
    using TDialog::TDialog;
    ~TCalcDialog() override;
    void handleEvent(TEvent& event) override;
    TPalette& getPalette() const override;
};

// Every change of its text reaches the dialog as cmValueChanged.
class TCalcInputLine : public TInputLine {
  public:
    using TInputLine::TInputLine;
    ~TCalcInputLine() override;
    void handleEvent(TEvent& event) override;
};

class TCalcDisplay : public TView {
  public:
    explicit TCalcDisplay(const TRect& bounds);
    ~TCalcDisplay() override;
    void draw() override;
    ushort dataSize() override { return sizeof value; }
    void getData(void* rec) override;
    void setData(void* rec) override;

    uint32_t value = 0;
};

// cmCalculator.
void runCalculator();
