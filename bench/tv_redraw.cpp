// A full-screen redraw and its flush to the terminal: every view draws, and every cell changes,
// so the terminal backend writes the whole screen (to /dev/null through ncurses).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "tv/tv.h"

namespace {

// Desktop, windows and a dialog; every other frame draws with the foregrounds brightened, so
// that each frame changes every cell.
class BenchApp : public TApplication {
  public:
    TPalette& getPalette() const override {
        static TPalette normal(cpAppColor, sizeof(cpAppColor) - 1);
        static TPalette bright = [] {
            TPalette p(cpAppColor, sizeof(cpAppColor) - 1);
            for (int i = 1; i <= p.size(); ++i) p[i] = static_cast<TColorAttr>(p[i] ^ 0x08);
            return p;
        }();
        return brightFrame ? bright : normal;
    }
    bool brightFrame = false;

    BenchApp() {
        for (int i = 0; i < 4; ++i) {
            auto* w = new TWindow(TRect(2 + i * 6, 1 + i * 2, 42 + i * 6, 13 + i * 2), "Window",
                                  static_cast<short>(i + 1));
            deskTop->insert(w);
        }
        auto* d = new TDialog(TRect(20, 6, 60, 17), cp866("Диалог"));
        d->insert(new TStaticText(TRect(2, 2, 38, 4), cp866("\x03Текст диалога на двух строках")));
        d->insert(new TButton(TRect(5, 7, 15, 9), "~O~K", cmOK, bfDefault));
        d->insert(new TButton(TRect(20, 7, 32, 9), cp866("Отмена"), cmCancel, bfNormal));
        deskTop->insert(d);
    }
};

// A terminal of 80x25 (the terminal description alone says 80x24).
std::unique_ptr<tv::ScreenBackend> nullTerminal(FILE* out, FILE* in) {
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    return tv::makeTerminalBackend(out, in, "xterm-256color");
}

void BM_FullScreenRedrawAndFlush(benchmark::State& state) {
    FILE* out = std::fopen("/dev/null", "w");
    FILE* in = std::fopen("/dev/null", "r");
    auto backend = nullTerminal(out, in);
    if (!backend) {
        state.SkipWithError("no terminal description for xterm-256color");
        return;
    }
    TScreen::setBackend(std::move(backend));
    {
        BenchApp app;
        for (auto _ : state) {
            app.brightFrame = !app.brightFrame;
            app.redraw();
            TScreen::flush();
        }
    }
    TScreen::shutdown();
    std::fclose(out);
    std::fclose(in);
}
BENCHMARK(BM_FullScreenRedrawAndFlush)->Unit(benchmark::kMicrosecond);

// Drawing only, into the cells.
void BM_FullScreenRedrawOnly(benchmark::State& state) {
    FILE* out = std::fopen("/dev/null", "w");
    FILE* in = std::fopen("/dev/null", "r");
    auto backend = nullTerminal(out, in);
    if (!backend) {
        state.SkipWithError("no terminal description for xterm-256color");
        return;
    }
    TScreen::setBackend(std::move(backend));
    {
        BenchApp app;
        for (auto _ : state) app.redraw();
    }
    TScreen::shutdown();
    std::fclose(out);
    std::fclose(in);
}
BENCHMARK(BM_FullScreenRedrawOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
