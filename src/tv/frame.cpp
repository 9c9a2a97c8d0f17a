/*
 * Draws the border of a window and turns mouse presses on it into commands and drags. draw and
 * handleEvent ask the owner for its flags, title and number through TFramedWindow; with any other
 * owner the border is drawn bare and presses are left alone. Each row starts as line directions
 * collected by frameMask, which frameChar turns into characters, and title, number and icons are
 * then written over the top row. Icons post a command with the owner as infoPtr, while moving and
 * resizing run in dragWindow on the owner itself.
 */
#include "tv/frame.h"

#include <algorithm>
#include <vector>

#include "tv/palettes.h"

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
    // The right and bottom edges follow the owner's, so the border still encloses the window after
    // a resize.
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
    // Dragging is tested first because an active window must lose its double border while it is
    // dragged. In cFrame the low byte is for the lines and the high byte for the icon text between
    // tildes.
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
    auto* window = dynamic_cast<TFramedWindow*>(owner);
    const uchar flags = window != nullptr ? window->frameFlags() : 0;
    TDrawBuffer b;

    // Every row is built from line masks: the frame's own border plus a single-line box
    // around each visible sibling with ofFramed, joined where they meet.
    std::vector<uchar> mask(static_cast<size_t>(width));
    auto buildRow = [&](int y) {
        std::fill(mask.begin(), mask.end(), 0);
        frameMask(y, width, mask.data());
        for (int x = 0; x < width; ++x) {
            if (mask[x] != 0)
                b.moveChar(static_cast<ushort>(x), frameChar(mask[x], f == &kDouble), cFrame, 1);
            else
                b.moveChar(static_cast<ushort>(x), ' ', cFrame, 1);
        }
    };

    // Top line: corners, title in the middle, number, close and zoom icons.
    buildRow(0);
    int room = width - 10;
    if (flags & (wfClose | wfZoom)) room -= 6;
    const char* title = window != nullptr ? window->frameTitle(static_cast<short>(room)) : nullptr;
    // The icons only narrow what getTitle is offered; the title itself may take all but ten
    // columns, as Turbo Vision draws it.
    if (title != nullptr && width > 10) {
        // With width 40 and an 11-character title, i is (40 - 11) / 2 = 14: the title fills
        // columns 14 to 24 and the blanks land on 13 and 25. The clamp keeps i at 5 or more.
        int l = std::clamp(static_cast<int>(std::char_traits<char>::length(title)), 0, width - 10);
        int i = (width - l) / 2;
        b.putChar(static_cast<ushort>(i - 1), ' ');
        b.moveBuf(static_cast<ushort>(i), title, cTitle & 0xFF, static_cast<ushort>(l));
        b.putChar(static_cast<ushort>(i + l), ' ');
    }
    if (window != nullptr && window->frameNumber() != wnNoNumber && window->frameNumber() < 10) {
        int at = width - 3;
        // At width 40 the number moves from column 37 to 33, clear of the zoom icon in 35 to 37.
        // This depends on the flag alone, so the number stays put when the window loses its icons
        // on becoming inactive.
        if (flags & wfZoom) at -= 4;
        b.putChar(static_cast<ushort>(at), static_cast<ushort>('0' + window->frameNumber()));
    }
    if ((state & sfActive) && window != nullptr) {
        if (flags & wfClose) b.moveCStr(2, closeIcon, cFrame);
        if (flags & wfZoom) {
            TPoint minSize, maxSize;
            owner->sizeLimits(minSize, maxSize);
            b.moveCStr(static_cast<ushort>(width - 5),
                       owner->size == maxSize ? unZoomIcon : zoomIcon, cFrame);
        }
    }
    writeLine(0, 0, static_cast<short>(size.x), 1, b);

    // Sides, with the inside in the frame's colour.
    for (int y = 1; y < size.y - 1; ++y) {
        buildRow(y);
        writeLine(0, static_cast<short>(y), static_cast<short>(size.x), 1, b);
    }

    // Bottom line with the resize handle.
    if (size.y > 1) {
        buildRow(size.y - 1);
        if ((state & sfActive) && (flags & wfGrow))
            b.moveCStr(static_cast<ushort>(width - 2), dragIcon, cFrame);
        writeLine(0, static_cast<short>(size.y - 1), static_cast<short>(size.x), 1, b);
    }
}

// Masks are ORed, so lines sharing a cell become a junction. Sibling origins are used unconverted,
// which fits a frame at the owner's 0,0. A framed view at 1,1 of size 3 by 2 gets a box from 0,0
// to 4,3: at column 0 of row 3 the border's 15h and the box's 3 make 17h, a double vertical with a
// single branch to the right.
void TFrame::frameMask(int y, int width, uchar* mask) const {
    // Bits: 1 up, 2 right, 4 down, 8 left; 10h marks the frame's own line.
    auto addBox = [&](int left, int top, int right, int bottom, uchar own) {
        if (y < top || y > bottom) return;
        if (y == top || y == bottom) {
            const uchar vertical = y == top ? 4 : 1;
            for (int x = std::max(left, 0); x <= std::min(right, width - 1); ++x) {
                uchar bits = own;
                if (x > left) bits |= 8;
                if (x < right) bits |= 2;
                if ((x == left || x == right) && top != bottom) bits |= vertical;
                mask[x] |= bits;
            }
        } else {
            // A side that falls outside the row is dropped, not moved to the edge.
            if (left >= 0 && left < width) mask[left] |= static_cast<uchar>(5 | own);
            if (right >= 0 && right < width) mask[right] |= static_cast<uchar>(5 | own);
        }
    };
    addBox(0, 0, width - 1, size.y - 1, 0x10);
    if (owner == nullptr) return;
    for (TView* v = owner->first(); v != nullptr; v = v->nextView()) {
        if (v == this || !(v->options & ofFramed) || !(v->state & sfVisible)) continue;
        addBox(v->origin.x - 1, v->origin.y - 1, v->origin.x + v->size.x, v->origin.y + v->size.y,
               0);
    }
}

char TFrame::frameChar(uchar mask, bool doubleLines) {
    // Single-line characters by the four direction bits.
    static constexpr char kLines[16] = {' ',    '\xB3', '\xC4', '\xC0', '\xB3', '\xB3',
                                        '\xDA', '\xC3', '\xC4', '\xD9', '\xC4', '\xC1',
                                        '\xBF', '\xB4', '\xC2', '\xC5'};
    static constexpr char kDoubleLines[16] = {' ',    '\xBA', '\xCD', '\xC8', '\xBA', '\xBA',
                                              '\xC9', '\xBA', '\xCD', '\xBC', '\xCD', '\xCD',
                                              '\xBB', '\xBA', '\xCD', '\xCD'};
    const uchar dirs = mask & 0x0F;
    // Without 10h the cell belongs to sibling boxes alone, which stay single even in an active
    // window.
    if (!(mask & 0x10) || !doubleLines) return kLines[dirs];
    // The frame's own double line, with a single line of a framed view joining it.
    switch (dirs) {
        case 7:
            return '\xC7';  // double vertical, single to the right
        case 13:
            return '\xB6';  // double vertical, single to the left
        case 14:
            return '\xD1';  // double horizontal, single down
        case 11:
            return '\xCF';  // double horizontal, single up
        default:
            return kDoubleLines[dirs];
    }
}

void TFrame::dragWindow(TEvent& event, uchar mode) {
    // The window's origin is kept in the coordinates of its own owner, so that group's extent
    // bounds the drag. The owner must not be null here; handleEvent has checked it.
    TRect limits = owner->owner != nullptr ? owner->owner->getExtent() : owner->getExtent();
    TPoint min, max;
    owner->sizeLimits(min, max);
    owner->dragView(event, owner->dragMode | mode, limits, min, max);
    clearEvent(event);
}

void TFrame::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    auto* window = dynamic_cast<TFramedWindow*>(owner);
    if (event.what != evMouseDown || window == nullptr) return;
    const uchar flags = window->frameFlags();
    TPoint mouse = makeLocal(event.mouse.where);
    // An icon acts when the button is released over it.
    auto trackIcon = [&](int from, int to, ushort command) {
        do {
            mouse = makeLocal(event.mouse.where);
        } while (mouseEvent(event, evMouseMove));
        // mouseEvent ends the loop at the release and leaves that event behind, so the position is
        // taken once more. Letting go away from the icon posts nothing.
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
        // The order of the cases matters: the close icon wins over a double click, a double click
        // elsewhere on the row zooms, and a press that hits no icon moves the window.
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
        // These are the two cells of the drag icon: in a 40 by 10 frame, columns 38 and 39 of row
        // 9.
        if (flags & wfGrow) dragWindow(event, dmDragGrow);
    }
}

void TFrame::setState(ushort aState, Boolean enable) {
    TView::setState(aState, enable);
    // Colours, line style and icons depend on these two states.
    if (aState & (sfActive | sfDragging)) drawView();
}
