/*
 * Keeps delta equal to the values of the two scroll bars and redraws the view when it moves.
 * Requests to scroll go through the bars: scrollTo and setLimit change them, and their change
 * broadcast comes back through handleEvent to scrollDraw, which takes the new delta. While
 * drawLock is raised, scrollDraw only sets drawFlag, so changes to both bars end in one redraw by
 * checkDraw. Either bar may be null, and scrollDraw then takes 0 for its axis.
 */
#include "tv/scroller.h"

#include "tv/palettes.h"
#include "tv/scrollbar.h"

TScroller::TScroller(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TView(bounds), hScrollBar(aHScrollBar), vScrollBar(aVScrollBar) {
    options |= ofSelectable;
    eventMask |= evBroadcast;
}

void TScroller::changeBounds(const TRect& bounds) {
    setBounds(bounds);
    ++drawLock;
    // The limit is unchanged, but the bar ranges depend on size, so they are worked out again
    // after setBounds. The raised lock keeps checkDraw in setLimit from drawing, and the full
    // redraw below replaces any that drawFlag asked for.
    setLimit(limit.x, limit.y);
    --drawLock;
    drawFlag = False;
    drawView();
}

void TScroller::checkDraw() {
    if (drawLock == 0 && drawFlag) {
        drawFlag = False;
        drawView();
    }
}

TPalette& TScroller::getPalette() const {
    static TPalette palette(cpScroller, sizeof(cpScroller) - 1);
    return palette;
}

void TScroller::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
        (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar))
        scrollDraw();
}

void TScroller::scrollDraw() {
    TPoint d{hScrollBar != nullptr ? hScrollBar->value : 0,
             vScrollBar != nullptr ? vScrollBar->value : 0};
    if (d == delta) return;
    // The cursor moves against the scroll to stay on the same cell of the area: when delta.x goes
    // from 10 to 14, a cursor at column 20 goes to 16. This needs the old delta, so it comes
    // before the assignment.
    setCursor(cursor.x + delta.x - d.x, cursor.y + delta.y - d.y);
    delta = d;
    if (drawLock != 0)
        drawFlag = True;
    else
        drawView();
}

void TScroller::scrollTo(int x, int y) {
    ++drawLock;
    if (hScrollBar != nullptr) hScrollBar->setValue(x);
    if (vScrollBar != nullptr) vScrollBar->setValue(y);
    --drawLock;
    checkDraw();
}

void TScroller::setLimit(int x, int y) {
    limit = TPoint{x, y};
    ++drawLock;
    // The maximum puts the last column at the right edge. With x 100 and size.x 80 the bar runs
    // from 0 to 20 and pages by 79, which keeps one column in sight.
    if (hScrollBar != nullptr)
        hScrollBar->setParams(hScrollBar->value, 0, x - size.x, size.x - 1, hScrollBar->arStep);
    if (vScrollBar != nullptr)
        vScrollBar->setParams(vScrollBar->value, 0, y - size.y, size.y - 1, vScrollBar->arStep);
    --drawLock;
    checkDraw();
}

void TScroller::showSBar(TScrollBar* bar) {
    if (bar == nullptr) return;
    if (getState(sfActive | sfSelected))
        bar->show();
    else
        bar->hide();
}

void TScroller::setState(ushort aState, Boolean enable) {
    TView::setState(aState, enable);
    // The base call comes first because showSBar reads the updated state back.
    if ((aState & (sfActive | sfSelected)) != 0) {
        showSBar(hScrollBar);
        showSBar(vScrollBar);
    }
}

void TScroller::shutDown() {
    hScrollBar = nullptr;
    vScrollBar = nullptr;
    TView::shutDown();
}

const char* const TScroller::name = "TScroller";

TScroller::TScroller(StreamableInit)
    : TView(streamableInit), hScrollBar(nullptr), vScrollBar(nullptr) {}

TStreamable* TScroller::build() {
    return new TScroller(streamableInit);
}

void TScroller::write(opstream& os) {
    TView::write(os);
    // read takes the bars, delta and limit in this same order.
    os.writePeerViewPtr(hScrollBar);
    os.writePeerViewPtr(vScrollBar);
    os << delta << limit;
}

void* TScroller::read(ipstream& is) {
    TView::read(is);
    is.readPeerViewPtr(reinterpret_cast<TView**>(&hScrollBar));
    is.readPeerViewPtr(reinterpret_cast<TView**>(&vScrollBar));
    is >> delta >> limit;
    drawLock = 0;
    drawFlag = False;
    return this;
}

TStreamableClass RScroller(TScroller::name, TScroller::build, __DELTA(TScroller));
