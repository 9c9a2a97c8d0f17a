// Fields for typing hexadecimal values digit by digit, in overwrite mode: one register value
// (16 bits, or the low 8), and a row of 16 bytes. Every typed digit turns its key event into
// cmValueChanged for the dialog, as the notifying clusters do.
#pragma once

#include <cstdint>

#include "tv/view.h"

class THexWordField : public TView {
  public:
    enum Kind : uint8_t {
        kFollowsLba48 = 0,  // wide or narrow as the dialog's 48-bit setting says
        kAlwaysWide = 1,
        kAlwaysNarrow = 2,
    };

    // Bounds one line high and four columns wide.
    THexWordField(const TRect& bounds, Kind kind);

    void draw() override;
    void handleEvent(TEvent& event) override;
    ushort dataSize() override { return sizeof value; }
    void getData(void* rec) override;
    void setData(void* rec) override;

    // Only fields of kind kFollowsLba48 change width.
    void setWide(bool flag);
    bool isWide() const { return wide; }
    uint16_t getValue() const { return value; }

  private:
    int firstColumn() const { return wide ? 0 : 2; }
    void typeDigit(int digit);

    uint16_t value = 0;
    bool wide;
    Kind kind;
};

class THexByteRow : public TView {
  public:
    static constexpr int kBytes = 16;
    static constexpr int kColumns = 3 * kBytes;  // "xx " per byte

    // Bounds one line high and 48 columns wide.
    explicit THexByteRow(const TRect& bounds);

    void draw() override;
    void handleEvent(TEvent& event) override;
    ushort dataSize() override { return kBytes; }
    void getData(void* rec) override;
    void setData(void* rec) override;

    const uint8_t* getBytes() const { return bytes; }

  private:
    void typeDigit(int digit);

    uint8_t bytes[kBytes] = {};
};

// The value of a hex digit typed in either case, or -1.
int hexDigitValue(char c);
