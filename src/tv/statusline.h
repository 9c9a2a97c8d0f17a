// The status line: key texts that give commands when clicked or when their key is pressed. An
// item without text shows nothing and only binds its key. The definition whose help-context
// range holds the current help context is the one shown.
#pragma once

#include "tv/view.h"

class TStatusItem {
  public:
    TStatusItem(const char* aText, ushort key, ushort cmd, TStatusItem* aNext = nullptr);
    ~TStatusItem();
    TStatusItem(const TStatusItem&) = delete;
    TStatusItem& operator=(const TStatusItem&) = delete;

    TStatusItem* next;
    char* text;  // 0: an invisible item
    ushort keyCode;
    ushort command;
};

class TStatusDef {
  public:
    TStatusDef(ushort aMin, ushort aMax, TStatusItem* someItems = nullptr,
               TStatusDef* aNext = nullptr);
    TStatusDef(const TStatusDef&) = delete;
    TStatusDef& operator=(const TStatusDef&) = delete;

    TStatusDef* next;
    ushort min, max;
    TStatusItem* items;
};

// Items go into the last definition of the chain; definitions are chained.
TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2);
TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2);

class TStatusLine : public TView {
  public:
    TStatusLine(const TRect& bounds, TStatusDef& aDefs);
    ~TStatusLine() override;

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    // The hint shown after the items for a help context ("" for none).
    virtual const char* hint(ushort aHelpCtx);
    // Follows the help context of the view on top.
    void update();

    TStatusItem* items;
    TStatusDef* defs;

  private:
    void drawSelect(TStatusItem* selected);
    void findItems();
    TStatusItem* itemMouseIsIn(TPoint mouse);
};
