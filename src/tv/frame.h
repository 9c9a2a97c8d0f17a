// The frame of a window: its border (double when the window is active), title, number, close
// and zoom icons, and the mouse handles that move and resize the window.
#pragma once

#include "tv/view.h"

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
