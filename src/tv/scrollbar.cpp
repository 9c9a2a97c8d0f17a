/*
 * Maps a value within a range to a thumb cell on a one-cell-wide track, and maps clicks, drags and
 * keys back to a value. Changes of value go through setParams, which clamps, redraws and calls
 * scrollDraw to tell the owner; only reading from a stream sets the fields directly. Drawing and
 * hit testing both take the thumb's cell from getPos, so what is shown and what is clicked agree.
 */
#include "tv/scrollbar.h"

#include <algorithm>
#include <cstring>

#include "tv/palettes.h"
#include "tv/view.h"
#include "tv/window.h"

namespace {

const TScrollChars kVerticalChars = {'\x1E', '\x1F', '\xB1', '\xFE', '\xB2'};
const TScrollChars kHorizontalChars = {'\x11', '\x10', '\xB1', '\xFE', '\xB2'};

}  // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
    if (size.x == 1) {
        // A vertical bar keeps to its owner's right edge and stretches with the height; the
        // horizontal one below keeps to the bottom edge and stretches with the width.
        growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
        std::copy(std::begin(kVerticalChars), std::end(kVerticalChars), chars);
    } else {
        growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
        std::copy(std::begin(kHorizontalChars), std::end(kHorizontalChars), chars);
    }
}

void TScrollBar::draw() {
    drawPos(getPos());
}

// Draws with the thumb at pos, which during a drag differs from getPos. The cells are built as one
// run, and writeBuf lays them across or down according to size. With an empty range there is no
// thumb.
void TScrollBar::drawPos(int pos) {
    TDrawBuffer b;
    int last = getSize() - 1;
    b.moveChar(0, chars[0], getColor(2), 1);
    if (maxVal == minVal) {
        b.moveChar(1, chars[4], getColor(1), last - 1);
    } else {
        b.moveChar(1, chars[2], getColor(1), last - 1);
        b.moveChar(pos, chars[3], getColor(3), 1);
    }
    b.moveChar(last, chars[1], getColor(2), 1);
    writeBuf(0, 0, size.x, size.y, b);
}

int TScrollBar::getPos() {
    int range = maxVal - minVal;
    if (range == 0) return 1;
    long long track = getSize() - 3;
    // Rounds to the nearest cell; the product is 64-bit so that large ranges do not overflow. With
    // length 10, range 0 to 100 and value 50, track is 7 and (350 + 50) / 100 + 1 gives cell 5;
    // value 100 gives cell 8, just before the end arrow.
    return static_cast<int>((static_cast<long long>(value - minVal) * track + range / 2) / range) +
           1;
}

int TScrollBar::getSize() {
    return std::max(3, size.x == 1 ? size.y : size.x);
}

TPalette& TScrollBar::getPalette() const {
    static TPalette palette(cpScrollBar, sizeof(cpScrollBar) - 1);
    return palette;
}

int TScrollBar::getPartCode(TPoint mouse, int thumb, int last) const {
    TRect extent = getExtent();
    // A pointer one cell outside the bar still counts, so a slightly unsteady hand does not
    // interrupt a held button. Farther out the result is -1, which matches no part.
    extent.grow(1, 1);
    if (!extent.contains(mouse)) return -1;
    int mark = size.x == 1 ? mouse.y : mouse.x;
    if (mark == thumb) return sbIndicator;
    int part;
    if (mark < 1)
        part = sbLeftArrow;
    else if (mark < thumb)
        part = sbPageLeft;
    else if (mark < last)
        part = sbPageRight;
    else
        part = sbRightArrow;
    // The vertical codes are the horizontal ones plus 4, which leaves the two low bits that
    // scrollStep reads unchanged.
    return size.x == 1 ? part + 4 : part;
}

void TScrollBar::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evMouseDown) {
        message(owner, evBroadcast, cmScrollBarClicked, this);
        int last = getSize() - 1;
        int thumb = getPos();
        int clickPart = getPartCode(makeLocal(event.mouse.where), thumb, last);
        if (clickPart != sbIndicator) {
            // An arrow or the page area repeats while the button stays down on the same part.
            do {
                // The thumb's cell is computed anew each time: once paging brings the thumb under
                // or past the pointer, the part no longer matches and the value stops, though the
                // loop runs on while the button is held.
                if (getPartCode(makeLocal(event.mouse.where), getPos(), last) == clickPart)
                    setValue(value + scrollStep(clickPart));
            } while (mouseEvent(event, evMouseAuto));
        } else {
            TRect extent = getExtent();
            extent.grow(1, 1);
            bool tracking = false;
            int pos = thumb;
            do {
                TPoint mouse = makeLocal(event.mouse.where);
                tracking = extent.contains(mouse);
                // Outside the grown extent the thumb is shown back at its starting cell, and
                // releasing there cancels the drag. The value itself changes only on release.
                int at = thumb;
                if (tracking) at = std::clamp(size.x == 1 ? mouse.y : mouse.x, 1, last - 1);
                if (at != pos) {
                    drawPos(at);
                    pos = at;
                }
            } while (mouseEvent(event, evMouseMove));
            // A thumb dropped where it was picked up leaves the value alone (rounding to a
            // cell would otherwise move it).
            if (tracking && last > 2 && pos != thumb) {
                // The inverse of getPos; the test for last > 2 keeps track from being 0. With
                // length 10 and range 0 to 100, cell 5 gives (400 + 3) / 7 = 57, although value 50
                // is also shown there, hence the test against the starting cell.
                long long track = last - 2;
                setValue(
                    static_cast<int>(
                        ((pos - 1) * static_cast<long long>(maxVal - minVal) + track / 2) / track) +
                    minVal);
            } else {
                drawView();
            }
        }
        clearEvent(event);
    } else if (event.what == evKeyDown && (state & sfVisible) != 0) {
        // sbIndicator here means that no step was chosen, so target is used as it stands: Home and
        // End, or their vertical counterparts, set it directly. Keys the bar does not know return
        // before the broadcast and stay uncleared for other views.
        int clickPart = sbIndicator;
        int target = value;
        ushort key = ctrlToArrow(event.keyDown.keyCode);
        if (size.y == 1) {
            switch (key) {
                case kbLeft:
                    clickPart = sbLeftArrow;
                    break;
                case kbRight:
                    clickPart = sbRightArrow;
                    break;
                case kbCtrlLeft:
                    clickPart = sbPageLeft;
                    break;
                case kbCtrlRight:
                    clickPart = sbPageRight;
                    break;
                case kbHome:
                    target = minVal;
                    break;
                case kbEnd:
                    target = maxVal;
                    break;
                default:
                    return;
            }
        } else {
            switch (key) {
                case kbUp:
                    clickPart = sbUpArrow;
                    break;
                case kbDown:
                    clickPart = sbDownArrow;
                    break;
                case kbPgUp:
                    clickPart = sbPageUp;
                    break;
                case kbPgDn:
                    clickPart = sbPageDown;
                    break;
                case kbCtrlPgUp:
                    target = minVal;
                    break;
                case kbCtrlPgDn:
                    target = maxVal;
                    break;
                default:
                    return;
            }
        }
        message(owner, evBroadcast, cmScrollBarClicked, this);
        if (clickPart != sbIndicator) target = value + scrollStep(clickPart);
        setValue(target);
        clearEvent(event);
    }
}

void TScrollBar::scrollDraw() {
    message(owner, evBroadcast, cmScrollBarChanged, this);
}

int TScrollBar::scrollStep(int part) {
    // Bit 1 of the part selects page or arrow step, bit 0 the direction. sbPageUp is 6, binary
    // 110, so it gives -pgStep.
    int step = (part & 2) == 0 ? arStep : pgStep;
    return (part & 1) == 0 ? -step : step;
}

void TScrollBar::setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep) {
    // The maximum is raised to the minimum first, since std::clamp needs ordered bounds. Shrinking
    // the range can move the value: 50 with a new range of 0 to 20 becomes 20, and the owner is
    // told. A change of range or steps alone sends no broadcast.
    aMax = std::max(aMax, aMin);
    aValue = std::clamp(aValue, aMin, aMax);
    int oldValue = value;
    if (oldValue != aValue || minVal != aMin || maxVal != aMax) {
        value = aValue;
        minVal = aMin;
        maxVal = aMax;
        drawView();
        if (oldValue != aValue) scrollDraw();
    }
    pgStep = aPgStep;
    arStep = aArStep;
}

void TScrollBar::setRange(int aMin, int aMax) {
    setParams(value, aMin, aMax, pgStep, arStep);
}

void TScrollBar::setStep(int aPgStep, int aArStep) {
    setParams(value, minVal, maxVal, aPgStep, aArStep);
}

void TScrollBar::setValue(int aValue) {
    setParams(aValue, minVal, maxVal, pgStep, arStep);
}

const char* const TScrollBar::name = "TScrollBar";

TScrollBar::TScrollBar(StreamableInit) : TView(streamableInit) {}

TStreamable* TScrollBar::build() {
    return new TScrollBar(streamableInit);
}

void TScrollBar::write(opstream& os) {
    TView::write(os);
    // read must take the fields in this same order.
    os << value << minVal << maxVal << pgStep << arStep;
    os.writeBytes(chars, sizeof chars);
}

void* TScrollBar::read(ipstream& is) {
    TView::read(is);
    is >> value >> minVal >> maxVal >> pgStep >> arStep;
    is.readBytes(chars, sizeof chars);
    // Restores the order of the bounds and the clamped value that getPos relies on, whatever the
    // stream held.
    maxVal = std::max(maxVal, minVal);
    value = std::clamp(value, minVal, maxVal);
    return this;
}

TStreamableClass RScrollBar(TScrollBar::name, TScrollBar::build, __DELTA(TScrollBar));

TScrollBar* TWindow::standardScrollBar(ushort aOptions) {
    TRect r = getExtent();
    // Places the bar on the window's frame, clear of the corners. In a 40 by 10 window the
    // vertical bar takes column 39, rows 1 to 8, and the horizontal one row 9, columns 2 to 37.
    if ((aOptions & sbVertical) != 0)
        r = TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
    else
        r = TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
    TScrollBar* bar = new TScrollBar(r);
    insert(bar);
    if ((aOptions & sbHandleKeyboard) != 0) bar->options |= ofPostProcess;
    return bar;
}
