// The terminal's character screen without its window: rows of 16-bit cells in an XMS block
// (character in the low byte, colour index in the high byte), the cursor, the escape and wrap
// modes, and what each received byte does to them. Scrolling rotates a table of row offsets
// instead of moving the data. Each row carries a mark that says what its window must repaint;
// the window (an observer) is told when to repaint and where the cursor goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class RingBuffer;
class TerminalLog;
class XmsBlock;

// Colour indexes of the window's palette the cells are drawn in; kError lies outside every
// palette and shows in the framework's error attribute.
namespace terminal_color {
constexpr uint8_t kNormal = 1, kControl = 2, kHighlight = 3, kError = 0xF0;
}  // namespace terminal_color

// The control codes and escape sequence bytes the far end sends.
namespace terminal_byte {
constexpr uint8_t kBackspace = 0x08, kLineFeed = 0x0A, kCarriageReturn = 0x0D, kClear = 0x1A,
                  kEscape = 0x1B, kHome = 0x1E;
constexpr uint8_t kNormalColor = '(', kHighlightColor = ')', kClearScreen = '+', kPosition = '=';
}  // namespace terminal_byte

enum class RowMark : uint8_t {
    kNone = 0,
    kCursor = 1,  // the two cells from markColumn()
    kClear = 2,   // the row was blanked
    kWhole = 3,   // the whole row
};

class TerminalScreenObserver {
  public:
    virtual ~TerminalScreenObserver() = default;
    // Repaint the marked rows (and take their marks).
    virtual void showMarks() = 0;
    virtual void placeCursor() = 0;
};

class TerminalScreen {
  public:
    static constexpr int kMaxRows = 25;
    // How long the two position bytes after ESC "=" are waited for: two seconds of BIOS ticks,
    // hundreds of character times at any speed the port runs.
    static constexpr uint32_t kPositionWaitTicks = 37;

    // `width` cells per row, rows 0 to `lastRow` (at most kMaxRows rows). The screen block is
    // (width·2·rows)/1024 + 1 KB for its lastRow + 1 rows (4 KB for the terminal window's 79 by
    // 21); allocated() says whether XMS gave it.
    TerminalScreen(int width, int lastRow);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    bool allocated() const;
    // Gives the screen block back; the screen is inert afterwards (bytes are dropped).
    void releaseBlock();
    bool hasBlock() const { return block_ != nullptr; }

    void setObserver(TerminalScreenObserver* observer) { observer_ = observer; }
    // The log the screen writes rows to when they scroll off or are cleared (null: none).
    void setLog(TerminalLog* log) { log_ = log; }

    // Processes one received byte. The position bytes of ESC "=" are taken from `more`.
    void receive(uint8_t byte, RingBuffer& more);
    // Logs every row (when a log is open), blanks the screen, homes the cursor, normal colour.
    void clear();
    // Writes every row to the log (when one is open), top to bottom, and leaves the screen as it
    // is: the rows on the screen are never in the log yet, since a row reaches it only when it
    // scrolls off or is cleared.
    void logScreen();
    void newLine();
    void toggleWrap() { wrap_ = !wrap_; }

    int width() const { return width_; }
    int lastRow() const { return lastRow_; }
    int x() const { return x_; }
    int y() const { return y_; }
    bool wrap() const { return wrap_; }
    bool escape() const { return escape_; }
    uint8_t currentColor() const { return current_; }

    uint16_t cell(int row, int column) const;
    // The row's `width` characters, as the log receives them.
    std::string rowText(int row) const;
    // The row's pending mark, cleared by the reading.
    RowMark takeMark(int row);
    RowMark mark(int row) const { return mark_[row]; }
    int markColumn(int row) const { return markColumn_[row]; }
    // Every row marked for a repaint of all its cells (the framework asked for a full redraw).
    void markAllWhole();

  private:
    void store(uint8_t character, uint8_t color);
    void receiveEscaped(uint8_t byte, RingBuffer& more);
    void position(RingBuffer& more);
    void setMark(int row, RowMark mark, int column = 0);
    void blankRow(int row);
    void logRow(int row);
    void draw();
    void placeCursor();
    uint32_t cellOffset(int row, int column) const;

    int width_;
    int lastRow_;
    std::unique_ptr<XmsBlock> block_;
    uint32_t rowOffset_[kMaxRows] = {};
    RowMark mark_[kMaxRows] = {};
    int markColumn_[kMaxRows] = {};
    int x_ = 0, y_ = 0;
    bool escape_ = false;
    bool wrap_ = false;
    uint8_t normal_ = terminal_color::kNormal;
    uint8_t highlight_ = terminal_color::kHighlight;
    uint8_t current_ = terminal_color::kNormal;
    TerminalScreenObserver* observer_ = nullptr;
    TerminalLog* log_ = nullptr;
};
