// TScroller: a view onto a larger virtual area of limit.x by limit.y cells; delta is the corner
// of the area shown at the view's top left. Its scroll bars move delta (each change broadcast by
// a bar arrives here as cmScrollBarChanged); the bars are shown only while the scroller is active
// and selected. A subclass draws the part of the area that delta says.
#pragma once

#include "tv/view.h"

class TScrollBar;

class TScroller : public TView {
  public:
    TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);

    void changeBounds(const TRect& bounds) override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    // Takes delta from the bars and redraws when it moved.
    virtual void scrollDraw();
    void scrollTo(int x, int y);
    void setLimit(int x, int y);
    void setState(ushort aState, Boolean enable) override;
    void shutDown() override;

    TPoint delta{0, 0};
    TPoint limit{0, 0};
    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;

    static const char* const name;
    static TStreamable* build();

  protected:
    explicit TScroller(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;
    const char* streamableName() const override { return name; }

    // While drawLock is not 0 a change of delta only sets drawFlag; checkDraw redraws then.
    void checkDraw();
    uchar drawLock = 0;
    Boolean drawFlag = False;

  private:
    void showSBar(TScrollBar* bar);
};
