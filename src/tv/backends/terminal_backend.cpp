// The terminal over ncursesw: CP866 cells shown as Unicode in 16 colours (8 colours and bold
// where the terminal has no more), keys and mouse turned into the PC's events, resize, and a
// message instead of the screen while the terminal is smaller than 80x25.
#include <fcntl.h>
#include <langinfo.h>
#include <ncurses.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "text/cp866.h"
#include "tv/backends/key_translate.h"
#include "tv/backends/terminal_keys.h"
#include "tv/backends/terminal_restore.h"
#include "tv/backends/terminal_sequence.h"
#include "tv/screen.h"

namespace tv {

namespace {

constexpr TPoint kScreenSize{80, 25};
// How long the rest of an escape sequence may take to follow its first characters.
constexpr int kSequencePauseMs = 50;
// Mouse reports: press/release, motion while a button is held, and SGR coordinates.
constexpr const char* kMouseOn = "\033[?1002h\033[?1006h";
constexpr const char* kMouseOff = "\033[?1006l\033[?1002l\033[?1000l";

// The curses colour of each PC colour 0..7 (PC: blue is 1, red 4; curses: red 1, blue 4).
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool localeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr &&
           (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// A string capability of the terminal's description (once curses has read it), or `fallback`
// where it has none.
std::string capability(bool described, const char* name, const char* fallback) {
    if (!described) return fallback;
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return fallback;
    return s;
}

// The bytes that undo our screen when the program ends other than through endwin (a signal, a
// crash, exit()): mouse reports off, colours reset, the keypad back in normal mode (arrows send
// ESC [ A again), the cursor shown, the alternate screen left.
// Before the description is read, xterm's bytes stand in.
std::string resetSequence(bool described) {
    std::string reset = kMouseOff;
    reset += "\033[0m";
    reset += capability(described, "rmkx", "\033[?1l\033>");
    reset += capability(described, "cnorm", "\033[?25h");
    reset += capability(described, "rmcup", "\033[?1049l");
    reset += "\r\n";
    return reset;
}

class TerminalBackend final : public ScreenBackend {
  public:
    ~TerminalBackend() override;
    bool start(FILE* out, FILE* in, const char* termType);

    TPoint size() const override { return kScreenSize; }
    void present(const TScreenCell* cells, TPoint cursor, CursorShape shape) override;
    bool pollEvent(TEvent& event) override;
    void waitForInput(int timeoutMs) override;
    void wake() override;
    bool takeRepaintRequest() override;
    void suspend() override;
    void resume() override;

  private:
    bool tooSmall() const { return LINES < kScreenSize.y || COLS < kScreenSize.x; }
    void setUpColors();
    int pairOf(uchar attr, attr_t& extra) const;
    void drawTooSmallMessage();
    bool translateMouse(TEvent& event);
    bool keyFromCurses(int code, bool alt, TEvent& event);
    bool readEscapeSequence(TEvent& event);
    bool nextInput(TEvent& event);
    bool takePending(TEvent& event);
    void writeRaw(const char* s);

    SCREEN* screen_ = nullptr;
    FILE* out_ = nullptr;
    FILE* in_ = nullptr;
    std::mutex cursesMutex_;
    int wakePipe_[2] = {-1, -1};
    bool utf8_ = true;
    bool sixteenColors_ = false;
    bool pairsFromOne_ = true;
    std::vector<TScreenCell> shown_;  // what the terminal shows, for drawing only changes
    bool repaintAll_ = true;
    bool repaintRequested_ = false;
    bool showingTooSmall_ = false;
    bool suspended_ = false;
    MouseReportTracker mouse_;
    std::deque<TEvent> pending_;  // events decoded ahead of their turn
    int lastCursorVisibility_ = -1;
};

TerminalBackend::~TerminalBackend() {
    std::lock_guard<std::mutex> lock(cursesMutex_);
    if (screen_ != nullptr) {
        writeRaw(kMouseOff);
        curs_set(1);
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
    }
    disarmTerminalRestore();
    for (int fd : wakePipe_)
        if (fd >= 0) close(fd);
}

void TerminalBackend::writeRaw(const char* s) {
    if (out_ == nullptr) return;
    std::fputs(s, out_);
    std::fflush(out_);
}

bool TerminalBackend::start(FILE* out, FILE* in, const char* termType) {
    if (termType == nullptr && std::getenv("TERM") == nullptr) return false;
    // Wide characters need a UTF-8 character type; numbers and messages keep the C locale.
    std::setlocale(LC_CTYPE, "");
    if (!localeIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
    utf8_ = localeIsUtf8();
    out_ = out;
    in_ = in;
    const bool isTerminal = isatty(fileno(in_));
    if (termType == nullptr && !isTerminal) return false;
    // The bytes that undo our screen, for the emergency ways out.
    if (isTerminal) armTerminalRestore(fileno(in_), resetSequence(false).c_str());
    screen_ = newterm(termType, out_, in_);
    if (screen_ == nullptr) {
        disarmTerminalRestore();
        return false;
    }
    set_term(screen_);
    if (isTerminal) setTerminalResetSequence(resetSequence(true).c_str());
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    meta(stdscr, TRUE);
    curs_set(0);
    lastCursorVisibility_ = 0;
    setUpColors();
    mouseinterval(0);
    mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
    writeRaw(kMouseOn);
    if (pipe(wakePipe_) == 0) {
        for (int fd : wakePipe_) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    shown_.assign(static_cast<size_t>(kScreenSize.x) * kScreenSize.y, 0);
    return true;
}

void TerminalBackend::setUpColors() {
    if (!has_colors()) return;
    start_color();
    sixteenColors_ = COLORS >= 16 && COLOR_PAIRS >= 257;
    if (sixteenColors_) {
        for (int bg = 0; bg < 16; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                init_pair(static_cast<short>(1 + fg + bg * 16),
                          static_cast<short>(kCursesColor[fg & 7] + (fg & 8)),
                          static_cast<short>(kCursesColor[bg & 7] + (bg & 8)));
        return;
    }
    pairsFromOne_ = COLOR_PAIRS > 64;
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 8; ++fg) {
            int pair = fg + bg * 8 + (pairsFromOne_ ? 1 : 0);
            if (pair == 0 || pair >= COLOR_PAIRS) continue;
            init_pair(static_cast<short>(pair), kCursesColor[fg], kCursesColor[bg]);
        }
    }
}

int TerminalBackend::pairOf(uchar attr, attr_t& extra) const {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
    extra = 0;
    if (!has_colors()) {
        if (bg >= 7 || (bg & 8)) extra |= A_REVERSE;
        if (fg & 8) extra |= A_BOLD;
        return 0;
    }
    if (sixteenColors_) return 1 + fg + bg * 16;
    // Eight colours: a bright foreground becomes bold, a bright background its dark colour.
    if (fg & 8) extra |= A_BOLD;
    int pair = (fg & 7) + (bg & 7) * 8 + (pairsFromOne_ ? 1 : 0);
    return pair < COLOR_PAIRS ? pair : 0;
}

void TerminalBackend::drawTooSmallMessage() {
    erase();
    char text[96];
    std::snprintf(text, sizeof text, "Terminal %dx%d is too small: 80x25 needed", COLS, LINES);
    const char* ru = "Увеличьте окно терминала до 80x25";
    int y = LINES / 2;
    mvaddnstr(std::max(0, y - 1), 0, text, COLS);
    if (utf8_) mvaddnstr(std::min(LINES - 1, y), 0, ru, -1);
    refresh();
    showingTooSmall_ = true;
}

void TerminalBackend::present(const TScreenCell* cells, TPoint cursor, CursorShape shape) {
    std::lock_guard<std::mutex> lock(cursesMutex_);
    // The presenter thread draws while a crash or a signal may be giving the terminal back on
    // another thread: the gate keeps a frame from landing on the restored screen.
    const TerminalOutput output;
    if (screen_ == nullptr || suspended_ || !output.open()) return;
    if (tooSmall()) {
        drawTooSmallMessage();
        return;
    }
    if (showingTooSmall_) {
        showingTooSmall_ = false;
        repaintAll_ = true;
        clear();
    }
    bool changed = false;
    cchar_t run[kScreenSize.x];
    for (int y = 0; y < kScreenSize.y; ++y) {
        const TScreenCell* row = cells + y * kScreenSize.x;
        TScreenCell* shownRow = shown_.data() + y * kScreenSize.x;
        int x = 0;
        while (x < kScreenSize.x) {
            if (!repaintAll_ && row[x] == shownRow[x]) {
                ++x;
                continue;
            }
            // A run of changed cells, written in one call.
            int start = x, n = 0;
            while (x < kScreenSize.x && (repaintAll_ || row[x] != shownRow[x])) {
                attr_t extra;
                int pair = pairOf(static_cast<uchar>(row[x] >> 8), extra);
                wchar_t wc[2] = {static_cast<wchar_t>(cp866Glyph(static_cast<uchar>(row[x]))), 0};
                if (!utf8_ && wc[0] > 0x7F) wc[0] = L'?';
                setcchar(&run[n++], wc, extra, static_cast<short>(pair), nullptr);
                shownRow[x] = row[x];
                ++x;
            }
            mvadd_wchnstr(y, start, run, n);
            changed = true;
        }
    }
    repaintAll_ = false;
    const int visibility = shape == CursorShape::hidden ? 0 : shape == CursorShape::block ? 2 : 1;
    if (visibility != lastCursorVisibility_) {
        curs_set(visibility);
        lastCursorVisibility_ = visibility;
        changed = true;
    }
    if (visibility != 0) {
        int cy, cx;
        getyx(stdscr, cy, cx);
        if (cy != cursor.y || cx != cursor.x || changed) {
            move(cursor.y, cursor.x);
            changed = true;
        }
    }
    if (changed) refresh();
}

bool TerminalBackend::translateMouse(TEvent& event) {
    // A report that terminfo's kmous named, decoded by ncurses.
    MEVENT m;
    if (getmouse(&m) != OK) return false;
    MouseReport report;
    report.x = m.x;
    report.y = m.y;
    if (m.bstate & BUTTON_SHIFT) report.shiftState |= kbLeftShift;
    if (m.bstate & BUTTON_CTRL) report.shiftState |= kbCtrlShift;
    if (m.bstate & BUTTON_ALT) report.shiftState |= kbAltShift;
    struct {
        mmask_t pressed, released, clicked;
        int button;
    } const buttons[] = {
        {BUTTON1_PRESSED, BUTTON1_RELEASED, BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED, 0},
        {BUTTON2_PRESSED, BUTTON2_RELEASED, BUTTON2_CLICKED | BUTTON2_DOUBLE_CLICKED, 1},
        {BUTTON3_PRESSED, BUTTON3_RELEASED, BUTTON3_CLICKED | BUTTON3_DOUBLE_CLICKED, 2}};
    for (const auto& b : buttons) {
        if (m.bstate & b.clicked) {
            // Press and release came in one read and ncurses made a click of them: both, in turn.
            report.button = b.button;
            TEvent up;
            if (!mouse_.toEvent(report, event)) return false;
            report.release = true;
            if (mouse_.toEvent(report, up)) pending_.push_back(up);
            return true;
        }
        if (m.bstate & (b.pressed | b.released)) {
            report.button = b.button;
            report.release = (m.bstate & b.released) != 0;
            return mouse_.toEvent(report, event);
        }
    }
    if (m.bstate & REPORT_MOUSE_POSITION) {
        report.motion = true;
        return mouse_.toEvent(report, event);
    }
    return false;  // the wheel and the rest
}

bool TerminalBackend::keyFromCurses(int code, bool alt, TEvent& event) {
    // The sequence terminfo says the key sends, decoded as the same sequence from any terminal
    // is (the Linux console's F13..F20 are Shift+F3..F10, not Shift+F1..F8).
    if (char* sent = keybound(code, 0)) {
        std::u32string sequence;
        for (const char* p = sent; *p != 0; ++p)
            sequence += static_cast<char32_t>(static_cast<unsigned char>(*p));
        std::free(sent);
        if (!sequence.empty() && sequence[0] == 0x1B) {
            DecodedSequence d =
                decodeTerminalSequence(sequence, true, alt ? kbAltShift : ushort{0});
            if (d.kind == DecodedSequence::key && d.length == sequence.size()) {
                event = d.event;
                return true;
            }
        }
    }
    return keyEventFromCurses(code, keyname(code), alt, event);
}

bool TerminalBackend::readEscapeSequence(TEvent& event) {
    // ncurses hands on an ESC it could not match with terminfo's keys, the rest of the sequence
    // after it. The rest normally waits in its buffer; a terminal over a slow line gets a moment.
    std::u32string sequence(1, U'\033');
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kSequencePauseMs);
    DecodedSequence d;
    for (;;) {
        d = decodeTerminalSequence(sequence, false);
        if (d.kind != DecodedSequence::incomplete) break;
        wint_t next;
        const int r = wget_wch(stdscr, &next);
        if (r == OK) {
            sequence += static_cast<char32_t>(next);
            continue;
        }
        if (r == KEY_CODE_YES) {
            // ESC before a key terminfo knows: Alt with it. Inside a sequence: the sequence
            // ended there, and the key is read next.
            if (sequence.size() == 1 && next != KEY_MOUSE && next != KEY_RESIZE)
                return keyFromCurses(static_cast<int>(next), true, event);
            ungetch(static_cast<int>(next));
            d = decodeTerminalSequence(sequence, true);
            break;
        }
        // Nothing more now. ncurses has waited its escape delay after a lone ESC already.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            giveUp - std::chrono::steady_clock::now());
        if (sequence.size() == 1 || left.count() <= 0) {
            d = decodeTerminalSequence(sequence, true);
            break;
        }
        pollfd fd{fileno(in_), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
    // What follows a sequence that ended early is read again as input of its own.
    for (size_t i = sequence.size(); i > d.length; --i)
        unget_wch(static_cast<wchar_t>(sequence[i - 1]));
    if (d.kind == DecodedSequence::key) {
        event = d.event;
        return true;
    }
    if (d.kind == DecodedSequence::mouse) return mouse_.toEvent(d.report, event);
    return false;  // taken whole, never typed
}

bool TerminalBackend::nextInput(TEvent& event) {
    for (;;) {
        wint_t wc;
        const int r = wget_wch(stdscr, &wc);
        if (r == ERR) return false;
        if (r == KEY_CODE_YES) {
            if (wc == KEY_RESIZE) {
                repaintAll_ = true;
                repaintRequested_ = true;
                continue;
            }
            if (wc == KEY_MOUSE) {
                if (translateMouse(event)) return true;
                continue;
            }
            if (keyFromCurses(static_cast<int>(wc), false, event)) return true;
            continue;
        }
        if (wc == 0x1B) {
            if (readEscapeSequence(event)) return true;
            continue;
        }
        char32_t u = static_cast<char32_t>(wc);
        bool alt = false;
        // An 8-bit terminal sends Alt as the high bit.
        if (!utf8_ && u >= 0x80 && u < 0x100) {
            alt = true;
            u &= 0x7F;
        }
        if (keyEventFromChar(u, alt, event)) return true;
    }
}

bool TerminalBackend::takePending(TEvent& event) {
    if (pending_.empty()) return false;
    event = pending_.front();
    pending_.pop_front();
    return true;
}

bool TerminalBackend::pollEvent(TEvent& event) {
    std::lock_guard<std::mutex> lock(cursesMutex_);
    if (screen_ == nullptr || suspended_) return false;
    TEvent e;
    while (takePending(e) || nextInput(e)) {
        // Too small to be seen, the program takes only the keys that leave it.
        if (tooSmall() && !quitWhileTooSmall(e)) continue;
        event = e;
        return true;
    }
    return false;
}

void TerminalBackend::waitForInput(int timeoutMs) {
    pollfd fds[2] = {{fileno(in_), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    int n = poll(fds, wakePipe_[0] >= 0 ? 2 : 1, timeoutMs);
    if (n > 0 && (fds[1].revents & POLLIN)) {
        char drain[64];
        while (read(wakePipe_[0], drain, sizeof drain) > 0) {
        }
    }
}

void TerminalBackend::wake() {
    if (wakePipe_[1] >= 0) {
        ssize_t ignored = write(wakePipe_[1], "w", 1);
        (void)ignored;
    }
}

bool TerminalBackend::takeRepaintRequest() {
    std::lock_guard<std::mutex> lock(cursesMutex_);
    bool r = repaintRequested_;
    repaintRequested_ = false;
    return r;
}

void TerminalBackend::suspend() {
    // The screen is left to others (the graphics screen draws in the terminal); input goes on, so
    // that the keyboard poll still answers.
    std::lock_guard<std::mutex> lock(cursesMutex_);
    const TerminalOutput output;
    if (screen_ == nullptr || suspended_ || !output.open()) return;
    suspended_ = true;
    attrset(A_NORMAL);
    bkgdset(' ');
    erase();
    curs_set(1);
    lastCursorVisibility_ = 1;
    refresh();
}

void TerminalBackend::resume() {
    std::lock_guard<std::mutex> lock(cursesMutex_);
    const TerminalOutput output;
    if (screen_ == nullptr || !suspended_ || !output.open()) return;
    suspended_ = false;
    clearok(curscr, TRUE);
    repaintAll_ = true;
    writeRaw(kMouseOn);
}

}  // namespace

std::unique_ptr<ScreenBackend> makeTerminalBackend() {
    auto backend = std::make_unique<TerminalBackend>();
    if (!backend->start(stdout, stdin, nullptr)) return nullptr;
    return backend;
}

std::unique_ptr<ScreenBackend> makeTerminalBackend(FILE* out, FILE* in, const char* termType) {
    auto backend = std::make_unique<TerminalBackend>();
    if (!backend->start(out, in, termType)) return nullptr;
    return backend;
}

}  // namespace tv
