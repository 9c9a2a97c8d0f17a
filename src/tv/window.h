// A window: a framed group with a title and a number, which the user moves, resizes, zooms and
// closes (by mouse on the frame, or Ctrl-F5 and the arrow keys, F5, Alt-F3).
#pragma once

#include "tv/frame.h"
#include "tv/view.h"

class TScrollBar;

// Window palettes (TWindow::palette).
inline constexpr short wpBlueWindow = 0, wpCyanWindow = 1, wpGrayWindow = 2;
// The smallest window.
inline constexpr TPoint minWinSize = {16, 6};

class TWindowInit {
  public:
    TWindowInit();
    explicit TWindowInit(TFrame* (*cFrame)(TRect));

  protected:
    TFrame* (*createFrame)(TRect);
};

class TWindow : public TGroup, public virtual TWindowInit, public TFramedWindow {
  public:
    TWindow(const TRect& bounds, const char* aTitle, short aNumber);
    ~TWindow() override;
    void shutDown() override;

    virtual void close();
    TPalette& getPalette() const override;
    // The title, or 0.
    virtual const char* getTitle(short maxSize);
    void handleEvent(TEvent& event) override;
    static TFrame* initFrame(TRect r);
    void setState(ushort aState, Boolean enable) override;
    void sizeLimits(TPoint& min, TPoint& max) override;
    // A scroll bar along the right or bottom frame (sbVertical/sbHorizontal and
    // sbHandleKeyboard); defined with TScrollBar.
    TScrollBar* standardScrollBar(ushort aOptions);
    virtual void zoom();

    uchar frameFlags() const override { return flags; }
    const char* frameTitle(short maxSize) override { return getTitle(maxSize); }
    short frameNumber() const override { return number; }

    const char* streamableName() const override { return name; }
    static TStreamable* build();
    static const char* const name;

    uchar flags;
    TRect zoomRect;
    short number;
    short palette;
    TFrame* frame;
    const char* title;

  protected:
    explicit TWindow(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;
};
