// TCluster: the common part of check boxes and radio buttons: a column-wise grid of items, each
// an icon and a text with a ~hot~ letter, whose state is one 16-bit word `value` (the data
// record). Keys: the arrows move between items (up and down wrap, left and right change column),
// Space presses the item at the cursor, the hot letter presses its item (with Alt always, alone
// while the cluster is focused or in the post-process phase); a click presses the item under the
// mouse. Subclasses say what an item shows (mark, multiMark) and what pressing and moving do
// (press, movedTo), so a subclass can also tell others of a change.
#pragma once

#include "tv/collection.h"
#include "tv/view.h"

class TSItem;

class TCluster : public TView {
  public:
    // Takes the texts of the chain and deletes it.
    TCluster(const TRect& bounds, TSItem* aStrings);
    ~TCluster() override;

    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;
    ushort getHelpCtx() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, Boolean enable) override;

    // Draws every item as `icon` (a 5-cell string such as " [ ] ") with the marker of the item's
    // state in the middle cell: marker[multiMark(item)].
    void drawBox(const char* icon, char marker);
    void drawMultiBox(const char* icon, const char* marker);

    virtual Boolean mark(int item);
    virtual uchar multiMark(int item);
    virtual void press(int item);
    virtual void movedTo(int item);
    // Enables or disables the items whose bits are set in aMask (items 0..31).
    virtual void setButtonState(ulong aMask, Boolean enable);
    Boolean buttonState(int item);

    ushort value = 0;
    ulong enableMask = 0xFFFFFFFFul;
    int sel = 0;
    TStringCollection* strings;

    static const char* const name;
    static TStreamable* build();

  protected:
    explicit TCluster(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;
    const char* streamableName() const override { return name; }

    int column(int item);
    int row(int item);
    // The item at a point inside the view, or -1.
    int findSel(TPoint p);
    void moveSel(int tried, int item);
    // The rows the items fill (a view of no height still counts one, so nothing divides by 0).
    int rows() const { return size.y > 0 ? size.y : 1; }
    // The item an arrow key moves to from item s.
    int arrowTarget(int s, ushort key);
};
