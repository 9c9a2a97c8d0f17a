/*
 * Gives a view its geometry, state, focus, place in the Z-order, colours and command handling.
 * Repainting passes through the owner: a change is made on the view's own fields first, then the
 * owner's clip is narrowed to the affected cells and the views behind are drawn again. setState is
 * the centre of this, since hiding, showing, shadow and focus changes end there. Global positions
 * and colours come from walking up the owner chain. A view without an owner keeps its fields up to
 * date but repaints nothing beneath it.
 */
#include "tv/view.h"

#include <algorithm>
#include <climits>

namespace {

TCommandSet initialCommands() {
    TCommandSet s;
    for (int i = 0; i < 256; ++i) s.enableCmd(i);
    // Window commands are enabled by the window that is selected.
    s.disableCmd(cmZoom);
    s.disableCmd(cmClose);
    s.disableCmd(cmResize);
    s.disableCmd(cmNext);
    s.disableCmd(cmPrev);
    return s;
}

}  // namespace

Boolean TView::commandSetChanged = False;
TCommandSet TView::curCommandSet = initialCommands();
TView* TView::TheTopView = nullptr;
Boolean TView::showMarkers = False;
uchar TView::errorAttr = 0xCF;
TPoint TView::shadowSize = {2, 1};
uchar TView::shadowAttr = 0x08;
const char* const TView::name = "TView";

TView::TView(const TRect& bounds)
    : next(nullptr),
      size{0, 0},
      options(0),
      eventMask(evMouseDown | evKeyDown | evCommand),
      state(sfVisible),
      origin{0, 0},
      cursor{0, 0},
      growMode(0),
      dragMode(dmLimitLoY),
      helpCtx(hcNoContext),
      owner(nullptr) {
    setBounds(bounds);
}

TView::TView(StreamableInit) : TView(TRect(0, 0, 0, 0)) {}

TView::~TView() {
    if (owner != nullptr) owner->remove(this);
    if (TheTopView == this) TheTopView = nullptr;
}

void TView::shutDown() {
    // Hidden while the owner is still set, because setState repaints the cells beneath only
    // through an owner.
    hide();
    if (owner != nullptr) owner->remove(this);
    TObject::shutDown();
}

// Geometry.

void TView::sizeLimits(TPoint& min, TPoint& max) {
    min = TPoint{0, 0};
    if (owner != nullptr)
        max = owner->size;
    else
        max = TPoint{INT_MAX, INT_MAX};
}

TRect TView::getBounds() const {
    return TRect(origin, origin + size);
}

TRect TView::getExtent() const {
    return TRect(0, 0, size.x, size.y);
}

TRect TView::getClipRect() const {
    // The owner's clip is in the owner's coordinates, so the two are intersected there and then
    // moved: a 10x3 view at (5,2) under a clip of (0,0)-(8,20) gets (0,0)-(3,3).
    TRect clip = getBounds();
    if (owner != nullptr) clip.intersect(owner->clip);
    clip.move(-origin.x, -origin.y);
    return clip;
}

Boolean TView::mouseInView(TPoint mouse) {
    mouse = makeLocal(mouse);
    return getExtent().contains(mouse);
}

Boolean TView::containsMouse(TEvent& event) {
    return (state & sfVisible) && mouseInView(event.mouse.where);
}

void TView::setBounds(const TRect& bounds) {
    origin = bounds.a;
    size = bounds.b - bounds.a;
}

void TView::calcBounds(TRect& bounds, TPoint delta) {
    bounds = getBounds();
    auto grow = [this](int& i, int s, int d) {
        // The owner must already have its new size s, so s - d is the old one. Relative growth
        // scales and rounds: an owner going from 40 to 50 cells moves 21 to (21 * 50 + 20) / 40 =
        // 26. An old size of 0 would divide by zero, so the edge then stays.
        if (growMode & gfGrowRel) {
            if (s != d) i = (i * s + ((s - d) >> 1)) / (s - d);
        } else {
            i += d;
        }
    };
    int s = owner->size.x, d = delta.x;
    if (growMode & gfGrowLoX) grow(bounds.a.x, s, d);
    if (growMode & gfGrowHiX) grow(bounds.b.x, s, d);
    s = owner->size.y;
    d = delta.y;
    if (growMode & gfGrowLoY) grow(bounds.a.y, s, d);
    if (growMode & gfGrowHiY) grow(bounds.b.y, s, d);
    TPoint minLim, maxLim;
    sizeLimits(minLim, maxLim);
    bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, minLim.x, maxLim.x);
    bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, minLim.y, maxLim.y);
}

void TView::changeBounds(const TRect& bounds) {
    setBounds(bounds);
    drawView();
}

void TView::locate(TRect& bounds) {
    TPoint min, max;
    sizeLimits(min, max);
    bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, min.x, max.x);
    bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, min.y, max.y);
    TRect r = getBounds();
    if (bounds != r) {
        changeBounds(bounds);
        if (owner != nullptr && (state & sfVisible)) {
            // A moved shadow needs cells outside the old bounds too: going from (0,0)-(10,5) to
            // (3,1)-(13,6) repaints (0,0)-(15,7), the union widened by the shadow.
            if (state & sfShadow) {
                r.Union(bounds);
                r.b += shadowSize;
            }
            drawUnderRect(r, nullptr);
        }
    }
}

void TView::growTo(int x, int y) {
    TRect r(origin.x, origin.y, origin.x + x, origin.y + y);
    locate(r);
}

void TView::moveTo(int x, int y) {
    TRect r(x, y, x + size.x, y + size.y);
    locate(r);
}

TPoint TView::makeGlobal(TPoint source) {
    for (const TView* v = this; v != nullptr; v = v->owner) source += v->origin;
    return source;
}

TPoint TView::makeLocal(TPoint source) {
    for (const TView* v = this; v != nullptr; v = v->owner) source -= v->origin;
    return source;
}

ushort TView::getHelpCtx() {
    if (state & sfDragging) return hcDragging;
    return helpCtx;
}

Boolean TView::valid(ushort) {
    return True;
}

// Showing and hiding.

void TView::hide() {
    if (state & sfVisible) setState(sfVisible, False);
}

void TView::show() {
    if (!(state & sfVisible)) setState(sfVisible, True);
}

void TView::draw() {
    TDrawBuffer b;
    b.moveChar(0, ' ', getColor(1), static_cast<ushort>(std::min(size.x, maxViewWidth)));
    writeLine(0, 0, static_cast<short>(size.x), static_cast<short>(size.y), b);
}

void TView::drawView() {
    if (exposed()) {
        draw();
        drawCursor();
    }
}

void TView::drawHide(TView* lastView) {
    drawCursor();
    drawUnderView(Boolean(state & sfShadow), lastView);
}

void TView::drawShow(TView* lastView) {
    drawView();
    if (state & sfShadow) drawUnderView(True, lastView);
}

void TView::drawUnderRect(TRect& r, TView* lastView) {
    if (owner == nullptr) return;
    // Views clip themselves to the owner's clip, so narrowing it limits the repaint to r; it must
    // be opened again afterwards or later draws would stay cut off.
    owner->clip.intersect(r);
    owner->drawSubViews(nextView(), lastView);
    owner->clip = owner->getExtent();
}

void TView::drawUnderView(Boolean doShadow, TView* lastView) {
    TRect r = getBounds();
    if (doShadow) r.b += shadowSize;
    drawUnderRect(r, lastView);
}

// Cursor.

void TView::blockCursor() {
    setState(sfCursorIns, True);
}
void TView::normalCursor() {
    setState(sfCursorIns, False);
}
void TView::showCursor() {
    setState(sfCursorVis, True);
}
void TView::hideCursor() {
    setState(sfCursorVis, False);
}

void TView::setCursor(int x, int y) {
    cursor = TPoint{x, y};
    drawCursor();
}

void TView::drawCursor() {
    if (state & sfFocused) resetCursor();
}

// Data records.

ushort TView::dataSize() {
    return 0;
}
void TView::getData(void*) {}
void TView::setData(void*) {}
void TView::awaken() {}

// Events.

void TView::clearEvent(TEvent& event) {
    event.what = evNothing;
    event.message.infoPtr = this;
}

Boolean TView::eventAvail() {
    TEvent event;
    getEvent(event);
    if (event.what != evNothing) putEvent(event);
    return event.what != evNothing;
}

void TView::getEvent(TEvent& event) {
    if (owner != nullptr)
        owner->getEvent(event);
    else
        event.what = evNothing;
}

void TView::putEvent(TEvent& event) {
    if (owner != nullptr) owner->putEvent(event);
}

void TView::handleEvent(TEvent& event) {
    if (event.what == evMouseDown) {
        if (!(state & (sfSelected | sfDisabled)) && (options & ofSelectable)) {
            // The click that selects a view is used up, unless ofFirstClick lets it act too; a
            // refused focus uses it up in either case.
            if (!focus() || !(options & ofFirstClick)) clearEvent(event);
        }
    }
}

void TView::keyEvent(TEvent& event) {
    do {
        getEvent(event);
    } while (event.what != evKeyDown);
}

// Events outside the mask are dropped. A release ends the wait even when the mask lacks it and
// gives False, so a drag loop can run while this returns True.
Boolean TView::mouseEvent(TEvent& event, ushort mask) {
    do {
        getEvent(event);
    } while (!(event.what & (mask | evMouseUp)));
    return event.what != evMouseUp;
}

// Commands.

Boolean TView::commandEnabled(ushort command) {
    // The set holds commands 0 to 255 only; higher ones cannot be disabled and count as enabled.
    return command > 255 || curCommandSet.has(command);
}

void TView::disableCommands(TCommandSet& commands) {
    if (!(curCommandSet & commands).isEmpty()) commandSetChanged = True;
    curCommandSet.disableCmd(commands);
}

void TView::enableCommands(TCommandSet& commands) {
    if ((curCommandSet & commands) != commands) commandSetChanged = True;
    curCommandSet.enableCmd(commands);
}

void TView::disableCommand(ushort command) {
    if (curCommandSet.has(command)) commandSetChanged = True;
    curCommandSet.disableCmd(command);
}

void TView::enableCommand(ushort command) {
    if (command <= 255 && !curCommandSet.has(command)) commandSetChanged = True;
    curCommandSet.enableCmd(command);
}

void TView::getCommands(TCommandSet& commands) {
    commands = curCommandSet;
}

void TView::setCommands(TCommandSet& commands) {
    if (curCommandSet != commands) commandSetChanged = True;
    curCommandSet = commands;
}

void TView::setCmdState(TCommandSet& commands, Boolean enable) {
    if (enable)
        enableCommands(commands);
    else
        disableCommands(commands);
}

// Modal execution.

void TView::endModal(ushort command) {
    if (TView* top = TopView()) top->endModal(command);
}

ushort TView::execute() {
    return cmCancel;
}

TView* TView::TopView() {
    if (TheTopView != nullptr) return TheTopView;
    TView* p = this;
    while (p != nullptr && !(p->state & sfModal)) p = p->owner;
    return p;
}

// Colours.

ushort TView::getColor(ushort color) {
    ushort result = mapColor(static_cast<uchar>(color & 0xFF));
    // A high byte of 0 means a single colour is wanted; mapping it would put errorAttr there.
    // 0201h maps 1 into the low byte and 2 into the high one.
    if (color >> 8) result |= static_cast<ushort>(mapColor(static_cast<uchar>(color >> 8)) << 8);
    return result;
}

TPalette& TView::getPalette() const {
    static TPalette empty("", 0);
    return empty;
}

TColorAttr TView::mapColor(uchar index) {
    if (index == 0) return errorAttr;
    const TView* v = this;
    do {
        const TPalette& p = v->getPalette();
        // Each palette turns the index into one for the owner, and an empty palette passes it on
        // unchanged. If entry 1 here is 6 and the owner's entry 6 is 1Fh with no palette above,
        // the attribute is 1Fh. Entries count from 1, so 0 or a number past the end is an error.
        if (p.size() != 0) {
            if (index > p.size()) return errorAttr;
            index = p[index];
            if (index == 0) return errorAttr;
        }
        v = v->owner;
    } while (v != nullptr);
    return index;
}

// State and focus.

Boolean TView::getState(ushort aState) const {
    return (state & aState) == aState;
}

void TView::select() {
    if (!(options & ofSelectable)) return;
    if (options & ofTopSelect)
        makeFirst();
    else if (owner != nullptr)
        owner->setCurrent(this, normalSelect);
}

void TView::setState(ushort aState, Boolean enable) {
    if (enable)
        state |= aState;
    else
        state &= ~aState;
    if (owner == nullptr) return;
    // Matches a single flag: several flags passed together change their bits but cause no drawing
    // or broadcast here.
    switch (aState) {
        case sfVisible:
            if (owner->state & sfExposed) setState(sfExposed, enable);
            if (enable)
                drawShow(nullptr);
            else
                drawHide(nullptr);
            if (options & ofSelectable) owner->resetCurrent();
            break;
        case sfCursorVis:
        case sfCursorIns:
            drawCursor();
            break;
        case sfShadow:
            // When the shadow is switched off its flag is already clear, so the shadow cells are
            // asked for explicitly.
            drawUnderView(True, nullptr);
            break;
        case sfFocused:
            resetCursor();
            message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
            break;
        default:
            break;
    }
}

Boolean TView::focus() {
    if (state & (sfSelected | sfModal)) return True;
    if (owner == nullptr) return True;
    // The owners take the focus first, from the outside in, so False can still come back after
    // outer groups have changed.
    if (!owner->focus()) return False;
    TView* cur = owner->current;
    if (cur != nullptr && cur != this && (cur->options & ofValidate) &&
        !cur->valid(cmReleasedFocus))
        return False;
    select();
    return True;
}

// Z-order.

TView* TView::nextView() {
    if (owner == nullptr || this == owner->last) return nullptr;
    return next;
}

TView* TView::prevView() {
    if (owner == nullptr || this == owner->first()) return nullptr;
    return prev();
}

TView* TView::prev() {
    // Goes round the ring to the view whose next is this one, so the view has to be linked into a
    // group; a sole view finds itself.
    TView* p = this;
    while (p->next != this) p = p->next;
    return p;
}

void TView::makeFirst() {
    putInFrontOf(owner != nullptr ? owner->first() : nullptr);
}

void TView::putInFrontOf(TView* Target) {
    if (owner == nullptr || Target == this || Target == nextView() ||
        (Target != nullptr && Target->owner != owner))
        return;
    if (!(state & sfVisible)) {
        owner->removeView(this);
        owner->insertView(this, Target);
    } else {
        // The search tells the direction. With A, B, C, D from the front, C put before A is met on
        // the way from A: it moves forward, and lastView stays D, its old follower. B put before D
        // is not met, so it moves back and lastView becomes D. Views beyond lastView keep their
        // relation to this one and need no repaint.
        TView* lastView = nextView();
        TView* p = Target;
        while (p != nullptr && p != this) p = p->nextView();
        if (p == nullptr) lastView = Target;
        // The bit is cleared directly, since setState would repaint and make the owner choose a
        // current view midway. Moving back repaints what gets uncovered before relinking; moving
        // forward draws the view afterwards.
        state &= ~sfVisible;
        if (lastView == Target) drawHide(lastView);
        owner->removeView(this);
        owner->insertView(this, Target);
        state |= sfVisible;
        if (lastView != Target) drawShow(lastView);
    }
    if (options & ofSelectable) {
        owner->resetCurrent();
        owner->resetCursor();
    }
}

// Streaming.

TStreamable* TView::build() {
    return new TView(streamableInit);
}

void TView::write(opstream& os) {
    os << origin << size << cursor << growMode << dragMode << helpCtx << state << options
       << eventMask;
}

void* TView::read(ipstream& is) {
    is >> origin >> size >> cursor >> growMode >> dragMode >> helpCtx >> state >> options >>
        eventMask;
    owner = nullptr;
    next = nullptr;
    return this;
}

TView* message(TView* receiver, ushort what, ushort command, void* infoPtr) {
    if (receiver == nullptr) return nullptr;
    TEvent event;
    event.what = what;
    event.message.command = command;
    event.message.infoPtr = infoPtr;
    receiver->handleEvent(event);
    // Handlers have to use clearEvent, which puts their own pointer here; setting evNothing alone
    // would return the sender's infoPtr as if it were the handler.
    if (event.what == evNothing) return static_cast<TView*>(event.message.infoPtr);
    return nullptr;
}
