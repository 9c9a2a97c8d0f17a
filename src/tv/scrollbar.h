// TScrollBar: a vertical (one column wide) or horizontal (one row high) bar with two arrows, a
// page area and a thumb that shows `value` between minVal and maxVal. The mouse on an arrow
// steps by arStep, on the page area by pgStep (repeating while held), and drags the thumb; the
// keyboard works when the bar gets keys (focused, or ofPostProcess as a window's standard bar).
// Every change of value is broadcast to the owner as cmScrollBarChanged, every click and key as
// cmScrollBarClicked, both with the bar as infoPtr.
#pragma once

#include "tv/view.h"

// Parts of a scroll bar, as getPartCode and scrollStep know them.
constexpr int sbLeftArrow = 0;
constexpr int sbRightArrow = 1;
constexpr int sbPageLeft = 2;
constexpr int sbPageRight = 3;
constexpr int sbUpArrow = 4;
constexpr int sbDownArrow = 5;
constexpr int sbPageUp = 6;
constexpr int sbPageDown = 7;
constexpr int sbIndicator = 8;

// Options of TWindow::standardScrollBar.
constexpr ushort sbHorizontal = 0x0000;
constexpr ushort sbVertical = 0x0001;
constexpr ushort sbHandleKeyboard = 0x0002;

// Up or left arrow, down or right arrow, page area, thumb, and the page area of a bar with no
// range.
using TScrollChars = char[5];

class TScrollBar : public TView {
  public:
    explicit TScrollBar(const TRect& bounds);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;

    // Called after value changed; broadcasts cmScrollBarChanged.
    virtual void scrollDraw();
    // The change of value for a click on the part.
    virtual int scrollStep(int part);

    void setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
    void setRange(int aMin, int aMax);
    void setStep(int aPgStep, int aArStep);
    void setValue(int aValue);

    void drawPos(int pos);
    // The thumb's cell along the bar (1 .. length-2).
    int getPos();
    // The bar's length in cells, at least 3.
    int getSize();

    int value = 0;
    TScrollChars chars;
    int minVal = 0;
    int maxVal = 0;
    int pgStep = 1;
    int arStep = 1;

    static const char* const name;
    static TStreamable* build();

  protected:
    explicit TScrollBar(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;
    const char* streamableName() const override { return name; }

  private:
    int getPartCode(TPoint mouse, int thumb, int last) const;
};
