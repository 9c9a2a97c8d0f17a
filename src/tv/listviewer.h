// TListViewer: the base of lists that show `range` items in one or more columns, with an item
// that has the focus and optional scroll bars (the vertical bar's value is the focused item, the
// horizontal bar's value shifts the text sideways). A subclass gives the items' texts through
// getText. Keys: arrows, PgUp/PgDn, Home/End (first/last visible item), Ctrl-PgUp/Ctrl-PgDn (first
// and last item), Space selects; the mouse focuses the item under it, a double click selects it.
// Selecting an item broadcasts cmListItemSelected to the owner, with the list as infoPtr.
#pragma once

#include "tv/view.h"

class TScrollBar;

class TListViewer : public TView {
  public:
    TListViewer(const TRect& bounds, ushort aNumCols, TScrollBar* aHScrollBar,
                TScrollBar* aVScrollBar);

    void changeBounds(const TRect& bounds) override;
    void draw() override;
    // Moves the focus to the item and scrolls it into view.
    virtual void focusItem(int item);
    TPalette& getPalette() const override;
    // The text of the item, at most maxLen characters (dest holds maxLen + 1).
    virtual void getText(char* dest, int item, int maxLen);
    virtual Boolean isSelected(int item);
    void handleEvent(TEvent& event) override;
    virtual void selectItem(int item);
    void setRange(int aRange);
    void setState(ushort aState, Boolean enable) override;
    // focusItem with the item kept inside the range.
    virtual void focusItemNum(int item);
    void shutDown() override;

    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;
    int numCols;
    int topItem = 0;
    int focused = 0;
    int range = 0;

    static const char* const name;
    static TStreamable* build();

  protected:
    explicit TListViewer(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;
    const char* streamableName() const override { return name; }

  private:
    int itemAt(TPoint local, int colWidth) const;
    // The rows of a column (a view of no height still counts one, so nothing divides by 0).
    int rows() const { return size.y > 0 ? size.y : 1; }
};
