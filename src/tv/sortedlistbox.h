// TSortedListBox: a list box over a sorted collection that finds items as the user types: each
// typed character extends a search text, and the focus moves to the first item that begins with
// it (letters compare without regard to case); Backspace shortens the text, and any movement
// starts a new search. getKey turns the text into the collection's key.
#pragma once

#include <string>

#include "tv/listbox.h"

class TSortedCollection;

class TSortedListBox : public TListBox {
  public:
    TSortedListBox(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar);

    void handleEvent(TEvent& event) override;
    void newList(TCollection* aList) override;
    TSortedCollection* list();
    // The key for the collection's search from the typed text (the text itself by default).
    virtual void* getKey(const char* s);

    static const char* const name;
    static TStreamable* build();
    const char* streamableName() const override { return name; }

  protected:
    explicit TSortedListBox(StreamableInit);
    void* read(ipstream& is) override;

    // The shift state when the search began (the file list looks for directories with Shift).
    ushort shiftState = 0;

  private:
    void searchKey(TEvent& event);
    std::string searchText;
};
