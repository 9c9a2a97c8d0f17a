/*
 * Edits a slice of an XMS block through a private copy. Typing changes only the copy, and each
 * redraw reads the block again to compare the two, so unsaved bytes show up without a list of
 * changes. A key is offered to the column cursor first, then to the row and save keys, and last to
 * character input.
 */
#include "editors/buffer_edit_view.h"

#include <algorithm>

#include "editors/draw_row.h"
#include "editors/edit_keys.h"
#include "editors/edit_line_layout.h"
#include "xms/xms_block.h"

TBufferEditView::TBufferEditView(const TRect& bounds, XmsBlock* aBlock, uint32_t aStart,
                                 uint32_t aCount)
    : TView(bounds), block(aBlock), start(aStart), count(std::min(aCount, kMaxBytes)) {
    options |= ofSelectable | ofTopSelect;
    growMode = gfGrowHiX | gfGrowHiY;
    // A last partial line is shown and edited like the others.
    lines = std::clamp(static_cast<int>((count + 15) / 16), 1, kMaxLines);
    reloadFromBlock();
    showCursor();
    placeCursor();
}

// Only the bytes handed over are read and written: nothing past the buffer's used length,
// and so nothing past the end of the block.
void TBufferEditView::saveToBlock() {
    block->writeBlock(start, copy, count);
}

void TBufferEditView::reloadFromBlock() {
    block->readBlock(start, copy, count);
}

void TBufferEditView::placeCursor() {
    setCursor(cursorColumn.screenColumn(), row);
}

// Every row is drawn each time: the framework also calls draw to repaint what a dialog over
// the editor covered.
void TBufferEditView::draw() {
    TDrawBuffer line;
    for (int y = 0; y < size.y; ++y) {
        moveBlankRow(*this, line, edit_colour::kSaved);
        if (y < lines) {
            const uint32_t offset = static_cast<uint32_t>(y) * kEditLineBytes;
            // With a count of 20, row 1 starts at offset 16 and has 4 bytes present. A row below
            // `lines` starts no later than `count`, so the subtraction cannot wrap.
            const int present =
                static_cast<int>(std::min<uint32_t>(kEditLineBytes, count - offset));
            uint8_t stored[kEditLineBytes] = {};
            block->readBlock(start + offset, stored, static_cast<size_t>(present));
            moveDumpRow(*this, line, layoutEditLine(start + offset, copy + offset, stored, present),
                        edit_colour::kSaved);
        }
        writeLine(0, static_cast<short>(y), static_cast<short>(size.x), 1, line);
    }
}

bool TBufferEditView::typeByte(uint8_t key) {
    const uint32_t index = static_cast<uint32_t>(row) * kEditLineBytes +
                           static_cast<uint32_t>(cursorColumn.byteInLine());
    // A partial last line has positions without a byte behind them: with a count of 20, byte 4 of
    // row 1 is index 20 and is refused.
    if (index >= count) return false;
    if (!cursorColumn.applyTypedKey(copy[index], key)) return false;
    // On the last row the cursor does not move down, which keeps `row` below `lines`.
    if (cursorColumn.advanceAfterEntry() && row < lines - 1) ++row;
    // Neither F2 nor F4 clears this, so the window still treats the exit as one after changes.
    modified = true;
    return true;
}

bool TBufferEditView::handleKey(const TEvent& event) {
    if (handleColumnKey(cursorColumn, event.keyDown.keyCode)) return true;
    switch (event.keyDown.keyCode) {
        case kbF2:
            saveToBlock();
            return true;
        case kbF4:
            // The whole copy is replaced, so typing not yet saved with F2 is lost.
            reloadFromBlock();
            return true;
        case kbUp:
            row = std::max(row - 1, 0);
            return true;
        case kbDown:
            row = std::min(row + 1, lines - 1);
            return true;
        case kbPgUp:
            row = 0;
            return true;
        case kbPgDn:
            row = lines - 1;
            return true;
        default:
            break;
    }
    return typeCharacterKey(event, [this](uint8_t key) { return typeByte(key); });
}

void TBufferEditView::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    handleEditViewKey(
        *this, event, [this](const TEvent& e) { return handleKey(e); }, [this] { placeCursor(); });
}
