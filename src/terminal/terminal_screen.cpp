/*
 * Turns received bytes into cells, cursor moves and repaint marks. receive sorts each byte to
 * store, newLine, clear or receiveEscaped; these change the block and the cursor, note the touched
 * rows through setMark, and call draw so that the observer can repaint and take the marks. Rows
 * are addressed through rowOffset_, so a row number is a place on the screen and not in the block.
 * Once the block is gone, receive drops bytes and cell returns 0.
 */
#include "terminal/terminal_screen.h"

#include <algorithm>

#include "terminal/ring_buffer.h"
#include "terminal/terminal_log.h"
#include "xms/xms_block.h"

namespace {

uint16_t makeCell(uint8_t character, uint8_t color) {
    return static_cast<uint16_t>(character | color << 8);
}

}  // namespace

TerminalScreen::TerminalScreen(int width, int lastRow)
    : width_(std::clamp(width, 1, 255)), lastRow_(std::clamp(lastRow, 0, kMaxRows - 1)) {
    // Every row of the screen, the last one included: counted without it, a screen whose rows
    // pass a kilobyte boundary (102 cells by 11 rows) would lose what reaches its last row.
    const int rows = lastRow_ + 1;
    block_ = std::make_unique<XmsBlock>(static_cast<uint16_t>((width_ * 2 * rows) / 1024 + 1));
    for (int i = 0; i <= lastRow_; ++i) {
        // Set before the mark, since kClear blanks the row through this offset.
        rowOffset_[i] = static_cast<uint32_t>(i * 2 * width_);
        setMark(i, RowMark::kClear);
    }
}

// Defined here because the header only declares XmsBlock, and unique_ptr needs the complete type
// to delete it.
TerminalScreen::~TerminalScreen() = default;

bool TerminalScreen::allocated() const {
    return block_ && block_->allocated;
}

void TerminalScreen::releaseBlock() {
    block_.reset();
}

uint32_t TerminalScreen::cellOffset(int row, int column) const {
    return rowOffset_[row] + static_cast<uint32_t>(column * 2);
}

uint16_t TerminalScreen::cell(int row, int column) const {
    if (!block_ || row < 0 || row > lastRow_ || column < 0 || column >= width_) return 0;
    return block_->readWord(cellOffset(row, column));
}

std::string TerminalScreen::rowText(int row) const {
    std::string text(static_cast<size_t>(width_), ' ');
    for (int column = 0; column < width_; ++column) {
        text[static_cast<size_t>(column)] = static_cast<char>(cell(row, column) & 0xFF);
    }
    return text;
}

RowMark TerminalScreen::takeMark(int row) {
    const RowMark m = mark_[row];
    mark_[row] = RowMark::kNone;
    return m;
}

void TerminalScreen::markAllWhole() {
    for (int i = 0; i <= lastRow_; ++i) {
        // A kClear row can keep its mark: the observer repaints it in full just as it does for
        // kWhole.
        if (mark_[i] != RowMark::kClear) mark_[i] = RowMark::kWhole;
    }
}

// Marks only grow stronger until they are taken, in the order of the enum's values. With a cursor
// mark pending at column 5, another at 5 changes nothing, while one at 6 makes the row kWhole.
// kClear blanks the cells even when a pending kWhole keeps its place.
void TerminalScreen::setMark(int row, RowMark mark, int column) {
    if (mark == RowMark::kClear) blankRow(row);
    RowMark& pending = mark_[row];
    if (mark == RowMark::kCursor && pending == RowMark::kCursor && markColumn_[row] != column) {
        pending = RowMark::kWhole;  // two cursor cells not yet shown: repaint the row
    } else if (mark > pending) {
        pending = mark;
        markColumn_[row] = column;
    }
}

void TerminalScreen::blankRow(int row) {
    if (!block_) return;
    for (int column = 0; column < width_; ++column) {
        block_->writeWord(cellOffset(row, column), makeCell(' ', normal_));
    }
}

void TerminalScreen::logRow(int row) {
    if (!log_ || !log_->isOpen()) return;
    const std::string text = rowText(row);
    log_->writeRow(text.data(), text.size());
}

void TerminalScreen::draw() {
    if (observer_) observer_->showMarks();
}

void TerminalScreen::placeCursor() {
    if (observer_) observer_->placeCursor();
}

void TerminalScreen::newLine() {
    if (y_ < lastRow_) {
        ++y_;
    } else {
        // Logged before the rotation, because the top row's cells are then reused for the new
        // bottom row and blanked.
        logRow(0);
        const uint32_t top = rowOffset_[0];
        // With offsets 0, 158, 316 this leaves 158, 316, 0: the old top row's storage becomes the
        // last row and no cell data moves.
        std::copy(rowOffset_ + 1, rowOffset_ + lastRow_ + 1, rowOffset_);
        rowOffset_[lastRow_] = top;
        for (int i = 0; i < lastRow_; ++i) setMark(i, RowMark::kWhole);
        setMark(lastRow_, RowMark::kClear);
    }
    x_ = 0;
    placeCursor();
    draw();
}

void TerminalScreen::logScreen() {
    for (int i = 0; i <= lastRow_; ++i) logRow(i);
}

void TerminalScreen::clear() {
    // The rows must reach the log before the marks below blank them.
    logScreen();
    x_ = 0;
    y_ = 0;
    for (int i = 0; i <= lastRow_; ++i) setMark(i, RowMark::kClear);
    placeCursor();
    current_ = normal_;
    draw();
}

void TerminalScreen::store(uint8_t character, uint8_t color) {
    if (block_) block_->writeWord(cellOffset(y_, x_), makeCell(character, color));
    setMark(y_, RowMark::kCursor, x_);
    draw();
    // Without wrap the cursor stays in the last column, and each further character overwrites the
    // one there.
    if (x_ < width_ - 1) {
        ++x_;
    } else if (wrap_) {
        newLine();
    }
}

// The order of the tests matters. Carriage return, kClear and ESC are handled before the pending
// escape is looked at, so the first two leave it pending and a second ESC cancels it. Backspace,
// line feed and kHome after an ESC go to receiveEscaped instead and appear as error cells.
void TerminalScreen::receive(uint8_t byte, RingBuffer& more) {
    if (!block_) return;
    using namespace terminal_byte;
    if (byte == kCarriageReturn) {
        // ignored in both modes; an escape stays pending
    } else if (byte == kClear) {
        clear();
    } else if (byte == kEscape) {
        escape_ = !escape_;
    } else if (escape_) {
        receiveEscaped(byte, more);
    } else if (byte == kBackspace) {
        if (x_ > 0) --x_;
    } else if (byte == kLineFeed) {
        newLine();
    } else if (byte == kHome) {
        x_ = 0;
        y_ = 0;
    } else if (byte < 0x20) {
        // Other control codes are shown as a printable character in their own colour: 0x01 becomes
        // 0x21, "!".
        store(static_cast<uint8_t>(byte + 0x20), terminal_color::kControl);
    } else {
        store(byte, current_);
    }
    // Backspace and kHome move the cursor without storing anything, so the observer is told here.
    placeCursor();
}

void TerminalScreen::receiveEscaped(uint8_t byte, RingBuffer& more) {
    using namespace terminal_byte;
    switch (byte) {
        case kNormalColor:
            current_ = normal_;
            break;
        case kHighlightColor:
            current_ = highlight_;
            break;
        case kClearScreen:
            clear();
            break;
        case '1':
        case '2':
            break;
        case kPosition:
            position(more);
            break;
        default:
            store(byte, terminal_color::kError);
            break;
    }
    // Reached after position as well, so a sequence that timed out does not leave the escape
    // pending.
    escape_ = false;
}

// Takes the two bytes straight from the queue, so they never pass through receive. The cursor
// changes only when both have come.
void TerminalScreen::position(RingBuffer& more) {
    const int row = more.getWait(kPositionWaitTicks);
    if (row < 0) return;  // the far end went silent: the sequence is dropped
    const int column = more.getWait(kPositionWaitTicks);
    if (column < 0) return;
    // Row bytes count from 33 and column bytes from 32, so 35 and 42 give row 2, column 10. Values
    // outside the screen are pulled to its nearest edge.
    y_ = std::min(row <= 32 ? 0 : row - 33, lastRow_);
    x_ = std::min(std::max(column - 32, 0), width_ - 1);
    placeCursor();
    setMark(y_, RowMark::kWhole);
    draw();
}
