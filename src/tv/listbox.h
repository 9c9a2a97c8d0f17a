// TListBox: a list viewer over a collection of strings (one column or more, a vertical scroll
// bar). Its data record is a TListBoxRec: the collection and the index of the focused item. The
// list box does not own its collection while it holds it; newList destroys the one it replaces.
#pragma once

#include "tv/listviewer.h"

class TCollection;

#pragma pack(push, 1)
struct TListBoxRec {
    TCollection* items;
    ushort selection;
};
#pragma pack(pop)

class TListBox : public TListViewer {
  public:
    TListBox(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar);

    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;
    void getText(char* dest, int item, int maxLen) override;
    // Shows another collection (0 for none) and focuses its first item.
    virtual void newList(TCollection* aList);
    TCollection* list() { return items; }

    static const char* const name;
    static TStreamable* build();
    const char* streamableName() const override { return name; }

  protected:
    explicit TListBox(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;

    TCollection* items = nullptr;
};
