/*
 * Sizes, places and draws a vertical menu inside a frame. The constructor passes the bounds
 * through boxRect, so the given rectangle is the room available and not the final size. draw and
 * getItemRect both give each item, separators included, one row below the top edge, and must stay
 * in step. The box only borrows its menu and does not delete it.
 */
#include <algorithm>
#include <cstring>

#include "tv/menus.h"

namespace {

// Box-drawing characters of CP866.
constexpr char kTopLeft = '\xDA', kTopRight = '\xBF', kBottomLeft = '\xC0', kBottomRight = '\xD9',
               kHorizontal = '\xC4', kVertical = '\xB3', kTeeLeft = '\xC3', kTeeRight = '\xB4',
               kSubMenuMark = '\x10';

// A box wide enough for its longest item with its key text, high enough for all items.
TRect boxRect(const TRect& bounds, TMenu* menu) {
    // The starting height of 2 counts the top and bottom frame lines; 10 is the least width.
    int w = 10, h = 2;
    if (menu != nullptr) {
        for (TMenuItem* p = menu->items; p != nullptr; p = p->next) {
            if (p->name != nullptr) {
                // The 6 covers a blank, an edge and a space on each side. "~O~pen" with the key
                // text "F3" needs 4 + 6 + 2 + 2 = 14 columns.
                int l = cstrlen(p->name) + 6;
                if (p->command == 0)
                    l += 3;
                else if (p->param != nullptr)
                    l += cstrlen(p->param) + 2;
                w = std::max(l, w);
            }
            ++h;
        }
    }
    TRect r = bounds;
    // A box that does not fit from the near corner is lined up with the far edge instead, so it
    // may begin left of or above the given bounds.
    if (r.a.x + w < r.b.x)
        r.b.x = r.a.x + w;
    else
        r.a.x = r.b.x - w;
    if (r.a.y + h < r.b.y)
        r.b.y = r.a.y + h;
    else
        r.a.y = r.b.y - h;
    return r;
}

}  // namespace

TMenuBox::TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu)
    : TMenuView(boxRect(bounds, aMenu), aMenu, aParentMenu) {
    state |= sfShadow;
    options |= ofPreProcess;
}

void TMenuBox::draw() {
    const ushort cNormal = getColor(0x0301);
    const ushort width = static_cast<ushort>(std::min(size.x, maxViewWidth));
    TDrawBuffer b;
    // One row: a blank, the left edge, the filling, the right edge, a blank.
    auto frameLine = [&](char left, char fill, ushort fillColor, char right) {
        b.moveChar(0, ' ', cNormal, 1);
        b.moveChar(1, left, cNormal, 1);
        // The item's colour fills just the part between the edges, which keep the normal colour
        // even on the current item.
        b.moveChar(2, fill, fillColor, static_cast<ushort>(std::max(0, size.x - 4)));
        b.moveChar(static_cast<ushort>(size.x - 2), right, cNormal, 1);
        b.moveChar(static_cast<ushort>(size.x - 1), ' ', cNormal, 1);
    };
    short y = 0;
    frameLine(kTopLeft, kHorizontal, cNormal, kTopRight);
    writeBuf(0, y++, static_cast<short>(width), 1, b);
    if (menu != nullptr) {
        for (TMenuItem* p = menu->items; p != nullptr; p = p->next) {
            if (p->name == nullptr) {
                frameLine(kTeeLeft, kHorizontal, cNormal, kTeeRight);
            } else {
                ushort color = itemColor(p, p == current);
                frameLine(kVertical, ' ', color, kVertical);
                b.moveCStr(3, p->name, color);
                // command must be tested before param is read, because param shares its storage
                // with subMenu. In a box 14 wide, "F3" starts at column 14 - 3 - 2 = 9 and leaves
                // column 11 blank before the edge at 12.
                if (p->command == 0)
                    b.putChar(static_cast<ushort>(size.x - 4), static_cast<uchar>(kSubMenuMark));
                else if (p->param != nullptr)
                    b.moveStr(static_cast<ushort>(size.x - 3 - cstrlen(p->param)), p->param, color);
            }
            writeBuf(0, y++, static_cast<short>(width), 1, b);
        }
    }
    frameLine(kBottomLeft, kHorizontal, cNormal, kBottomRight);
    writeBuf(0, y, static_cast<short>(width), 1, b);
}

TRect TMenuBox::getItemRect(TMenuItem* item) {
    // Row 0 is the frame, so the first item is on row 1. The rectangle leaves out the blank and
    // the edge on both sides.
    int y = 1;
    if (menu != nullptr) {
        for (TMenuItem* p = menu->items; p != nullptr; p = p->next, ++y)
            if (p == item) return TRect(2, y, size.x - 2, y + 1);
    }
    return TRect(0, 0, 0, 0);
}
