// The SMART attribute window: a scrollable list of prepared lines (the attribute table), which
// stays on the desktop beside other windows until the user closes it.
#pragma once

#include "smart/smart_attribute_table.h"
#include "tv/scroller.h"
#include "tv/window.h"

class TNSCollection;
class TScrollBar;

class TSmartView : public TScroller {
  public:
    // Builds its lines from the two sectors; it keeps only the lines.
    TSmartView(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
               const SmartAttributeSectors& sectors);
    ~TSmartView() override;

    void draw() override;
    // Empty: the lines' colour indexes select entries of the window's palette directly.
    TPalette& getPalette() const override;

    int lineCount() const;

  private:
    // Each item a new char[]: the colour index byte, then the text, then a NUL.
    TNSCollection* lines;
};

class TSmartWindow : public TWindow {
  public:
    TSmartWindow(const TRect& bounds, const char* aTitle, short aNumber,
                 const SmartAttributeSectors& sectors);
    ~TSmartWindow() override;

    TSmartView* view = nullptr;
};

// cmSmartAttributes: reads the data and threshold sectors and opens a further window with the
// table; no window when the data sector cannot be read.
void showSmartAttributes();
