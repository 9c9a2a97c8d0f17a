// What a view shows of itself, and writing cells there. A view shows the cells of its rectangle
// that its owners' clip rectangles keep and that no view in front of it (at any level) covers;
// cells under the shadow of a view in front keep their character and take the shadow colour.
#include <algorithm>

#include "tv/screen.h"
#include "tv/view.h"

namespace {

// Declared ahead because the two templates call each other: spansUp climbs to the owner, and
// spansAmongSiblings hands what is left of the segment back to spansUp for the next level.
template <class Emit>
void spansUp(const TView* v, int y, int x1, int x2, bool shadowed, Emit& emit);

// A segment of row y in g's coordinates, tested against the views of g from s up to (not
// including) v, which are in front of v.
template <class Emit>
void spansAmongSiblings(const TGroup* g, const TView* s, const TView* v, int y, int x1, int x2,
                        bool shadowed, Emit& emit) {
    for (; s != v; s = s->next) {
        if (!(s->state & sfVisible)) continue;
        const int top = s->origin.y, bottom = top + s->size.y;
        const int left = s->origin.x, right = left + s->size.x;
        // All ranges are half-open. A segment 0 to 80 crossed by a view at columns 20 to 50 leaves
        // 0 to 20 and 50 to 80; the covered middle is dropped by the return.
        if (y >= top && y < bottom && left < x2 && right > x1) {
            // The parts beside s may still lie in its shadow: test them against s again.
            if (x1 < left) spansAmongSiblings(g, s, v, y, x1, left, shadowed, emit);
            if (right < x2) spansAmongSiblings(g, s, v, y, right, x2, shadowed, emit);
            return;
        }
        // A segment already in shadow skips this test, since a second shadow changes nothing, but
        // it can still be covered by a later view.
        if ((s->state & sfShadow) && !shadowed) {
            const int sTop = top + TView::shadowSize.y, sBottom = bottom + TView::shadowSize.y;
            if (y >= sTop && y < sBottom) {
                int a = std::max(x1, left + TView::shadowSize.x);
                int b = std::min(x2, right + TView::shadowSize.x);
                // Beside the view's own rows only the strip right of it is shadow. With shadowSize
                // (2,1), a view at (10,5) of size (20,6) shades columns 30 and 31 on row 8, but
                // columns 12 to 31 on row 11, below it.
                if (y < bottom) a = std::max(a, right);
                if (a < b) {
                    // The three pieces go on from s->next because s has been fully accounted for;
                    // only the middle one carries the shadow flag.
                    if (x1 < a) spansAmongSiblings(g, s->next, v, y, x1, a, shadowed, emit);
                    spansAmongSiblings(g, s->next, v, y, a, b, true, emit);
                    if (b < x2) spansAmongSiblings(g, s->next, v, y, b, x2, shadowed, emit);
                    return;
                }
            }
        }
    }
    // Nothing in front of v within g is left to test. The segment is already in g's coordinates,
    // so g itself is checked next, keeping any shadow found so far.
    spansUp(g, y, x1, x2, shadowed, emit);
}

// A segment of row y in v's own coordinates.
template <class Emit>
void spansUp(const TView* v, int y, int x1, int x2, bool shadowed, Emit& emit) {
    // A hidden view at any level of the climb ends it, so a view inside a hidden owner shows
    // nothing.
    if (!(v->state & sfVisible) || y < 0 || y >= v->size.y) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, v->size.x);
    if (x1 >= x2) return;
    const TGroup* g = v->owner;
    // The topmost view has no siblings to test. Its origin turns the segment into screen
    // coordinates, which are cut to the screen before emit, so emit can index the screen buffer
    // directly.
    if (g == nullptr) {
        if (!(v->state & sfExposed)) return;
        const int gy = y + v->origin.y;
        const int gx1 = std::max(x1 + v->origin.x, 0);
        const int gx2 = std::min(x2 + v->origin.x, static_cast<int>(TScreen::screenWidth));
        if (gy >= 0 && gy < TScreen::screenHeight && gx1 < gx2) emit(gy, gx1, gx2, shadowed);
        return;
    }
    y += v->origin.y;
    x1 += v->origin.x;
    x2 += v->origin.x;
    // The clip rectangle is in the owner's coordinates, so it is applied only after v's origin has
    // been added.
    if (y < g->clip.a.y || y >= g->clip.b.y) return;
    x1 = std::max(x1, g->clip.a.x);
    x2 = std::min(x2, g->clip.b.x);
    if (x1 >= x2) return;
    // The list is circular: last->next is the front view, and walking from there to v meets just
    // the views in front of v.
    spansAmongSiblings(g, g->last->next, v, y, x1, x2, shadowed, emit);
}

}  // namespace

// Stops after the first row that yields a span. A shadowed cell counts as exposed too.
Boolean TView::exposed() {
    bool found = false;
    auto emit = [&found](int, int, int, bool) { found = true; };
    for (int y = 0; y < size.y && !found; ++y) spansUp(this, y, 0, size.x, false, emit);
    return found;
}

void TView::writeCells(int x, int y, int w, const TScreenCell* cells) {
    if (w <= 0 || TScreen::screenBuffer == nullptr) return;
    const TPoint base = makeGlobal(TPoint{0, 0});
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(TScreen::bufferMutex());
        auto emit = [&](int gy, int gx1, int gx2, bool shadowed) {
            TScreenCell* row = TScreen::screenBuffer + gy * TScreen::screenWidth;
            // Clipping may start a span later than x, so the source index is shifted to match.
            // With the view at screen column 10 and x 3, a span from column 15 starts at cells[2].
            const TScreenCell* src = cells + (gx1 - base.x - x);
            for (int gx = gx1; gx < gx2; ++gx, ++src) {
                TScreenCell cell = *src;
                // Keeps the character byte and replaces the attribute byte: cell 0x1F41 with a
                // shadowAttr of 0x08 becomes 0x0841.
                if (shadowed) cell = static_cast<TScreenCell>((shadowAttr << 8) | (cell & 0xFF));
                row[gx] = cell;
            }
            changed = true;
        };
        spansUp(this, y, x, x + w, false, emit);
    }
    // Reported after the lock is released, once per call however many spans were written, and not
    // at all if the row was hidden.
    if (changed) TScreen::noteChanged();
}

// The source holds h rows of w cells one after another; writeLine differs by repeating a single
// row of w cells h times.
void TView::writeBuf(short x, short y, short w, short h, const void* b) {
    const auto* cells = static_cast<const TScreenCell*>(b);
    for (int i = 0; i < h; ++i) writeCells(x, y + i, w, cells + i * w);
}

void TView::writeBuf(short x, short y, short w, short h, const TDrawBuffer& b) {
    writeBuf(x, y, w, h, b.data);
}

void TView::writeLine(short x, short y, short w, short h, const void* b) {
    const auto* cells = static_cast<const TScreenCell*>(b);
    for (int i = 0; i < h; ++i) writeCells(x, y + i, w, cells);
}

void TView::writeLine(short x, short y, short w, short h, const TDrawBuffer& b) {
    writeLine(x, y, w, h, b.data);
}

void TView::writeChar(short x, short y, char c, uchar color, short count) {
    if (count <= 0) return;
    TDrawBuffer b;
    // The count is capped at maxViewWidth, for both the fill and the write, to stay within the
    // draw buffer.
    b.moveChar(0, c, mapColor(color), static_cast<ushort>(std::min<int>(count, maxViewWidth)));
    writeCells(x, y, std::min<int>(count, maxViewWidth), b.data);
}

void TView::writeStr(short x, short y, const char* str, uchar color) {
    if (str == nullptr) return;
    TDrawBuffer b;
    ushort n = b.moveStr(0, str, mapColor(color));
    writeCells(x, y, n, b.data);
}

void TView::resetCursor() {
    const ushort needed = sfVisible | sfCursorVis | sfFocused;
    bool shown = false;
    if ((state & needed) == needed && cursor.x >= 0 && cursor.y >= 0 && cursor.x < size.x &&
        cursor.y < size.y) {
        // The cursor's single cell goes through the same visibility test as written text; a
        // covered or shadowed cell hides the cursor.
        auto emit = [&shown](int, int, int, bool shadowed) { shown = shown || !shadowed; };
        spansUp(this, cursor.y, cursor.x, cursor.x + 1, false, emit);
    }
    if (shown) {
        TPoint g = makeGlobal(cursor);
        TScreen::setCursor(
            g.x, g.y, (state & sfCursorIns) ? tv::CursorShape::block : tv::CursorShape::underline);
    } else {
        TScreen::hideCursor();
    }
}
