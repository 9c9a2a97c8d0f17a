/*
 * Runs a ring of views as one view: events, state changes, resizing, data records and streaming
 * are passed on to its members, and execView runs one of them modally. Walks start at last->next,
 * the front, and end at last, except where the order of insertion counts and they go from last
 * through prev. insertView and removeView only change the links; insertBefore and remove wrap them
 * in hiding and showing. Keys and commands centre on current, which setCurrent changes and
 * removeView clears.
 */
#include "tv/view.h"

#include <cstring>

const char* const TGroup::name = "TGroup";

TGroup::TGroup(const TRect& bounds)
    : TView(bounds),
      current(nullptr),
      last(nullptr),
      phase(phFocused),
      buffer(nullptr),
      lockFlag(0),
      endState(0) {
    options |= ofSelectable | ofBuffered;
    clip = getExtent();
    // Takes every kind of event, since the members are filtered by their own masks in handleEvent.
    eventMask = 0xFFFF;
}

TGroup::TGroup(StreamableInit) : TGroup(TRect(0, 0, 0, 0)) {}

TGroup::~TGroup() {
    // Views still inserted (the group was deleted without shutDown) go with it, without drawing.
    while (last != nullptr) {
        TView* p = last;
        // remove would hide the view first, and that could draw.
        removeView(p);
        p->owner = nullptr;
        delete p;
    }
}

void TGroup::shutDown() {
    // Hide everything first so that nothing is drawn over views already destroyed.
    if (TView* p = last) {
        do {
            p->hide();
            p = p->prev();
        } while (p != last);
        // last is read afresh on each turn, so the loop relies on destroy taking the view out of
        // the ring.
        while (last != nullptr) {
            TView* victim = last;
            destroy(victim);
        }
    }
    current = nullptr;
    TView::shutDown();
}

// Modal execution.

ushort TGroup::execView(TView* p) {
    if (p == nullptr) return cmCancel;
    ushort saveOptions = p->options;
    TGroup* saveOwner = p->owner;
    TView* saveTopView = TheTopView;
    TView* saveCurrent = current;
    TCommandSet saveCommands;
    getCommands(saveCommands);
    TheTopView = p;
    p->options &= ~ofSelectable;
    p->setState(sfModal, True);
    // enterSelect leaves the former current view selected, and leaveSelect below returns to it
    // without selecting it again. A view that came without an owner is a member only while it
    // executes and is handed back unowned.
    setCurrent(p, enterSelect);
    if (saveOwner == nullptr) insert(p);
    ushort retval = p->execute();
    if (saveOwner == nullptr) remove(p);
    setCurrent(saveCurrent, leaveSelect);
    p->setState(sfModal, False);
    p->options = saveOptions;
    TheTopView = saveTopView;
    setCommands(saveCommands);
    return retval;
}

ushort TGroup::execute() {
    // An endState of 0 means keep running, so a command of 0 cannot end the loop. When a view
    // refuses the command in valid, endState is cleared and events are handled again, which is how
    // a dialog stays open on bad input.
    do {
        endState = 0;
        do {
            TEvent e;
            getEvent(e);
            handleEvent(e);
            if (e.what != evNothing) eventError(e);
        } while (endState == 0);
    } while (!valid(endState));
    return endState;
}

void TGroup::endModal(ushort command) {
    if (state & sfModal)
        endState = command;
    else
        TView::endModal(command);
}

void TGroup::eventError(TEvent& event) {
    if (owner != nullptr) owner->eventError(event);
}

// The ring of views.

TView* TGroup::first() {
    return last != nullptr ? last->next : nullptr;
}

void TGroup::insert(TView* p) {
    insertBefore(p, first());
}

void TGroup::insertBefore(TView* p, TView* Target) {
    if (p == nullptr || p->owner != nullptr || (Target != nullptr && Target->owner != this)) return;
    if (p->options & ofCenterX) p->origin.x = (size.x - p->size.x) / 2;
    if (p->options & ofCenterY) p->origin.y = (size.y - p->size.y) / 2;
    ushort saveState = p->state;
    // Hidden while it is being linked, the view is shown only once its owner and place in the ring
    // are set.
    p->hide();
    insertView(p, Target);
    if (saveState & sfVisible) p->show();
    // A view joining an active group is active too.
    if (state & sfActive) p->setState(sfActive, True);
}

// Without a Target the view becomes last, at the back. Otherwise it goes just in front of Target:
// in a ring A, B with B last, putting C before A sets B->next to C and C->next to A, so C is the
// new front and last is still B.
void TGroup::insertView(TView* p, TView* Target) {
    p->owner = this;
    if (Target != nullptr) {
        Target = Target->prev();
        p->next = Target->next;
        Target->next = p;
    } else {
        if (last == nullptr) {
            p->next = p;
        } else {
            p->next = last->next;
            last->next = p;
        }
        last = p;
    }
}

void TGroup::remove(TView* p) {
    if (p == nullptr || p->owner != this) return;
    ushort saveState = p->state;
    p->hide();
    removeView(p);
    p->owner = nullptr;
    p->next = nullptr;
    // hide cleared the flag; setting it directly draws nothing and lets a later insert show the
    // view again.
    if (saveState & sfVisible) p->state |= sfVisible;
}

// Finds the view before p and links past it; a full turn without meeting p changes nothing. The
// view's owner is left set for the caller to clear, and no new current view is chosen.
void TGroup::removeView(TView* p) {
    if (last == nullptr) return;
    TView* s = last;
    while (s->next != p) {
        s = s->next;
        if (s == last) return;  // not one of ours
    }
    if (s == p) {
        last = nullptr;  // the only view
    } else {
        s->next = p->next;
        if (p == last) last = s;
    }
    if (current == p) current = nullptr;
}

// Counts from 1 at the front: in a ring of three, at(1) is first() and at(3) is last. An index of
// 0 also gives last, whereas indexOf returns 0 for a view that is not in the ring, so 0 must be
// checked before it is passed here.
TView* TGroup::at(short index) {
    TView* temp = last;
    while (temp != nullptr && index-- > 0) temp = temp->next;
    return temp;
}

short TGroup::indexOf(TView* p) {
    if (last == nullptr || p == nullptr) return 0;
    short index = 0;
    TView* temp = last;
    do {
        ++index;
        temp = temp->next;
    } while (temp != p && temp != last);
    return temp == p ? index : 0;
}

TView* TGroup::firstMatch(ushort aState, ushort aOptions) {
    if (last == nullptr) return nullptr;
    // The view at the back is tried first, then from the front backwards.
    TView* temp = last;
    for (;;) {
        if ((temp->state & aState) == aState && (temp->options & aOptions) == aOptions) return temp;
        temp = temp->next;
        if (temp == last) return nullptr;
    }
}

TView* TGroup::firstThat(Boolean (*func)(TView*, void*), void* args) {
    if (last == nullptr) return nullptr;
    TView* temp = last;
    do {
        temp = temp->next;
        if (func(temp, args)) return temp;
    } while (temp != last);
    return nullptr;
}

void TGroup::forEach(void (*func)(TView*, void*), void* args) {
    forEachView([&](TView* p) { func(p, args); });
}

// Focus.

void TGroup::resetCurrent() {
    // firstMatch tries last first, which is the earliest view when all were added with insert. If
    // nothing matches, current becomes null.
    setCurrent(firstMatch(sfVisible, ofSelectable), normalSelect);
}

void TGroup::focusView(TView* p, Boolean enable) {
    if ((state & sfFocused) && p != nullptr) p->setState(sfFocused, enable);
}

void TGroup::selectView(TView* p, Boolean enable) {
    if (p != nullptr) p->setState(sfSelected, enable);
}

void TGroup::setCurrent(TView* p, selectMode mode) {
    if (current == p) return;
    lock();
    // The old view loses the focus before the new one gets it, and current still names the old
    // view during these calls. Either view may be null.
    focusView(current, False);
    if (mode != enterSelect) selectView(current, False);
    if (mode != leaveSelect) selectView(p, True);
    focusView(p, True);
    current = p;
    unlock();
}

// Hidden, disabled and unselectable views are skipped, and a full turn back to current gives null.
// With A, B and C inserted in turn the ring runs C, B, A, so from A forwards gives C and backwards
// gives B.
TView* TGroup::findNext(Boolean forwards) {
    if (current == nullptr) return nullptr;
    TView* p = current;
    do {
        p = forwards ? p->next : p->prev();
    } while (
        !(((p->state & (sfVisible | sfDisabled)) == sfVisible) && (p->options & ofSelectable)) &&
        p != current);
    return p != current ? p : nullptr;
}

void TGroup::selectNext(Boolean forwards) {
    if (TView* p = findNext(forwards)) p->select();
}

Boolean TGroup::focusNext(Boolean forwards) {
    TView* p = findNext(forwards);
    return p != nullptr ? p->focus() : True;
}

Boolean TGroup::matches(TView* p) {
    return p != nullptr && p->owner == this;
}

void TGroup::setState(ushort aState, Boolean enable) {
    TView::setState(aState, enable);
    // Active and dragging concern all members, focus only the current one, and exposure only those
    // that are visible.
    if (aState & (sfActive | sfDragging)) {
        lock();
        forEachView([&](TView* p) { p->setState(aState, enable); });
        unlock();
    }
    if (aState & sfFocused) {
        if (current != nullptr) current->setState(sfFocused, enable);
    }
    if (aState & sfExposed) {
        forEachView([&](TView* p) {
            if (p->state & sfVisible) p->setState(sfExposed, enable);
        });
    }
}

// Events.

void TGroup::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    // Once a handler clears the event, the mask test fails for the views that follow. Disabled
    // views still get broadcasts. The focused step ignores ofPreProcess, so a current view with
    // that option can see the same key twice.
    auto dispatch = [&](TView* p) {
        if (p == nullptr) return;
        if ((p->state & sfDisabled) && (event.what & (positionalEvents | focusedEvents))) return;
        switch (phase) {
            case phPreProcess:
                if (!(p->options & ofPreProcess)) return;
                break;
            case phPostProcess:
                if (!(p->options & ofPostProcess)) return;
                break;
            default:
                break;
        }
        if (event.what & p->eventMask) p->handleEvent(event);
    };
    if (event.what & focusedEvents) {
        phase = phPreProcess;
        forEachView(dispatch);
        phase = phFocused;
        dispatch(current);
        phase = phPostProcess;
        forEachView(dispatch);
        phase = phFocused;
    } else {
        phase = phFocused;
        if (event.what & positionalEvents) {
            // The frontmost view under the mouse is settled before anything is dispatched; if it
            // is disabled, the event does not fall through to a view behind it.
            TView* target = nullptr;
            forEachView([&](TView* p) {
                if (target == nullptr && p->containsMouse(event)) target = p;
            });
            dispatch(target);
        } else {
            forEachView(dispatch);
        }
    }
}

// Geometry and drawing.

void TGroup::changeBounds(const TRect& bounds) {
    // Growing from 40 by 10 to 50 by 12 gives d = 10,2, from which each view works out its own new
    // bounds. A plain move leaves the members' bounds alone, as they are relative to the group.
    TPoint d = (bounds.b - bounds.a) - size;
    if (d.x == 0 && d.y == 0) {
        setBounds(bounds);
        drawView();
        return;
    }
    setBounds(bounds);
    clip = getExtent();
    lock();
    forEachView([&](TView* p) {
        TRect r;
        p->calcBounds(r, d);
        p->changeBounds(r);
    });
    unlock();
}

void TGroup::draw() {
    clip = getClipRect();
    redraw();
    clip = getExtent();
}

void TGroup::drawSubViews(TView* p, TView* bottom) {
    while (p != nullptr && p != bottom) {
        p->drawView();
        p = p->nextView();
    }
}

void TGroup::redraw() {
    drawSubViews(first(), nullptr);
}

// Views draw into the screen's cells, which reach the terminal only when the layer presents
// them, so the steps between lock and unlock are never seen half done: locking only counts.
void TGroup::lock() {
    ++lockFlag;
}

void TGroup::unlock() {
    // Stopping at 0 keeps an extra unlock from wrapping the counter to 255.
    if (lockFlag != 0) --lockFlag;
}

void TGroup::resetCursor() {
    if (current != nullptr) current->resetCursor();
}

// Data records: the views' records one after another, in the order of insertion.

ushort TGroup::dataSize() {
    ushort total = 0;
    forEachView([&](TView* p) { total = static_cast<ushort>(total + p->dataSize()); });
    return total;
}

void TGroup::getData(void* rec) {
    if (last == nullptr) return;
    auto* bytes = static_cast<char*>(rec);
    size_t offset = 0;
    // The caller's record must follow this order: if the first view inserted takes 2 bytes, the
    // second one's data starts at offset 2.
    TView* v = last;
    do {
        v->getData(bytes + offset);
        offset += v->dataSize();
        v = v->prev();
    } while (v != last);
}

void TGroup::setData(void* rec) {
    if (last == nullptr) return;
    auto* bytes = static_cast<char*>(rec);
    size_t offset = 0;
    TView* v = last;
    do {
        v->setData(bytes + offset);
        offset += v->dataSize();
        v = v->prev();
    } while (v != last);
}

ushort TGroup::getHelpCtx() {
    ushort h = hcNoContext;
    if (current != nullptr) h = current->getHelpCtx();
    if (h == hcNoContext) h = TView::getHelpCtx();
    return h;
}

Boolean TGroup::valid(ushort command) {
    if (command == cmReleasedFocus) {
        if (current != nullptr && (current->options & ofValidate)) return current->valid(command);
        return True;
    }
    bool ok = true;
    // After the first refusal no further view is asked.
    forEachView([&](TView* p) { ok = ok && p->valid(command); });
    return ok;
}

void TGroup::awaken() {
    forEachView([](TView* p) { p->awaken(); });
}

// Streaming: the views from the back to the front (the order of insertion), then the index of
// the current one.

std::function<ushort(const TView*)> TGroup::peerIndexer() {
    return [this](const TView* p) { return static_cast<ushort>(indexOf(const_cast<TView*>(p))); };
}

TStreamable* TGroup::build() {
    return new TGroup(streamableInit);
}

void TGroup::write(opstream& os) {
    TView::write(os);
    // Members may point to one another, and such pointers are written as ring indexes. The indexer
    // must therefore be in place before the views are written; nested groups push their own on
    // top.
    os.peerIndexes.push_back(peerIndexer());
    ushort count = 0;
    forEachView([&](TView*) { ++count; });
    os << count;
    if (last != nullptr) {
        TView* v = last;
        do {
            os << static_cast<const TStreamable*>(v);
            v = v->prev();
        } while (v != last);
    }
    os.writePeerViewPtr(current);
    os.peerIndexes.pop_back();
}

void* TGroup::read(ipstream& is) {
    TView::read(is);
    clip = getExtent();
    last = nullptr;
    current = nullptr;
    phase = phFocused;
    lockFlag = 0;
    endState = 0;
    is.peerFixups.emplace_back();
    ushort count = is.readWord();
    for (ushort i = 0; i < count && is.good(); ++i) {
        TView* v = nullptr;
        is >> v;
        if (v == nullptr) continue;
        // Into the place behind every view read so far.
        if (last == nullptr) {
            insertView(v, nullptr);
        } else {
            // Going in front each time rebuilds the ring as it was written, without the drawing
            // that insert could cause.
            insertView(v, first());
        }
    }
    TView* cur = nullptr;
    is.readPeerViewPtr(&cur);
    std::vector<ipstream::PeerFixup> fixups = std::move(is.peerFixups.back());
    is.peerFixups.pop_back();
    // A view can refer to one that is read after it, so the pointers are filled in only when the
    // ring is complete. cur is one of these slots and is copied to current afterwards. Index 0 has
    // to be mapped to null here because at(0) would give last.
    for (const ipstream::PeerFixup& f : fixups) *f.slot = f.index != 0 ? at(f.index) : nullptr;
    current = cur;
    return this;
}
