// The worst frame for the terminal: every cell changes both its glyph and its colour from one
// frame to the next, and no two neighbours share either, so no run of equal cells can be
// written as one. The framework's path (a full-screen view draws, the layer flushes, the backend
// writes through ncurses to /dev/null) beside a plain ncursesw loop writing the same cells, in the
// same run. Each reports the median and the 99th percentile of its frame times.
#include <benchmark/benchmark.h>
#include <ncurses.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "text/cp866.h"
#include "tv/tv.h"

namespace {

constexpr int kColumns = 80, kRows = 25;

// Glyphs of every kind the program shows: Latin, Cyrillic, box drawing, shades.
constexpr unsigned char kGlyphs[] = {'A',  'z',  '7',  '#',  0x80, 0x8F, 0xA0, 0xAF,
                                     0xE0, 0xEF, 0xB3, 0xC4, 0xC9, 0xBB, 0xB0, 0xDB};
constexpr int kGlyphCount = sizeof kGlyphs;

// The cell of frame `f` at (x, y): glyph and colour both step along the row and with the frame,
// with periods that keep neighbours apart (16 glyphs, 15 foregrounds, 8 backgrounds).
unsigned char glyphAt(int x, int y, int f) {
    return kGlyphs[(x + 3 * y + f) % kGlyphCount];
}
unsigned char attrAt(int x, int y, int f) {
    const int fg = 1 + (x + y + f) % 15;
    const int bg = (x + 2 * y + f) % 8;
    return static_cast<unsigned char>(bg << 4 | fg);
}

struct FrameTimes {
    std::vector<double> micros;
    void add(std::chrono::steady_clock::duration d) {
        micros.push_back(std::chrono::duration<double, std::micro>(d).count());
    }
    void report(benchmark::State& state) {
        if (micros.empty()) return;
        std::sort(micros.begin(), micros.end());
        const auto at = [&](double q) {
            return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))];
        };
        state.counters["median_us"] = at(0.50);
        state.counters["p99_us"] = at(0.99);
    }
};

// A view over the whole screen that draws frame `frame` of the pattern.
class NoiseView : public TView {
  public:
    explicit NoiseView(const TRect& r) : TView(r) {}
    void draw() override {
        for (int y = 0; y < size.y; ++y) {
            TDrawBuffer b;
            for (int x = 0; x < size.x; ++x)
                b.moveChar(static_cast<ushort>(x), static_cast<char>(glyphAt(x, y, frame)),
                           attrAt(x, y, frame), 1);
            writeLine(0, static_cast<short>(y), static_cast<short>(size.x), 1, b);
        }
    }
    int frame = 0;
};

void setScreenSize() {
    // The terminal description alone says 80x24.
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
}

void BM_WorstCaseFrameThroughTheFramework(benchmark::State& state) {
    setScreenSize();
    FILE* out = std::fopen("/dev/null", "w");
    FILE* in = std::fopen("/dev/null", "r");
    auto backend = tv::makeTerminalBackend(out, in, "xterm-256color");
    if (!backend) {
        state.SkipWithError("no terminal description for xterm-256color");
        return;
    }
    TScreen::setBackend(std::move(backend));
    FrameTimes times;
    {
        TApplication app;
        auto* noise = new NoiseView(app.getExtent());
        app.insert(noise);
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            ++noise->frame;
            noise->drawView();
            TScreen::flush();
            times.add(std::chrono::steady_clock::now() - start);
        }
    }
    TScreen::shutdown();
    std::fclose(out);
    std::fclose(in);
    times.report(state);
}
BENCHMARK(BM_WorstCaseFrameThroughTheFramework)->Unit(benchmark::kMicrosecond);

// The same cells written by ncursesw directly: 256 colour pairs, one call per row, a refresh.
void BM_WorstCaseFramePlainNcurses(benchmark::State& state) {
    setScreenSize();
    std::setlocale(LC_CTYPE, "C.UTF-8");  // as the backend chooses it
    FILE* out = std::fopen("/dev/null", "w");
    FILE* in = std::fopen("/dev/null", "r");
    SCREEN* screen = newterm("xterm-256color", out, in);
    if (screen == nullptr) {
        state.SkipWithError("no terminal description for xterm-256color");
        return;
    }
    set_term(screen);
    start_color();
    static const short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                          COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    const bool sixteen = COLORS >= 16 && COLOR_PAIRS >= 257;
    for (int bg = 0; bg < 16; ++bg)
        for (int fg = 0; fg < 16; ++fg)
            if (sixteen)
                init_pair(static_cast<short>(1 + fg + bg * 16),
                          static_cast<short>(kCursesColor[fg & 7] + (fg & 8)),
                          static_cast<short>(kCursesColor[bg & 7] + (bg & 8)));
    FrameTimes times;
    int frame = 0;
    cchar_t row[kColumns];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ++frame;
        for (int y = 0; y < kRows; ++y) {
            for (int x = 0; x < kColumns; ++x) {
                const unsigned char a = attrAt(x, y, frame);
                const wchar_t wc[2] = {static_cast<wchar_t>(cp866Glyph(glyphAt(x, y, frame))), 0};
                const short pair = sixteen ? static_cast<short>(1 + (a & 15) + (a >> 4) * 16) : 0;
                setcchar(&row[x], wc, 0, pair, nullptr);
            }
            mvadd_wchnstr(y, 0, row, kColumns);
        }
        refresh();
        times.add(std::chrono::steady_clock::now() - start);
    }
    endwin();
    delscreen(screen);
    std::fclose(out);
    std::fclose(in);
    times.report(state);
}
BENCHMARK(BM_WorstCaseFramePlainNcurses)->Unit(benchmark::kMicrosecond);

}  // namespace
