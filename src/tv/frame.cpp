#include "tv/frame.h"

#include <algorithm>

#include "tv/palettes.h"
#include "tv/window.h"

const char* const TFrame::name = "TFrame";
const char* TFrame::closeIcon = "[~\xFE~]";
const char* TFrame::zoomIcon = "[~\x18~]";
const char* TFrame::unZoomIcon = "[~\x12~]";
const char* TFrame::dragIcon = "~\xC4\xD9~";

namespace {

// Corners and sides, single (passive, dragging) and double (active), in CP866.
struct FrameChars {
    char topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};
constexpr FrameChars kSingle = {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'};
constexpr FrameChars kDouble = {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'};

}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
    eventMask |= evBroadcast | evMouseUp;
}

TFrame::TFrame(StreamableInit) : TView(streamableInit) {}

TStreamable* TFrame::build() {
    return new TFrame(streamableInit);
}

TPalette& TFrame::getPalette() const {
    static TPalette palette(cpFrame, sizeof(cpFrame) - 1);
    return palette;
}

void TFrame::draw() {
    ushort cFrame, cTitle;
    const FrameChars* f;
    if (state & sfDragging) {
        cFrame = 0x0505;
        cTitle = 0x0005;
        f = &kSingle;
    } else if (!(state & sfActive)) {
        cFrame = 0x0101;
        cTitle = 0x0002;
        f = &kSingle;
    } else {
        cFrame = 0x0503;
        cTitle = 0x0004;
        f = &kDouble;
    }
    cFrame = getColor(cFrame);
    cTitle = getColor(cTitle);
    const int width = std::min(size.x, maxViewWidth);
    auto* window = dynamic_cast<TWindow*>(owner);
    const uchar flags = window != nullptr ? window->flags : 0;
    TDrawBuffer b;

    // Top line: corners, title in the middle, number, close and zoom icons.
    b.moveChar(0, f->topLeft, cFrame, 1);
    b.moveChar(1, f->horizontal, cFrame, static_cast<ushort>(std::max(0, width - 2)));
    b.moveChar(static_cast<ushort>(width - 1), f->topRight, cFrame, 1);
    int room = width - 10;
    if (flags & (wfClose | wfZoom)) room -= 6;
    const char* title = window != nullptr ? window->getTitle(static_cast<short>(room)) : nullptr;
    if (title != nullptr && room > 0) {
        int l = std::clamp(static_cast<int>(std::char_traits<char>::length(title)), 0, room);
        int i = (width - l) / 2;
        b.putChar(static_cast<ushort>(i - 1), ' ');
        b.moveBuf(static_cast<ushort>(i), title, cTitle & 0xFF, static_cast<ushort>(l));
        b.putChar(static_cast<ushort>(i + l), ' ');
    }
    if (window != nullptr && window->number != wnNoNumber && window->number < 10) {
        int at = width - 3;
        if (flags & wfZoom) at -= 4;
        b.putChar(static_cast<ushort>(at), static_cast<ushort>('0' + window->number));
    }
    if ((state & sfActive) && window != nullptr) {
        if (flags & wfClose) b.moveCStr(2, closeIcon, cFrame);
        if (flags & wfZoom) {
            TPoint minSize, maxSize;
            window->sizeLimits(minSize, maxSize);
            b.moveCStr(static_cast<ushort>(width - 5),
                       window->size == maxSize ? unZoomIcon : zoomIcon, cFrame);
        }
    }
    writeLine(0, 0, static_cast<short>(size.x), 1, b);

    // Sides, with the inside in the frame's colour.
    b.moveChar(0, f->vertical, cFrame, 1);
    b.moveChar(1, ' ', cFrame, static_cast<ushort>(std::max(0, width - 2)));
    b.moveChar(static_cast<ushort>(width - 1), f->vertical, cFrame, 1);
    if (size.y > 2) writeLine(0, 1, static_cast<short>(size.x), static_cast<short>(size.y - 2), b);

    // Bottom line with the resize handle.
    b.moveChar(0, f->bottomLeft, cFrame, 1);
    b.moveChar(1, f->horizontal, cFrame, static_cast<ushort>(std::max(0, width - 2)));
    b.moveChar(static_cast<ushort>(width - 1), f->bottomRight, cFrame, 1);
    if ((state & sfActive) && (flags & wfGrow))
        b.moveCStr(static_cast<ushort>(width - 2), dragIcon, cFrame);
    if (size.y > 1) writeLine(0, static_cast<short>(size.y - 1), static_cast<short>(size.x), 1, b);
}

void TFrame::dragWindow(TEvent& event, uchar mode) {
    TRect limits = owner->owner != nullptr ? owner->owner->getExtent() : owner->getExtent();
    TPoint min, max;
    owner->sizeLimits(min, max);
    owner->dragView(event, owner->dragMode | mode, limits, min, max);
    clearEvent(event);
}

void TFrame::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    auto* window = dynamic_cast<TWindow*>(owner);
    if (event.what != evMouseDown || window == nullptr) return;
    const uchar flags = window->flags;
    TPoint mouse = makeLocal(event.mouse.where);
    // An icon acts when the button is released over it.
    auto trackIcon = [&](int from, int to, ushort command) {
        do {
            mouse = makeLocal(event.mouse.where);
        } while (mouseEvent(event, evMouseMove));
        mouse = makeLocal(event.mouse.where);
        if (mouse.y == 0 && mouse.x >= from && mouse.x <= to) {
            event.what = evCommand;
            event.message.command = command;
            event.message.infoPtr = owner;
            putEvent(event);
        }
        clearEvent(event);
    };
    if (mouse.y == 0) {
        if ((flags & wfClose) && (state & sfActive) && mouse.x >= 2 && mouse.x <= 4) {
            trackIcon(2, 4, cmClose);
        } else if ((flags & wfZoom) && (state & sfActive) && event.mouse.doubleClick) {
            event.what = evCommand;
            event.message.command = cmZoom;
            event.message.infoPtr = owner;
            putEvent(event);
            clearEvent(event);
        } else if ((flags & wfZoom) && (state & sfActive) && mouse.x >= size.x - 5 &&
                   mouse.x <= size.x - 3) {
            trackIcon(size.x - 5, size.x - 3, cmZoom);
        } else if (flags & wfMove) {
            dragWindow(event, dmDragMove);
        }
    } else if ((state & sfActive) && mouse.x >= size.x - 2 && mouse.y >= size.y - 1) {
        if (flags & wfGrow) dragWindow(event, dmDragGrow);
    }
}

void TFrame::setState(ushort aState, Boolean enable) {
    TView::setState(aState, enable);
    if (aState & (sfActive | sfDragging)) drawView();
}
