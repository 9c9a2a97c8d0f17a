/*
 * Shows the items that fit the current help context in one row and turns a click or a key into a
 * command event. Definitions form a linked list, each with its own list of items; findItems points
 * items at the list of the matching definition, and drawing, mouse tracking and key handling all
 * walk that list. update follows the help context of the top view and selects again when it
 * changes. The line owns the definitions and items and deletes them, so they must be made with
 * new.
 */
#include "tv/statusline.h"

#include <algorithm>

#include "tv/palettes.h"

TStatusItem::TStatusItem(const char* aText, ushort key, ushort cmd, TStatusItem* aNext)
    : next(aNext), text(newStr(aText)), keyCode(key), command(cmd) {}

TStatusItem::~TStatusItem() {
    delete[] text;
}

TStatusDef::TStatusDef(ushort aMin, ushort aMax, TStatusItem* someItems, TStatusDef* aNext)
    : next(aNext), min(aMin), max(aMax), items(someItems) {}

// Returning s1 lets a chain be built from left to right: d1 + i1 + i2 + d2 + i3 puts i1 and i2
// into d1 and i3 into d2. The operands are linked by address, not copied.
TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2) {
    TStatusDef* def = &s1;
    while (def->next != nullptr) def = def->next;
    if (def->items == nullptr) {
        def->items = &s2;
    } else {
        TStatusItem* item = def->items;
        while (item->next != nullptr) item = item->next;
        item->next = &s2;
    }
    return s1;
}

TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2) {
    TStatusDef* def = &s1;
    while (def->next != nullptr) def = def->next;
    def->next = &s2;
    return s1;
}

TStatusLine::TStatusLine(const TRect& bounds, TStatusDef& aDefs)
    : TView(bounds), items(nullptr), defs(&aDefs) {
    // Pre-processing lets the line see keys before the focused view does.
    options |= ofPreProcess;
    eventMask |= evBroadcast;
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    findItems();
}

TStatusLine::~TStatusLine() {
    while (defs != nullptr) {
        // Each next pointer is saved before its node is deleted. The member items only points into
        // one of these lists, so it is not deleted separately.
        TStatusDef* nextDef = defs->next;
        while (defs->items != nullptr) {
            TStatusItem* nextItem = defs->items->next;
            delete defs->items;
            defs->items = nextItem;
        }
        delete defs;
        defs = nextDef;
    }
}

TPalette& TStatusLine::getPalette() const {
    static TPalette palette(cpStatusLine, sizeof(cpStatusLine) - 1);
    return palette;
}

void TStatusLine::findItems() {
    // Both ends of a range are included and the first match wins, so a definition with a wide
    // range belongs after the narrower ones. Without a match the line has no items.
    TStatusDef* p = defs;
    while (p != nullptr && (helpCtx < p->min || helpCtx > p->max)) p = p->next;
    items = p != nullptr ? p->items : nullptr;
}

void TStatusLine::draw() {
    drawSelect(nullptr);
}

void TStatusLine::drawSelect(TStatusItem* selected) {
    TDrawBuffer b;
    // Each value packs two palette entries: the low byte for plain text, the high byte for the
    // part between tildes.
    const ushort cNormal = getColor(0x0301), cSelect = getColor(0x0604);
    const ushort cNormDisabled = getColor(0x0202), cSelDisabled = getColor(0x0505);
    b.moveChar(0, ' ', cNormal, static_cast<ushort>(std::min(size.x, maxViewWidth)));
    int i = 0;
    for (TStatusItem* t = items; t != nullptr; t = t->next) {
        if (t->text == nullptr) continue;
        int l = cstrlen(t->text);
        if (i + l < size.x) {
            ushort color;
            if (commandEnabled(t->command))
                color = t == selected ? cSelect : cNormal;
            else
                color = t == selected ? cSelDisabled : cNormDisabled;
            b.moveChar(static_cast<ushort>(i), ' ', color, 1);
            b.moveCStr(static_cast<ushort>(i + 1), t->text, color);
            b.moveChar(static_cast<ushort>(i + l + 1), ' ', color, 1);
        }
        // An item takes its text plus a blank on either side: texts of 6 and 4 cells cover columns
        // 0 to 7 and 8 to 13. The position advances even for an item that was too wide to draw,
        // and itemMouseIsIn counts in the same way; change both together.
        i += l + 2;
    }
    // The separator takes two cells, so a hint needs at least three free ones; it is cut at the
    // view's edge.
    if (i < size.x - 2) {
        const char* hintText = hint(helpCtx);
        if (hintText != nullptr && *hintText != 0) {
            b.moveStr(static_cast<ushort>(i), "\xB3 ", cNormal);
            i += 2;
            b.moveStr(static_cast<ushort>(i), hintText, cNormal, static_cast<ushort>(size.x - i));
        }
    }
    writeLine(0, 0, static_cast<short>(size.x), 1, b);
}

TStatusItem* TStatusLine::itemMouseIsIn(TPoint mouse) {
    if (mouse.y != 0) return nullptr;
    int i = 0;
    for (TStatusItem* t = items; t != nullptr; t = t->next) {
        if (t->text == nullptr) continue;
        int k = i + cstrlen(t->text) + 2;
        if (mouse.x >= i && mouse.x < k) return t;
        i = k;
    }
    return nullptr;
}

void TStatusLine::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    switch (event.what) {
        case evMouseDown: {
            TStatusItem* t = nullptr;
            // While the button is held, t follows the item under the mouse, with a redraw only
            // when it changes. The item under the mouse at release counts, and releasing outside
            // the items gives no command.
            do {
                TStatusItem* under = itemMouseIsIn(makeLocal(event.mouse.where));
                if (under != t) drawSelect(t = under);
            } while (mouseEvent(event, evMouseMove));
            if (t != nullptr && commandEnabled(t->command)) {
                event.what = evCommand;
                event.message.command = t->command;
                event.message.infoPtr = nullptr;
                // The command is queued as a new event, and the mouse event itself ends here.
                putEvent(event);
            }
            clearEvent(event);
            drawView();
            break;
        }
        case evKeyDown:
            for (TStatusItem* t = items; t != nullptr; t = t->next) {
                // Items without text take part too. An item whose command is disabled is passed
                // over, so a later one with the same key can still answer.
                if (event.keyDown.keyCode == t->keyCode && commandEnabled(t->command)) {
                    event.what = evCommand;
                    event.message.command = t->command;
                    event.message.infoPtr = nullptr;
                    // The event now holds a command in place of the key, so the loop must not read
                    // keyDown again; the caller carries on with the command.
                    return;
                }
            }
            break;
        case evBroadcast:
            // Item colours depend on which commands are enabled.
            if (event.message.command == cmCommandSetChanged) drawView();
            break;
        default:
            break;
    }
}

const char* TStatusLine::hint(ushort) {
    return "";
}

void TStatusLine::update() {
    TView* p = TopView();
    ushort h = p != nullptr ? p->getHelpCtx() : hcNoContext;
    // Calls that find the same context cost no search and no redraw.
    if (helpCtx != h) {
        helpCtx = h;
        findItems();
        drawView();
    }
}
