// The serial terminal's screen on any byte stream from the far end. Input: a first byte of
// options (bit 0: wrap on; bit 1: the screen's size from the next two bytes, else the terminal
// window's 79 x 21), then the stream. The screen is checked against a plain model of the same
// rules (cells in a two-dimensional array, scrolling by moving rows): every cell, the cursor,
// the modes, and the rows its log received. After every byte the cursor is on the screen and
// every row is `width` cells; every repaint the screen asks for names rows and columns inside it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_machine.h"
#include "memory_file.h"
#include "terminal/ring_buffer.h"
#include "terminal/terminal_log.h"
#include "terminal/terminal_screen.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "terminal property broken: %s\n", what);
    std::abort();
}

void expect(bool ok, const char* what) {
    if (!ok) fail(what);
}

struct Model {
    int width, lastRow;
    std::vector<std::vector<uint16_t>> rows;
    int x = 0, y = 0;
    bool escape = false, wrap = false;
    uint8_t color = terminal_color::kNormal;
    std::string log;

    Model(int w, int last)
        : width(w), lastRow(last), rows(last + 1, std::vector<uint16_t>(w, blank())) {}
    static uint16_t blank() { return ' ' | terminal_color::kNormal << 8; }

    void logRow(int row) {
        for (uint16_t cell : rows[row]) log += static_cast<char>(cell & 0xFF);
        log += "\r\n";
    }
    void newLine() {
        if (y < lastRow) {
            ++y;
        } else {
            logRow(0);
            rows.erase(rows.begin());
            rows.emplace_back(width, blank());
        }
        x = 0;
    }
    void clear() {
        for (int r = 0; r <= lastRow; ++r) logRow(r);
        for (auto& row : rows) row.assign(width, blank());
        x = y = 0;
        color = terminal_color::kNormal;
    }
    void store(uint8_t c, uint8_t attribute) {
        rows[y][x] = static_cast<uint16_t>(c | attribute << 8);
        if (x < width - 1)
            ++x;
        else if (wrap)
            newLine();
    }
    // `next` gives the following byte of the stream, -1 at its end.
    template <typename Next>
    void receive(uint8_t b, Next next) {
        if (b == 0x0D) return;
        if (b == 0x1A) return clear();
        if (b == 0x1B) {
            escape = !escape;
            return;
        }
        if (escape) {
            escape = false;
            if (b == '(')
                color = terminal_color::kNormal;
            else if (b == ')')
                color = terminal_color::kHighlight;
            else if (b == '+')
                clear();
            else if (b == '1' || b == '2') {
            } else if (b == '=') {
                const int row = next();
                if (row < 0) return;
                const int column = next();
                if (column < 0) return;
                y = row <= 32 ? 0 : (row - 33 < lastRow ? row - 33 : lastRow);
                x = column - 32 < 0 ? 0 : (column - 32 < width - 1 ? column - 32 : width - 1);
            } else {
                store(b, terminal_color::kError);
            }
            return;
        }
        if (b == 0x08) {
            if (x > 0) --x;
        } else if (b == 0x0A) {
            newLine();
        } else if (b == 0x1E) {
            x = y = 0;
        } else if (b < 0x20) {
            store(static_cast<uint8_t>(b + 0x20), terminal_color::kControl);
        } else {
            store(b, color);
        }
    }
};

// Takes the marks as the window does, checking that every request stays on the screen.
class Observer final : public TerminalScreenObserver {
  public:
    explicit Observer(TerminalScreen& screen) : screen_(screen) {}
    void showMarks() override {
        for (int row = 0; row <= screen_.lastRow(); ++row) {
            const RowMark mark = screen_.takeMark(row);
            expect(mark <= RowMark::kWhole, "mark");
            if (mark == RowMark::kCursor)
                expect(screen_.markColumn(row) >= 0 && screen_.markColumn(row) < screen_.width(),
                       "marked column");
        }
    }
    void placeCursor() override { onScreen(screen_); }
    static void onScreen(const TerminalScreen& s) {
        expect(s.x() >= 0 && s.x() < s.width() && s.y() >= 0 && s.y() <= s.lastRow(),
               "cursor off the screen");
    }

  private:
    TerminalScreen& screen_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzMachine();
    const uint8_t options = data[0];
    int width = 79, lastRow = 20;
    size_t at = 1;
    if ((options & 2) && size >= 3) {
        width = 1 + data[1] % 255;
        lastRow = data[2] % TerminalScreen::kMaxRows;
        at = 3;
    }
    constexpr size_t kRing = 8192;
    const size_t end = size - at > kRing ? at + kRing : size;

    TerminalScreen screen(width, lastRow);
    expect(screen.allocated(), "screen memory");
    Observer observer(screen);
    screen.setObserver(&observer);
    MemoryFile logFile(nullptr, 0);
    TerminalLog log;
    expect(log.open(logFile.path()), "log");
    screen.setLog(&log);
    Model model(width, lastRow);
    if (options & 1) {
        screen.toggleWrap();
        model.wrap = true;
    }

    RingBuffer ring(kRing);
    for (size_t i = at; i < end; ++i) ring.put(data[i]);
    size_t next = at;
    while (ring.count() > 0) {
        const uint8_t byte = ring.get();
        ++next;
        model.receive(byte, [&]() -> int { return next < end ? data[next++] : -1; });
        screen.receive(byte, ring);
        Observer::onScreen(screen);
        expect(screen.x() == model.x && screen.y() == model.y, "cursor");
        expect(screen.escape() == model.escape && screen.currentColor() == model.color, "modes");
    }
    expect(next == end, "bytes taken");

    for (int row = 0; row <= lastRow; ++row) {
        expect(screen.rowText(row).size() == static_cast<size_t>(width), "row width");
        for (int column = 0; column < width; ++column)
            expect(screen.cell(row, column) == model.rows[row][column], "cell");
    }
    log.close();
    expect(logFile.contents() == model.log, "log rows");
    return 0;
}
