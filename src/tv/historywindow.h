// The pop-up list of a THistory: THistoryViewer lists the strings of one history list (oldest
// first, the newest focused), THistoryWindow frames it with scroll bars. Enter or a double click
// ends the window's modal run with cmOK, Esc with cmCancel; getSelection gives the chosen text.
#pragma once

#include "tv/listviewer.h"
#include "tv/window.h"

class THistoryViewer : public TListViewer {
  public:
    THistoryViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                   ushort aHistoryId);

    TPalette& getPalette() const override;
    void getText(char* dest, int item, int maxLen) override;
    void handleEvent(TEvent& event) override;
    // The length of the longest string of the list.
    int historyWidth();

    ushort historyId;
};

class THistInit {
  public:
    explicit THistInit(TListViewer* (*cListViewer)(TRect, TWindow*, ushort))
        : createListViewer(cListViewer) {}

  protected:
    TListViewer* (*createListViewer)(TRect, TWindow*, ushort);
};

class THistoryWindow : public TWindow, public virtual THistInit {
  public:
    THistoryWindow(const TRect& bounds, ushort historyId);

    TPalette& getPalette() const override;
    // The text of the focused entry, at most maxLen characters (dest holds maxLen + 1).
    virtual void getSelection(char* dest, int maxLen);
    static TListViewer* initViewer(TRect r, TWindow* win, ushort historyId);

    TListViewer* viewer = nullptr;
};
