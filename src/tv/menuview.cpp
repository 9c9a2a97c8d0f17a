// How a menu (bar or box) is run: arrows, hot letters, Enter, Esc and the mouse move through it,
// a sub-menu opens as a box of its own run modally, and the chosen command is the result.
#include "text/cp866.h"
#include "tv/menus.h"
#include "tv/palettes.h"
#include "tv/program.h"
#include "tv/statusline.h"
#include "tv/view.h"

namespace {

// Whether a command item anywhere in the chain (enabled or not) has the key as its hot key.
bool itemsBindKey(const TMenuItem* p, ushort keyCode) {
    for (; p != nullptr; p = p->next) {
        if (p->name == nullptr) continue;
        if (p->command == 0) {
            if (p->subMenu != nullptr && itemsBindKey(p->subMenu->items, keyCode)) return true;
        } else if (p->keyCode != kbNoKey && p->keyCode == keyCode) {
            return true;
        }
    }
    return false;
}

// Whether the status line binds the key, in any of its definitions (another help context may
// be current by the time the key arrives).
bool statusLineBindsKey(ushort keyCode) {
    if (TProgram::statusLine == nullptr) return false;
    for (const TStatusDef* d = TProgram::statusLine->defs; d != nullptr; d = d->next)
        for (const TStatusItem* i = d->items; i != nullptr; i = i->next)
            if (i->keyCode == keyCode) return true;
    return false;
}

// The item of a menu whose hot letter answers the key: its Alt key, or with `plainToo` the
// letter itself. The Alt key of a Russian hot letter is only where that letter sits on a
// Russian layout; a key the menus or the status line bind as a hot key is theirs, not the
// letter's.
TMenuItem* itemForKey(TMenuView* view, const TEvent& e, bool plainToo) {
    if (view->menu == nullptr) return nullptr;
    const ushort keyCode = e.keyDown.keyCode;
    for (TMenuItem* p = view->menu->items; p != nullptr; p = p->next) {
        if (p->name == nullptr || p->disabled) continue;
        const char hot = hotKey(p->name);
        if (!isHotKey(hot, keyCode, e.keyDown.charScan.charCode, plainToo)) continue;
        const bool byLayout = static_cast<uchar>(hot) >= 0x80 && keyCode == getAltCode(hot);
        if (byLayout) {
            const TMenuView* top = view;
            while (top->parentMenu != nullptr) top = top->parentMenu;
            if (itemsBindKey(top->menu != nullptr ? top->menu->items : nullptr, keyCode) ||
                statusLineBindsKey(keyCode))
                continue;
        }
        return p;
    }
    return nullptr;
}

TMenuItem* findHotKeyIn(TMenuItem* p, ushort keyCode) {
    for (; p != nullptr; p = p->next) {
        if (p->name == nullptr) continue;
        if (p->command == 0) {
            if (p->subMenu != nullptr)
                if (TMenuItem* t = findHotKeyIn(p->subMenu->items, keyCode)) return t;
        } else if (!p->disabled && p->keyCode != kbNoKey && p->keyCode == keyCode) {
            return p;
        }
    }
    return nullptr;
}

}  // namespace

TMenuView::TMenuView(const TRect& bounds, TMenu* aMenu, TMenuView* aParent)
    : TView(bounds), parentMenu(aParent), menu(aMenu), current(nullptr) {
    eventMask |= evBroadcast;
}

TMenuView::TMenuView(const TRect& bounds) : TMenuView(bounds, nullptr, nullptr) {}

TRect TMenuView::getItemRect(TMenuItem*) {
    return TRect(0, 0, 0, 0);
}

ushort TMenuView::getHelpCtx() {
    TMenuView* c = this;
    while (c != nullptr && (c->current == nullptr || c->current->helpCtx == hcNoContext ||
                            c->current->name == nullptr))
        c = c->parentMenu;
    return c != nullptr ? c->current->helpCtx : helpCtx;
}

TPalette& TMenuView::getPalette() const {
    static TPalette palette(cpMenuView, sizeof(cpMenuView) - 1);
    return palette;
}

ushort TMenuView::itemColor(const TMenuItem* item, bool selected) {
    if (item->disabled) return selected ? getColor(0x0505) : getColor(0x0202);
    return selected ? getColor(0x0604) : getColor(0x0301);
}

TMenuItem* TMenuView::findItem(char ch) {
    if (menu == nullptr || ch == 0) return nullptr;
    uchar upper = cp866ToUpper(static_cast<uchar>(ch));
    for (TMenuItem* p = menu->items; p != nullptr; p = p->next)
        if (p->name != nullptr && !p->disabled && static_cast<uchar>(::hotKey(p->name)) == upper)
            return p;
    return nullptr;
}

TMenuItem* TMenuView::hotKey(ushort keyCode) {
    return menu != nullptr ? findHotKeyIn(menu->items, keyCode) : nullptr;
}

TMenuView* TMenuView::newSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu) {
    return new TMenuBox(bounds, aMenu, aParentMenu);
}

TMenuItem* TMenuView::itemAt(TPoint p) {
    if (menu == nullptr) return nullptr;
    for (TMenuItem* item = menu->items; item != nullptr; item = item->next)
        if (item->name != nullptr && getItemRect(item).contains(p)) return item;
    return nullptr;
}

void TMenuView::moveCurrent(int direction) {
    if (menu == nullptr || menu->items == nullptr) return;
    // The items as a ring: forwards is `next`, backwards the item whose next is current.
    TMenuItem* start = current != nullptr ? current : menu->items;
    TMenuItem* p = start;
    do {
        if (direction > 0) {
            p = p->next != nullptr ? p->next : menu->items;
        } else {
            TMenuItem* q = menu->items;
            if (p == q) {
                while (q->next != nullptr) q = q->next;
            } else {
                while (q->next != p) q = q->next;
            }
            p = q;
        }
    } while (p->name == nullptr && p != start);
    current = p;
}

void TMenuView::updateDisabled(TMenu* m) {
    if (m == nullptr) return;
    for (TMenuItem* p = m->items; p != nullptr; p = p->next) {
        if (p->name == nullptr) continue;
        if (p->command == 0)
            updateDisabled(p->subMenu);
        else
            p->disabled = !commandEnabled(p->command);
    }
}

ushort TMenuView::execute() {
    if (menu == nullptr) return 0;
    // Outside its run a menu shows no current item.
    struct ClearCurrent {
        TMenuView* view;
        ~ClearCurrent() {
            view->current = nullptr;
            view->drawView();
        }
    } clearOnReturn{this};
    const bool isBar = size.y == 1 && parentMenu == nullptr;
    // Whether the sub-menu of the current item opens as soon as it is current (the bar after a
    // click, Alt+letter, Down or Enter).
    bool autoSelect = false;
    current = menu->deflt;
    if (current == nullptr || current->name == nullptr) {
        current = menu->items;
        if (current != nullptr && current->name == nullptr) moveCurrent(1);
    }
    TMenuItem* drawn = nullptr;
    // A sub-menu closed so that the bar could take the event: the next current item opens.
    bool reopenPending = false;
    for (;;) {
        if (current != drawn) {
            drawView();
            drawn = current;
        }
        enum { stay, choose, leave } action = stay;
        ushort result = 0;
        TEvent e;
        getEvent(e);
        switch (e.what) {
            case evMouseDown:
            case evMouseMove:
            case evMouseUp: {
                const bool pressed = e.what == evMouseDown || e.mouse.buttons != 0;
                if (mouseInView(e.mouse.where)) {
                    TMenuItem* item = itemAt(makeLocal(e.mouse.where));
                    if (item != nullptr && pressed) {
                        current = item;
                        if (isBar) {
                            autoSelect = true;
                            if (e.what == evMouseDown) action = choose;
                        }
                    } else if (item != nullptr && e.what == evMouseUp && item == current) {
                        action = choose;
                    }
                } else if (parentMenu != nullptr && parentMenu->mouseInView(e.mouse.where)) {
                    if (pressed) {
                        // The parent takes the mouse from here.
                        parentMenu->reopen_ = true;
                        putEvent(e);
                        action = leave;
                    }
                } else if (e.what == evMouseDown) {
                    // A click outside every menu closes them all.
                    if (parentMenu != nullptr) putEvent(e);
                    action = leave;
                }
                break;
            }
            case evKeyDown: {
                ushort key = ctrlToArrow(e.keyDown.keyCode);
                if (key == kbUp || key == kbDown) {
                    if (!isBar)
                        moveCurrent(key == kbDown ? 1 : -1);
                    else if (key == kbDown) {
                        autoSelect = true;
                        action = choose;
                    }
                } else if (key == kbLeft || key == kbRight) {
                    if (isBar) {
                        moveCurrent(key == kbRight ? 1 : -1);
                    } else if (key == kbRight && current != nullptr && current->command == 0) {
                        action = choose;
                    } else if (parentMenu != nullptr) {
                        // Left and right move along the bar, which opens its next menu.
                        if (parentMenu->size.y == 1 || key == kbRight) {
                            parentMenu->reopen_ = true;
                            putEvent(e);
                        }
                        action = leave;
                    }
                } else if (key == kbHome || key == kbEnd) {
                    current = nullptr;
                    moveCurrent(key == kbHome ? 1 : -1);
                    if (key == kbHome) {
                        current = menu->items;
                        if (current->name == nullptr) moveCurrent(1);
                    }
                } else if (key == kbEnter) {
                    if (isBar) autoSelect = true;
                    action = choose;
                } else if (key == kbEsc) {
                    action = leave;
                } else if (TMenuItem* item = itemForKey(this, e, true)) {
                    current = item;
                    if (isBar) autoSelect = true;
                    action = choose;
                } else if (parentMenu != nullptr && getAltChar(e.keyDown.keyCode) != 0) {
                    // Alt+letter of another menu of the bar.
                    parentMenu->reopen_ = true;
                    putEvent(e);
                    action = leave;
                } else {
                    TMenuView* top = this;
                    while (top->parentMenu != nullptr) top = top->parentMenu;
                    TMenuItem* p = top->hotKey(e.keyDown.keyCode);
                    if (p != nullptr && commandEnabled(p->command)) {
                        result = p->command;
                        action = leave;
                    }
                }
                break;
            }
            case evCommand:
                if (e.message.command == cmMenu) {
                    // F10: the bar stays with no menu open; a box goes back to the bar.
                    autoSelect = false;
                    if (!isBar) action = leave;
                } else {
                    // A command from elsewhere (the status line) closes the menus and goes on.
                    putEvent(e);
                    action = leave;
                }
                break;
            default:
                break;
        }
        if (action == leave) return result;
        if (action == stay && !(isBar && autoSelect && current != nullptr &&
                                current->command == 0 && (current != drawn || reopenPending)))
            continue;
        reopenPending = false;
        if (current == nullptr || current->name == nullptr) continue;
        if (current->command != 0) {
            if (action == choose && !current->disabled && commandEnabled(current->command))
                return current->command;
            continue;
        }
        if (current->subMenu == nullptr) continue;
        // Open the sub-menu below (or beside) the current item.
        if (current != drawn) {
            drawView();
            drawn = current;
        }
        TRect r = getItemRect(current);
        r.a.x += origin.x;
        r.a.y = r.b.y + origin.y;
        r.b = owner->size;
        if (size.y == 1) r.a.x--;
        TMenuView* top = this;
        while (top->parentMenu != nullptr) top = top->parentMenu;
        TMenuView* box = top->newSubView(r, current->subMenu, this);
        reopen_ = false;
        ushort chosen = owner->execView(box);
        destroy(box);
        if (chosen != 0) return chosen;
        if (reopen_) {
            reopen_ = false;
            if (!isBar) {
                // Pass it on towards the bar.
                if (parentMenu != nullptr) parentMenu->reopen_ = true;
                return 0;
            }
            autoSelect = true;
            reopenPending = true;
        } else {
            autoSelect = false;
        }
    }
}

void TMenuView::handleEvent(TEvent& event) {
    if (menu == nullptr) return;
    auto doSelect = [this](TEvent& e) {
        putEvent(e);
        e.message.command = owner->execView(this);
        if (e.message.command != 0 && commandEnabled(e.message.command)) {
            e.what = evCommand;
            e.message.infoPtr = nullptr;
            putEvent(e);
        }
        clearEvent(e);
    };
    switch (event.what) {
        case evMouseDown:
            doSelect(event);
            break;
        case evKeyDown:
            if (itemForKey(this, event, false) != nullptr) {
                doSelect(event);
            } else if (TMenuItem* p = hotKey(event.keyDown.keyCode)) {
                if (commandEnabled(p->command)) {
                    event.what = evCommand;
                    event.message.command = p->command;
                    event.message.infoPtr = nullptr;
                    putEvent(event);
                    clearEvent(event);
                }
            }
            break;
        case evCommand:
            if (event.message.command == cmMenu) doSelect(event);
            break;
        case evBroadcast:
            if (event.message.command == cmCommandSetChanged) {
                updateDisabled(menu);
                drawView();
            }
            break;
        default:
            break;
    }
}
