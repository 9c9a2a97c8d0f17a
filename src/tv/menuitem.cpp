// Menu items, sub-menus and the operators that chain them.
#include "tv/menus.h"

// disabled records whether the command is enabled at construction; later changes do not reach it
// from here.
TMenuItem::TMenuItem(const char* aName, ushort aCommand, ushort aKeyCode, ushort aHelpCtx,
                     const char* p, TMenuItem* aNext)
    : next(aNext),
      name(newStr(aName)),
      command(aCommand),
      disabled(!TView::commandEnabled(aCommand)),
      keyCode(aKeyCode),
      helpCtx(aHelpCtx),
      param(newStr(p)) {}

TMenuItem::TMenuItem(const char* aName, ushort aKeyCode, TMenu* aSubMenu, ushort aHelpCtx,
                     TMenuItem* aNext)
    : next(aNext),
      name(newStr(aName)),
      command(0),
      disabled(!TView::commandEnabled(0)),
      keyCode(aKeyCode),
      helpCtx(aHelpCtx),
      subMenu(aSubMenu) {}

TMenuItem::~TMenuItem() {
    delete[] name;
    // command tells which union member is in use. A sub-menu is deleted with its whole tree, but
    // next is left alone: the chain is freed by the TMenu that holds it.
    if (command == 0)
        delete subMenu;
    else
        delete[] param;
}

void TMenuItem::append(TMenuItem* aNext) {
    // The added item must not be in this chain already, or the chain would become a loop and this
    // walk would never end.
    TMenuItem* p = this;
    while (p->next != nullptr) p = p->next;
    p->next = aNext;
}

TMenuItem& newLine() {
    return *new TMenuItem(nullptr, 0, 0, hcNoContext, nullptr, nullptr);
}

TSubMenu::TSubMenu(const char* nm, ushort key, ushort helpCtx)
    : TMenuItem(nm, key, static_cast<TMenu*>(nullptr), helpCtx) {}

TSubMenu& operator+(TSubMenu& s, TMenuItem& i) {
    // In sub1 + a + sub2 + b, evaluated from the left, b goes into sub2 because that is the last
    // link by then. Returning the head keeps the whole chain reachable.
    TMenuItem* sub = &s;
    while (sub->next != nullptr) sub = sub->next;
    if (sub->subMenu == nullptr)
        sub->subMenu = new TMenu(i);
    else
        sub->subMenu->items->append(&i);
    return s;
}

TSubMenu& operator+(TSubMenu& s1, TSubMenu& s2) {
    s1.append(&s2);
    return s1;
}

TMenuItem& operator+(TMenuItem& i1, TMenuItem& i2) {
    i1.append(&i2);
    return i1;
}

TMenu::~TMenu() {
    while (items != nullptr) {
        // next must be read before the item that holds it is deleted.
        TMenuItem* n = items->next;
        delete items;
        items = n;
    }
}
