// The terminal over ncursesw: CP866 cells shown as Unicode in 16 colours (8 colours and bold
// where the terminal has no more), keys and mouse turned into the PC's events, resize, and a
// message instead of the screen while the terminal is smaller than 80x25.
#include <fcntl.h>
#include <langinfo.h>
#include <ncurses.h>
#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "tv/cp866.h"
#include "tv/key_translate.h"
#include "tv/screen.h"
#include "tv/terminal_keys.h"
#include "tv/terminal_restore.h"

namespace tv {

namespace {

constexpr TPoint kScreenSize{80, 25};
// Mouse reports: press/release, motion while a button is held, and SGR coordinates.
constexpr const char* kMouseOn = "\033[?1002h\033[?1006h";
// Besides undoing the two modes of kMouseOn, this clears 1000, the plain press and release
// reporting that curses may have turned on itself after mousemask.
constexpr const char* kMouseOff = "\033[?1006l\033[?1002l\033[?1000l";

// The curses colour of each PC colour 0..7 (PC: blue is 1, red 4; curses: red 1, blue 4).
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// nl_langinfo reports the codeset of the current LC_CTYPE, so the answer can change after each
// setlocale; start asks once before its fallback and once after it.
bool localeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr &&
           (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// One curses screen shared between threads. The methods that draw or read keys hold cursesMutex_,
// because curses keeps global state; waitForInput and wake stay outside it, so a frame can be
// drawn while the input side sleeps. start must succeed before the rest is useful: until screen_
// is set, present, pollEvent, suspend and resume return without doing anything.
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
    void writeRaw(const char* s);

    SCREEN* screen_ = nullptr;
    FILE* out_ = nullptr;
    FILE* in_ = nullptr;
    std::mutex cursesMutex_;
    int wakePipe_[2] = {-1, -1};
    bool utf8_ = true;
    bool sixteenColors_ = false;
    // When true, pair numbers are shifted up by one so that pair 0, which curses reserves for the
    // default colours, is never needed. setUpColors and pairOf must use the same shift.
    bool pairsFromOne_ = true;
    std::vector<TScreenCell> shown_;  // what the terminal shows, for drawing only changes
    bool repaintAll_ = true;
    // Set by pollEvent on a resize and handed out once by takeRepaintRequest; repaintAll_ is the
    // separate flag that present uses up.
    bool repaintRequested_ = false;
    bool showingTooSmall_ = false;
    bool suspended_ = false;
    // Buttons held now. Motion reports do not name a button, so translateMouse fills it in from
    // here.
    uchar mouseButtons_ = 0;
    // The last value given to curs_set, or -1 before the first call. Code that calls curs_set must
    // update it too, or present will skip a change it should make.
    int lastCursorVisibility_ = -1;
};

// Also runs after a failed start, when screen_ is still null and only the disarming and the pipe
// remain. Mouse reporting goes off before endwin, and delscreen comes after it, since it frees the
// screen that endwin still uses.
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

// Sends bytes that curses knows nothing about and flushes at once, so they do not linger in the
// stdio buffer.
void TerminalBackend::writeRaw(const char* s) {
    if (out_ == nullptr) return;
    std::fputs(s, out_);
    std::fflush(out_);
}

bool TerminalBackend::start(FILE* out, FILE* in, const char* termType) {
    // With no explicit type newterm takes it from TERM, so without either there is nothing to
    // start with.
    if (termType == nullptr && std::getenv("TERM") == nullptr) return false;
    // Wide characters need a UTF-8 character type; numbers and messages keep the C locale.
    std::setlocale(LC_CTYPE, "");
    if (!localeIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
    utf8_ = localeIsUtf8();
    out_ = out;
    in_ = in;
    const bool isTerminal = isatty(fileno(in_));
    // Only a caller that names the terminal type may pass an input that is not a terminal.
    if (termType == nullptr && !isTerminal) return false;
    // The bytes that undo our screen, for the emergency ways out.
    std::string reset = kMouseOff;
    // Resets the attributes, shows the cursor and leaves the alternate screen, then moves to a
    // fresh line for whatever is printed next.
    reset += "\033[0m\033[?25h\033[?1049l\r\n";
    // Armed before newterm, so that the undo bytes are in place by the time curses changes the
    // terminal; a failed newterm disarms it again.
    if (isTerminal) armTerminalRestore(fileno(in_), reset.c_str());
    screen_ = newterm(termType, out_, in_);
    if (screen_ == nullptr) {
        disarmTerminalRestore();
        return false;
    }
    set_term(screen_);
    // In raw mode Ctrl-C, Ctrl-Z and the like arrive as keys instead of raising signals.
    raw();
    noecho();
    // Keeps Enter as a carriage return, so it can be told from Ctrl-J.
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    // Reads return ERR at once when nothing is waiting. pollEvent relies on this both to end its
    // loop and to recognise a lone ESC.
    nodelay(stdscr, TRUE);
    // Milliseconds that curses waits after ESC for the rest of a function key sequence; a longer
    // wait would make a plain ESC feel slow.
    set_escdelay(25);
    meta(stdscr, TRUE);
    curs_set(0);
    lastCursorVisibility_ = 0;
    setUpColors();
    // Turns off click detection, so that press and release come as separate reports without delay.
    mouseinterval(0);
    mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
    writeRaw(kMouseOn);
    if (pipe(wakePipe_) == 0) {
        // Both ends are non-blocking: wake must not stall on a full pipe, and the draining loop in
        // waitForInput must stop when the pipe is empty. If pipe fails, the descriptors stay -1
        // and only input is polled.
        for (int fd : wakePipe_) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    shown_.assign(static_cast<size_t>(kScreenSize.x) * kScreenSize.y, 0);
    return true;
}

void TerminalBackend::setUpColors() {
    if (!has_colors()) return;
    start_color();
    // The 256 combinations take pairs 1 to 256, and 257 pairs are needed because pair 0 is left
    // out. Bright colours are the dark ones plus 8: foreground 9 becomes COLOR_BLUE + 8, that is
    // 12.
    sixteenColors_ = COLORS >= 16 && COLOR_PAIRS >= 257;
    if (sixteenColors_) {
        for (int bg = 0; bg < 16; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                init_pair(static_cast<short>(1 + fg + bg * 16),
                          static_cast<short>(kCursesColor[fg & 7] + (fg & 8)),
                          static_cast<short>(kCursesColor[bg & 7] + (bg & 8)));
        return;
    }
    // With exactly 64 pairs there is no room for the shift, so numbering starts at 0 and black on
    // black falls on the reserved pair 0, which the loop skips.
    pairsFromOne_ = COLOR_PAIRS > 64;
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 8; ++fg) {
            int pair = fg + bg * 8 + (pairsFromOne_ ? 1 : 0);
            if (pair == 0 || pair >= COLOR_PAIRS) continue;
            init_pair(static_cast<short>(pair), kCursesColor[fg], kCursesColor[bg]);
        }
    }
}

// Returns the pair that setUpColors made for the attribute and puts bold or reverse in extra. For
// 0x1E (foreground 14, background 1) sixteen colours give 1 + 14 + 16 = 31; eight colours give
// bold and 6 + 8 + 1 = 15.
int TerminalBackend::pairOf(uchar attr, attr_t& extra) const {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
    extra = 0;
    if (!has_colors()) {
        // Without colours only light backgrounds show as reverse: 0x70 is reversed, while 0x1F is
        // merely bold.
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

// Called by present with the mutex and the output gate already held. The two lines sit around the
// middle: at 10 rows they go to rows 4 and 5. The clamps keep both rows on the screen however few
// there are.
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
    // shown_ is left alone here, so it no longer matches the terminal; showingTooSmall_ remembers
    // that a full repaint is due once the window is large enough.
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
    // Holds one whole row, the longest run possible, since a run never crosses a row end.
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
                // Recorded as the run is built, so the next frame compares against what this one
                // put into the curses window.
                shownRow[x] = row[x];
                ++x;
            }
            mvadd_wchnstr(y, start, run, n);
            changed = true;
        }
    }
    repaintAll_ = false;
    // Values of curs_set: 0 is invisible, 1 normal, 2 very visible, here the block.
    const int visibility = shape == CursorShape::hidden ? 0 : shape == CursorShape::block ? 2 : 1;
    if (visibility != lastCursorVisibility_) {
        curs_set(visibility);
        lastCursorVisibility_ = visibility;
        changed = true;
    }
    if (visibility != 0) {
        int cy, cx;
        getyx(stdscr, cy, cx);
        // mvadd_wchnstr leaves the curses position at the start of the last run, so after any
        // drawing the cursor has to be put back before refresh.
        if (cy != cursor.y || cx != cursor.x || changed) {
            move(cursor.y, cursor.x);
            changed = true;
        }
    }
    if (changed) refresh();
}

// Turns one curses report into one event and returns false for reports without an event. A press
// or release event names just the button that changed, while a motion event carries all the
// buttons held.
bool TerminalBackend::translateMouse(TEvent& event) {
    MEVENT m;
    if (getmouse(&m) != OK) return false;
    event = TEvent{};
    event.mouse.where = TPoint{m.x, m.y};
    if (m.bstate & BUTTON_SHIFT) event.mouse.controlKeyState |= kbLeftShift;
    if (m.bstate & BUTTON_CTRL) event.mouse.controlKeyState |= kbCtrlShift;
    if (m.bstate & BUTTON_ALT) event.mouse.controlKeyState |= kbAltShift;
    struct {
        mmask_t pressed, released;
        uchar button;
    } const buttons[] = {{BUTTON1_PRESSED, BUTTON1_RELEASED, mbLeftButton},
                         {BUTTON3_PRESSED, BUTTON3_RELEASED, mbRightButton},
                         {BUTTON2_PRESSED, BUTTON2_RELEASED, mbMiddleButton}};
    for (const auto& b : buttons) {
        if (m.bstate & b.pressed) {
            mouseButtons_ |= b.button;
            event.what = evMouseDown;
            event.mouse.buttons = b.button;
            return true;
        }
        if (m.bstate & b.released) {
            mouseButtons_ &= static_cast<uchar>(~b.button);
            event.what = evMouseUp;
            event.mouse.buttons = b.button;
            return true;
        }
    }
    if (m.bstate & REPORT_MOUSE_POSITION) {
        event.what = evMouseMove;
        event.mouse.buttons = mouseButtons_;
        return true;
    }
    return false;  // the wheel and the rest
}

// Reads until an input yields an event or nothing is left. Inputs without an event, such as a
// resize, are consumed on the way, so false means the queue is empty, or that there is no active
// screen.
bool TerminalBackend::pollEvent(TEvent& event) {
    std::lock_guard<std::mutex> lock(cursesMutex_);
    if (screen_ == nullptr || suspended_) return false;
    for (;;) {
        wint_t wc;
        int r = wget_wch(stdscr, &wc);
        if (r == ERR) return false;
        bool alt = false;
        if (r == OK && wc == 27) {
            // ESC and at once another key: Alt with that key.
            wint_t next;
            // If nothing follows, this returns ERR and the ESC stays a plain key; ESC followed by
            // x becomes Alt-X.
            int r2 = wget_wch(stdscr, &next);
            if (r2 != ERR) {
                alt = true;
                r = r2;
                wc = next;
            }
        }
        // While the message is showing, keys and mouse are dropped so that they cannot act on a
        // screen the user does not see; the resize must pass, since it asks for the repaint.
        if (tooSmall() && !(r == KEY_CODE_YES && wc == KEY_RESIZE)) continue;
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
            if (keyEventFromCurses(static_cast<int>(wc), keyname(static_cast<int>(wc)), alt, event))
                return true;
            continue;
        }
        char32_t u = static_cast<char32_t>(wc);
        // An 8-bit terminal sends Alt as the high bit.
        if (!utf8_ && u >= 0x80 && u < 0x100 && !alt) {
            // For example 0xF8 becomes Alt with 0x78, the letter x.
            alt = true;
            u &= 0x7F;
        }
        if (keyEventFromChar(u, alt, event)) return true;
    }
}

// Sleeps until input arrives, wake is called or the time runs out; a negative timeout has no
// limit. It reads no keys, so pollEvent must follow.
void TerminalBackend::waitForInput(int timeoutMs) {
    pollfd fds[2] = {{fileno(in_), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    int n = poll(fds, wakePipe_[0] >= 0 ? 2 : 1, timeoutMs);
    if (n > 0 && (fds[1].revents & POLLIN)) {
        char drain[64];
        // Empties the pipe, so that several wakes end one wait and do not cut short the next ones.
        while (read(wakePipe_[0], drain, sizeof drain) > 0) {
        }
    }
}

void TerminalBackend::wake() {
    if (wakePipe_[1] >= 0) {
        // The result may be ignored: if the pipe is full, unread bytes are already there to end
        // the wait.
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
    // Kept in step with curs_set above, so that present after resume sets the cursor shape again
    // if it differs.
    lastCursorVisibility_ = 1;
    refresh();
}

void TerminalBackend::resume() {
    std::lock_guard<std::mutex> lock(cursesMutex_);
    const TerminalOutput output;
    if (screen_ == nullptr || !suspended_ || !output.open()) return;
    suspended_ = false;
    // Others may have written to the terminal, so curses must not trust its own picture of it: the
    // next refresh redraws from scratch. repaintAll_ is needed as well, because suspend erased the
    // window while shown_ kept the old cells.
    clearok(curscr, TRUE);
    repaintAll_ = true;
    writeRaw(kMouseOn);
}

}  // namespace

std::unique_ptr<ScreenBackend> makeTerminalBackend() {
    auto backend = std::make_unique<TerminalBackend>();
    // On failure the backend is destroyed on return, which releases whatever start had set up.
    if (!backend->start(stdout, stdin, nullptr)) return nullptr;
    return backend;
}

std::unique_ptr<ScreenBackend> makeTerminalBackend(FILE* out, FILE* in, const char* termType) {
    auto backend = std::make_unique<TerminalBackend>();
    if (!backend->start(out, in, termType)) return nullptr;
    return backend;
}

}  // namespace tv
