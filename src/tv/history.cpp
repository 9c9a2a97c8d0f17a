/*
 * Shows an arrow beside an input line and opens a list of the texts entered there before. A click,
 * or Down while the line is focused, goes through handleEvent to openList, which records the
 * present text, runs the list window modally and copies a choice back into the line. Broadcasts
 * record the text as well.
 */
#include "tv/history.h"

#include <cstring>
#include <vector>

#include "tv/historylist.h"
#include "tv/historywindow.h"
#include "tv/inputline.h"
#include "tv/palettes.h"
#include "tv/view.h"

namespace {

// The sides in colour 2, the arrow between them in colour 1.
const char kIcon[] = "\xDE~\x19~\xDD";

}  // namespace

const char* const THistory::name = "THistory";

THistory::THistory(const TRect& bounds, TInputLine* aLink, ushort aHistoryId)
    : TView(bounds), link(aLink), historyId(aHistoryId) {
    // The line keeps the focus, so Down reaches this view only in the pass after the focused one.
    options |= ofPostProcess;
    eventMask |= evBroadcast;
}

THistory::THistory(StreamableInit) : TView(streamableInit), link(nullptr), historyId(0) {}

void THistory::draw() {
    TDrawBuffer b;
    b.moveCStr(0, kIcon, getColor(0x0102));
    writeLine(0, 0, size.x, size.y, b);
}

TPalette& THistory::getPalette() const {
    static TPalette palette(cpHistory, sizeof(cpHistory) - 1);
    return palette;
}

THistoryWindow* THistory::initHistoryWindow(const TRect& bounds) {
    THistoryWindow* p = new THistoryWindow(bounds, historyId);
    p->helpCtx = link->helpCtx;
    return p;
}

void THistory::recordHistory(const char* s) {
    historyAdd(static_cast<uchar>(historyId), s);
}

void THistory::openList() {
    recordHistory(link->data);
    // Below the line, one column wider on each side, up to seven lines high, inside the owner.
    TRect r = link->getBounds();
    // A line at 10,5 to 30,6 gives 9,4 to 31,13 before the cut and 9,4 to 31,12 after the last
    // step, which also keeps the window a row clear of the owner's bottom edge.
    r.a.x--;
    r.b.x++;
    r.b.y += 7;
    r.a.y--;
    r.intersect(owner->getExtent());
    r.b.y--;
    THistoryWindow* window = initHistoryWindow(r);
    if (window == nullptr) return;
    if (owner->execView(window) == cmOK) {
        // One byte more than maxLen, for the closing zero; link->data must hold as many, as the
        // whole buffer is copied.
        std::vector<char> chosen(link->maxLen + 1);
        window->getSelection(chosen.data(), link->maxLen);
        std::memcpy(link->data, chosen.data(), chosen.size());
        link->selectAll(True);
        link->drawView();
    }
    destroy(window);
}

void THistory::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (link == nullptr) return;
    bool opens = event.what == evMouseDown ||
                 (event.what == evKeyDown && ctrlToArrow(event.keyDown.keyCode) == kbDown &&
                  (link->state & sfFocused) != 0);
    if (opens) {
        if (link->focus()) openList();
        clearEvent(event);
    } else if (event.what == evBroadcast) {
        if ((event.message.command == cmReleasedFocus && event.message.infoPtr == link) ||
            event.message.command == cmRecordHistory)
            recordHistory(link->data);
    }
}

void THistory::shutDown() {
    // The line may be destroyed before this view; handleEvent does nothing once link is null.
    link = nullptr;
    TView::shutDown();
}

TStreamable* THistory::build() {
    return new THistory(streamableInit);
}

void THistory::write(opstream& os) {
    TView::write(os);
    os.writePeerViewPtr(link);
    os << historyId;
}

void* THistory::read(ipstream& is) {
    TView::read(is);
    // link is filled in only when the owning group has read all its views.
    is.readPeerViewPtr(reinterpret_cast<TView**>(&link));
    is >> historyId;
    return this;
}

TStreamableClass RHistory(THistory::name, THistory::build, __DELTA(THistory));
