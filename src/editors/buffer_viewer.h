// The buffer viewer: a hex and character dump of an exchange buffer, read straight from its
// XMS block, whose line width, line shift and address form the user changes with keys, and
// from which the editor, the go-to dialog, the dump file and the external handler start.
#pragma once

#include <cstdint>

#include "editors/dump_view_state.h"
#include "tv/scroller.h"
#include "tv/tv.h"

class XmsBlock;

class TBufferViewer : public TScroller {
  public:
    TBufferViewer(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
                  XmsBlock* block, uint32_t length);

    void draw() override;
    void handleEvent(TEvent& event) override;
    TPalette& getPalette() const override;

    // The first line on screen starts here.
    uint32_t firstShownOffset() const;
    // Recomputes the vertical limit after the line width changed.
    void updateLineLimit();
    // Scrolls to `line` and `column` and draws.
    void scrollToLine(int line, int column);

    XmsBlock* block;
    DumpViewSettings settings;
    bool edited = false;  // a run of the buffer editor ended with cmOK

  private:
    void openEditor();
    bool handleKey(const TEvent& event);
};
