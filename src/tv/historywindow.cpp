/*
 * Shows one history list in a framed window and reports which entry was chosen. The window's
 * constructor calls a factory function to make the viewer, which reads its strings from the shared
 * store by index whenever text is needed. The viewer ends the modal run on a choice or a cancel;
 * the window must still exist afterwards, because getSelection asks the viewer for its focused
 * entry.
 */
#include "tv/historywindow.h"

#include <algorithm>
#include <cstring>

#include "tv/historylist.h"
#include "tv/palettes.h"
#include "tv/scrollbar.h"

THistoryViewer::THistoryViewer(const TRect& bounds, TScrollBar* aHScrollBar,
                               TScrollBar* aVScrollBar, ushort aHistoryId)
    : TListViewer(bounds, 1, aHScrollBar, aVScrollBar), historyId(aHistoryId) {
    // The range must be set before an item is focused, as the focus below is derived from it.
    setRange(historyCount(static_cast<uchar>(historyId)));
    // The newest entry is the line's own text, recorded as the list opened.
    if (range > 0) focusItem(range - 1);
    if (hScrollBar != nullptr) hScrollBar->setRange(0, historyWidth() - size.x + 3);
}

TPalette& THistoryViewer::getPalette() const {
    static TPalette palette(cpHistoryViewer, sizeof(cpHistoryViewer) - 1);
    return palette;
}

// Needs room for maxLen + 1 bytes: strncpy pads a short text with NULs and leaves a long one
// unterminated, so the terminator is written separately. An index without an entry gives an empty
// string.
void THistoryViewer::getText(char* dest, int item, int maxLen) {
    const char* text = historyStr(static_cast<uchar>(historyId), item);
    if (text == nullptr || maxLen <= 0) {
        *dest = '\0';
        return;
    }
    std::strncpy(dest, text, maxLen);
    dest[maxLen] = '\0';
}

// Enter, double click and Esc are taken before the base class sees them; other events, single
// clicks included, go on to the ordinary list handling.
void THistoryViewer::handleEvent(TEvent& event) {
    if ((event.what == evMouseDown && event.mouse.doubleClick) ||
        (event.what == evKeyDown && event.keyDown.keyCode == kbEnter)) {
        endModal(cmOK);
        clearEvent(event);
    } else if ((event.what == evKeyDown && event.keyDown.keyCode == kbEsc) ||
               (event.what == evCommand && event.message.command == cmCancel)) {
        endModal(cmCancel);
        clearEvent(event);
    } else {
        TListViewer::handleEvent(event);
    }
}

// Measures in bytes and gives 0 for an empty list. The constructor turns it into the horizontal
// range: a longest string of 30 in a view 20 wide gives 0 to 13.
int THistoryViewer::historyWidth() {
    int width = 0;
    int n = historyCount(static_cast<uchar>(historyId));
    for (int i = 0; i < n; ++i)
        width = std::max(
            width, static_cast<int>(std::strlen(historyStr(static_cast<uchar>(historyId), i))));
    return width;
}

// THistInit is a virtual base, so it is initialised here and its factory pointer is ready before
// the body uses it.
THistoryWindow::THistoryWindow(const TRect& bounds, ushort historyId)
    : TWindowInit(&THistoryWindow::initFrame),
      THistInit(&THistoryWindow::initViewer),
      TWindow(bounds, nullptr, wnNoNumber) {
    // Assignment replaces the flags set by TWindow, leaving the close flag alone.
    flags = wfClose;
    if (createListViewer != nullptr) {
        viewer = createListViewer(getExtent(), this, historyId);
        if (viewer != nullptr) insert(viewer);
    }
}

TPalette& THistoryWindow::getPalette() const {
    static TPalette palette(cpHistoryWindow, sizeof(cpHistoryWindow) - 1);
    return palette;
}

// Call this before the window is destroyed. Without a viewer the result is an empty string.
void THistoryWindow::getSelection(char* dest, int maxLen) {
    if (viewer == nullptr) {
        *dest = '\0';
        return;
    }
    viewer->getText(dest, viewer->focused, maxLen);
}

TListViewer* THistoryWindow::initViewer(TRect r, TWindow* win, ushort historyId) {
    // Shrinking by one on each side leaves the frame visible: a window of 22 by 8 gets a viewer of
    // 20 by 6.
    r.grow(-1, -1);
    return new THistoryViewer(r, win->standardScrollBar(sbHorizontal | sbHandleKeyboard),
                              win->standardScrollBar(sbVertical | sbHandleKeyboard), historyId);
}
