// The frame of a window: its border (double when the window is active), title, number, close
// and zoom icons, and the mouse handles that move and resize the window.
#pragma once

#include "tv/view.h"

// Window flags (TWindow::flags): what the frame offers the mouse and draws icons for.
inline constexpr uchar wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08;
// A window without a number; the frame shows numbers 1 to 9.
inline constexpr short wnNoNumber = 0;

// What a frame shows of the window it borders and acts on for it (TWindow is one). A frame in
// any other group draws its border alone and leaves the mouse to the group.
class TFramedWindow {
  public:
    // wf* flags.
    virtual uchar frameFlags() const = 0;
    // The title cut to maxSize columns, or 0.
    virtual const char* frameTitle(short maxSize) = 0;
    virtual short frameNumber() const = 0;

  protected:
    ~TFramedWindow() = default;
};

class TFrame : public TView {
  public:
    explicit TFrame(const TRect& bounds);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, Boolean enable) override;

    const char* streamableName() const override { return name; }
    static TStreamable* build();
    static const char* const name;

    // Icons as drawn (between tildes: the icon colour).
    static const char* closeIcon;
    static const char* zoomIcon;
    static const char* unZoomIcon;
    static const char* dragIcon;

  protected:
    explicit TFrame(StreamableInit);

  private:
    void dragWindow(TEvent& event, uchar mode);
    // The line directions of row y: the frame's border and a box around every visible sibling
    // with ofFramed.
    void frameMask(int y, int width, uchar* mask) const;
    static char frameChar(uchar mask, bool doubleLines);
};
