/*
 * Lays out the top-level items of a menu in one row, with a blank on each side of every name. draw
 * and getItemRect walk the items with the same start and step, so they must change together or an
 * item's rectangle would no longer match its text. The bar owns its menu, whichever constructor is
 * used, and deletes it.
 */
#include <algorithm>

#include "tv/menus.h"

TMenuBar::TMenuBar(const TRect& bounds, TMenu* aMenu) : TMenuView(bounds, aMenu, nullptr) {
    growMode = gfGrowHiX;
    options |= ofPreProcess;
}

TMenuBar::TMenuBar(const TRect& bounds, TSubMenu& aMenu) : TMenuBar(bounds, new TMenu(aMenu)) {}

TMenuBar::~TMenuBar() {
    delete menu;
}

void TMenuBar::draw() {
    TDrawBuffer b;
    const ushort cNormal = getColor(0x0301);
    b.moveChar(0, ' ', cNormal, static_cast<ushort>(std::min(size.x, maxViewWidth)));
    if (menu != nullptr) {
        int x = 1;
        for (TMenuItem* p = menu->items; p != nullptr; p = p->next) {
            if (p->name == nullptr) continue;
            int l = cstrlen(p->name);
            if (x + l < size.x) {
                ushort color = itemColor(p, p == current);
                b.moveChar(static_cast<ushort>(x), ' ', color, 1);
                b.moveCStr(static_cast<ushort>(x + 1), p->name, color);
                b.moveChar(static_cast<ushort>(x + l + 1), ' ', color, 1);
            }
            // An item too wide for the remaining space is not drawn but still advances x, in step
            // with getItemRect.
            x += l + 2;
        }
    }
    writeBuf(0, 0, static_cast<short>(size.x), 1, b);
}

TRect TMenuBar::getItemRect(TMenuItem* item) {
    TRect r(1, 0, 1, 1);
    if (menu == nullptr) return r;
    for (TMenuItem* p = menu->items; p != nullptr; p = p->next) {
        if (p->name == nullptr) continue;
        r.a.x = r.b.x;
        // Tildes do not count: "~F~ile" is 4 wide, so as first item it covers columns 1 to 6 and
        // the next one starts at 7.
        r.b.x += cstrlen(p->name) + 2;
        if (p == item) return r;
    }
    return TRect(0, 0, 0, 0);
}
