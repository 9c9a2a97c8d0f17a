/*
 * Paints the desktop's background and arranges the windows over it. Both cascade and tile first
 * count the tileable windows, call tileError without moving anything if the area is too small, and
 * otherwise place the windows in one pass between lock and unlock. Commands reach the desktop's
 * own handling only after the group has had the event.
 */
#include "tv/desktop.h"

#include <algorithm>
#include <cmath>

#include "tv/palettes.h"

const char TDeskTop::defaultBkgrnd = '\xB0';
const char* const TBackground::name = "TBackground";

// Background.

TBackground::TBackground(const TRect& bounds, char aPattern) : TView(bounds), pattern(aPattern) {
    growMode = gfGrowHiX | gfGrowHiY;
}

// The default pattern holds only until read replaces it with the stored one.
TBackground::TBackground(StreamableInit)
    : TView(streamableInit), pattern(TDeskTop::defaultBkgrnd) {}

void TBackground::draw() {
    TDrawBuffer b;
    // One row is enough, as writeLine repeats it for the whole height; the minimum keeps a very
    // wide view within maxViewWidth.
    b.moveChar(0, pattern, getColor(1), static_cast<ushort>(std::min(size.x, maxViewWidth)));
    writeLine(0, 0, static_cast<short>(size.x), static_cast<short>(size.y), b);
}

TPalette& TBackground::getPalette() const {
    static TPalette palette(cpBackground, sizeof(cpBackground) - 1);
    return palette;
}

TStreamable* TBackground::build() {
    return new TBackground(streamableInit);
}

void TBackground::write(opstream& os) {
    TView::write(os);
    os << pattern;
}

void* TBackground::read(ipstream& is) {
    TView::read(is);
    is >> pattern;
    return this;
}

// Desktop.

TDeskInit::TDeskInit() : createBackground(&TDeskTop::initBackground) {}

TDeskInit::TDeskInit(TBackground* (*cBackground)(TRect)) : createBackground(cBackground) {}

// As a virtual base, TDeskInit is initialised by the most derived class, before TGroup. A subclass
// can therefore supply its own background function there, which a virtual call from this
// constructor could not reach.
TDeskTop::TDeskTop(const TRect& bounds)
    : TDeskInit(&TDeskTop::initBackground),
      TGroup(bounds),
      background(nullptr),
      tileColumnsFirst(False) {
    growMode = gfGrowHiX | gfGrowHiY;
    // Without a function, or when it returns null, the desktop simply has no background view.
    if (createBackground != nullptr && (background = createBackground(getExtent())) != nullptr)
        insert(background);
}

// The pointer is dropped first, because the group's shutDown disposes of the view it refers to.
void TDeskTop::shutDown() {
    background = nullptr;
    TGroup::shutDown();
}

TBackground* TDeskTop::initBackground(TRect r) {
    return new TBackground(r, defaultBkgrnd);
}

namespace {

// The smallest tile.
constexpr int kMinTileWidth = 16, kMinTileHeight = 6;

bool isTileable(TView* p) {
    return (p->options & ofTileable) && (p->state & sfVisible);
}

}  // namespace

void TDeskTop::cascade(const TRect& r) {
    int count = 0;
    TView* lastView = nullptr;
    forEachView([&](TView* p) {
        if (isTileable(p)) {
            ++count;
            lastView = p;
        }
    });
    if (count == 0) return;
    TPoint min, max;
    lastView->sizeLimits(min, max);
    // The innermost window starts count - 1 cells in, so that much is lost from each side: three
    // windows in 80 columns leave it 78.
    if (min.x > r.b.x - r.a.x - count + 1 || min.y > r.b.y - r.a.y - count + 1) {
        tileError();
        return;
    }
    // The front window goes last, so the one at the back sits top-left.
    int index = count - 1;
    lock();
    forEachView([&](TView* p) {
        if (!isTileable(p) || index < 0) return;
        // All windows share the bottom right corner and only the top left one shifts. With three
        // windows the first visited gets offset 2 and the last offset 0.
        TRect nr(r.a.x + index, r.a.y + index, r.b.x, r.b.y);
        p->locate(nr);
        --index;
    });
    unlock();
}

void TDeskTop::tile(const TRect& r) {
    int count = 0;
    forEachView([&](TView* p) {
        if (isTileable(p)) ++count;
    });
    if (count == 0) return;
    // The grid is as near to square as the count allows: five windows give 3 columns and 2 rows.
    int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    int rows = (count + cols - 1) / cols;
    if (tileColumnsFirst) std::swap(cols, rows);
    const int width = r.b.x - r.a.x, height = r.b.y - r.a.y;
    if (width / cols < kMinTileWidth || height / rows < kMinTileHeight) {
        tileError();
        return;
    }
    int index = 0;
    lock();
    forEachView([&](TView* p) {
        if (!isTileable(p)) return;
        int col = index % cols, row = index / cols;
        // The last row spreads its windows over the whole width.
        int inRow = row == rows - 1 ? count - row * cols : cols;
        // Multiplying before dividing makes neighbours share an edge and the last one end exactly
        // at the border. Five windows in 80 columns split at 26 and 53 in the first row, and at 40
        // in the last, which holds two.
        TRect nr(r.a.x + col * width / inRow, r.a.y + row * height / rows,
                 r.a.x + (col + 1) * width / inRow, r.a.y + (row + 1) * height / rows);
        p->locate(nr);
        ++index;
    });
    unlock();
}

// Does nothing by default; a subclass can override it to tell the user that the windows did not
// fit.
void TDeskTop::tileError() {}

void TDeskTop::handleEvent(TEvent& event) {
    TGroup::handleEvent(event);
    if (event.what != evCommand) return;
    switch (event.message.command) {
        case cmNext:
            // The current window is asked first whether it may lose the focus; if it refuses, the
            // order stays as it is, yet the command still counts as handled.
            if (valid(cmReleasedFocus)) selectNext(False);
            break;
        case cmPrev:
            // Just in front of the background is the very back of the window stack.
            if (valid(cmReleasedFocus) && current != nullptr) current->putInFrontOf(background);
            break;
        default:
            // Other commands are left uncleared for whoever handles them next.
            return;
    }
    clearEvent(event);
}
