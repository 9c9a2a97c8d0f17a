// The graphics screen in the terminal the program runs in, while the text screen is
// suspended: as a kitty graphics image, a sixel image, or coloured character cells. The
// terminal is asked once what it speaks (kitty's query, the window size in pixels, and the
// primary device attributes, which every terminal answers: sixel is attribute 4).
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "gfx/backends/display_backend.h"
#include "gfx/backends/graph_keys.h"
#include "gfx/backends/kitty_encoder.h"
#include "gfx/backends/picture_scale.h"
#include "gfx/backends/sixel_encoder.h"
#include "gfx/backends/terminal_input.h"
#include "gfx/backends/text_cells.h"

namespace gfx {

namespace {

// Writes the whole string, however many pieces the terminal takes it in. A frame cut off in the
// middle of an escape sequence would garble what follows it.
void writeAll(const std::string& s) {
    std::fflush(stdout);  // whatever the text screen left buffered goes first
    size_t at = 0;
    while (at < s.size()) {
        const ssize_t n = write(STDOUT_FILENO, s.data() + at, s.size() - at);
        if (n > 0) {
            at += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            // A non-blocking terminal may be full for the moment. Waiting up to 100 ms for room
            // avoids a busy loop, and the write is then tried again from `at`.
            pollfd fd{STDOUT_FILENO, POLLOUT, 0};
            poll(&fd, 1, 100);
        } else {
            return;  // the terminal is gone
        }
    }
}

// The defaults stand when the terminal's size cannot be read. A pixel size of 0 means unknown.
struct TerminalSize {
    int columns = 80, rows = 25, pixelWidth = 0, pixelHeight = 0;
};

// Asks the system anew on each call, so a display notices a resized window at its next frame. The
// pixel size from the probe is used only when the system reports none.
TerminalSize terminalSize(const TerminalAnswers& answers) {
    TerminalSize t;
    winsize ws{};
    // Zero columns or rows are refused here, so callers can divide by both.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        t.columns = ws.ws_col;
        t.rows = ws.ws_row;
        t.pixelWidth = ws.ws_xpixel;
        t.pixelHeight = ws.ws_ypixel;
    }
    if (t.pixelWidth == 0 || t.pixelHeight == 0) {
        t.pixelWidth = answers.pixelWidth;
        t.pixelHeight = answers.pixelHeight;
    }
    return t;
}

// Keys without echo or line editing while we read answers and keys (the text screen has set
// this already when it runs; alone we set it), restored as found.
class InputMode {
  public:
    // Only line editing and echo are switched off; the signal keys work as before. With VMIN and
    // VTIME at 0 a read returns at once, even when nothing has been typed.
    InputMode() {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        have_ = true;
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    ~InputMode() {
        if (have_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    // A copy would put the saved settings back a second time, at the end of its own life.
    InputMode(const InputMode&) = delete;
    InputMode& operator=(const InputMode&) = delete;

  private:
    termios saved_{};
    // False when standard input is no terminal; the destructor then has nothing to restore.
    bool have_ = false;
};

// What the terminal answered; asked the first time only.
const TerminalAnswers& probeTerminal(GraphKeys& keys) {
    // An incomplete result is kept as well, so a terminal that never answers costs the full wait
    // only once.
    static std::optional<TerminalAnswers> cached;
    if (cached) return *cached;
    KeyDecoder decoder;
    // The device attributes are asked last: once their answer is in, an earlier query without one
    // counts as unsupported. The kitty query offers a single RGB pixel, AAAA being base64 for
    // three zero bytes, and its id 31 is what the decoder looks for in the reply.
    writeAll("\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[14t\033[c");
    // Every terminal answers the device attributes, after the others; a generous limit covers
    // a slow link and one that never answers.
    const auto deadline = KeyDecoder::Clock::now() + std::chrono::milliseconds(1500);
    char buf[256];
    while (!decoder.answers().deviceAttributes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - KeyDecoder::Clock::now());
        // The time left is worked out anew on each round, so bytes that trickle in cannot extend
        // the wait beyond the deadline.
        if (left.count() <= 0) break;
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the loop's start, where the deadline
        // decides.
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) break;
        decoder.feed(buf, static_cast<size_t>(n), KeyDecoder::Clock::now());
    }
    // Keys typed while the answers were coming are mixed in with them. They are handed on here so
    // that they are not lost.
    for (int k : decoder.keys()) keys.push(k);
    cached = decoder.answers();
    return *cached;
}

// The codeset of the running locale comes first, but it says UTF-8 only if the program has set
// such a locale, so the environment is asked next. The first variable that is not empty decides,
// in the usual order of precedence: LC_ALL=C gives false even when LANG names UTF-8.
bool utf8Terminal() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset != nullptr &&
        (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0))
        return true;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0')
            return std::strstr(v, "UTF-8") != nullptr || std::strstr(v, "utf8") != nullptr;
    }
    return false;
}

// Accepts the null that getenv returns for an unset variable.
bool contains(const char* haystack, const char* needle) {
    return haystack != nullptr && std::strstr(haystack, needle) != nullptr;
}

// The shape asked for counts only on a UTF-8 terminal, since the block characters cannot be sent
// otherwise. With blank cells the picture consists of background colours alone.
CellShape chooseShape(TextCells cells) {
    if (!utf8Terminal()) return CellShape::blank;
    switch (cells) {
        case TextCells::sextant:
            return CellShape::sextant;
        case TextCells::quadrant:
            return CellShape::quadrant;
        case TextCells::halfBlock:
            return CellShape::halfBlock;
        case TextCells::automatic:
            break;
    }
    // Terminals that draw the sextants themselves, whatever the font.
    const char* term = std::getenv("TERM");
    const char* program = std::getenv("TERM_PROGRAM");
    const char* vte = std::getenv("VTE_VERSION");
    // Everything else, a VTE_VERSION of 6800 for example, gets the quadrants, which belong to the
    // older Block Elements of Unicode.
    if (contains(term, "kitty") || contains(term, "foot") || contains(program, "WezTerm") ||
        (vte != nullptr && std::atoi(vte) >= 7000))
        return CellShape::sextant;
    return CellShape::quadrant;
}

// The richest depth is tested first because both hints may be present: TERM=xterm-256color
// together with COLORTERM=truecolor gives direct colour.
ColourDepth chooseDepth() {
    const char* colorterm = std::getenv("COLORTERM");
    if (contains(colorterm, "truecolor") || contains(colorterm, "24bit"))
        return ColourDepth::direct;
    if (contains(std::getenv("TERM"), "256color")) return ColourDepth::palette256;
    return ColourDepth::ansi16;
}

// What the three terminal forms share: the cursor is hidden and the screen cleared on
// construction, and close() undoes this. A derived class adds its own farewell through closing(),
// which is sent before the screen is cleared.
class TerminalDisplay : public DisplayBackend {
  public:
    explicit TerminalDisplay(TerminalAnswers answers) : answers_(std::move(answers)) {
        writeAll("\033[?25l\033[0m\033[2J");
    }
    void close() override { writeAll(closing() + "\033[0m\033[2J\033[H\033[?25h"); }

  protected:
    virtual std::string closing() const { return ""; }
    TerminalSize size() const { return terminalSize(answers_); }

  private:
    TerminalAnswers answers_;
    // Lives as long as the display, so the terminal's input settings come back when the object is
    // destroyed, not in close().
    InputMode mode_;
};

// Remembers the cells on the screen, so that a frame sends only the rows that changed.
class TextDisplay final : public TerminalDisplay {
  public:
    TextDisplay(TerminalAnswers answers, CellShape shape)
        : TerminalDisplay(std::move(answers)), shape_(shape), depth_(chooseDepth()) {}
    DisplayForm form() const override { return DisplayForm::text; }
    int frameIntervalMs() const override { return 100; }
    bool wantsTexts() const override { return true; }
    void present(const Picture& picture) override {
        const TerminalSize t = size();
        std::string out;
        // The count of cells alone would not reveal every resize: 80x30 and 60x40 both have 2400.
        // Forgetting shown_ makes encodeCells send all rows. As columns_ and rows_ start at 0, the
        // first frame takes this path too.
        if (t.columns != columns_ || t.rows != rows_) {
            columns_ = t.columns;
            rows_ = t.rows;
            shown_.clear();
            out += "\033[0m\033[2J";
        }
        out += encodeCells(cellsOf(picture, shape_, columns_, rows_), columns_, rows_,
                           picture.colours, depth_, shown_);
        writeAll(out);
    }

  private:
    CellShape shape_;
    ColourDepth depth_;
    int columns_ = 0, rows_ = 0;
    std::vector<Cell> shown_;
};

class SixelDisplay final : public TerminalDisplay {
  public:
    using TerminalDisplay::TerminalDisplay;
    DisplayForm form() const override { return DisplayForm::sixel; }
    int frameIntervalMs() const override { return 200; }
    void present(const Picture& picture) override {
        const TerminalSize t = size();
        int w = picture.width, h = picture.height;
        // Without a known pixel size the picture is sent at its own size.
        if (t.pixelWidth > 0 && t.pixelHeight > 0 && t.rows > 1) {
            // Fit above the last row, so that the image never scrolls the screen; grow by
            // whole factors only, so that lines stay sharp.
            const double availW = t.pixelWidth, availH = t.pixelHeight * (t.rows - 1.0) / t.rows;
            // For 640x480 in a window of 1920x1080 pixels with 45 rows, 1056 pixels of height are
            // usable; s = min(3, 2.2) is cut to 2 and the image is 1280x960. A factor below 1
            // stays fractional, as the picture would not fit otherwise.
            double s = std::min(availW / picture.width, availH / picture.height);
            if (s >= 1) s = static_cast<int>(s);
            w = std::max(1, static_cast<int>(picture.width * s));
            h = std::max(1, static_cast<int>(picture.height * s));
        }
        // Starting from the top left corner, each frame covers the one before it.
        writeAll("\033[H" + encodeSixel(picture, w, h));
    }
};

class KittyDisplay final : public TerminalDisplay {
  public:
    using TerminalDisplay::TerminalDisplay;
    DisplayForm form() const override { return DisplayForm::kitty; }
    int frameIntervalMs() const override { return 250; }
    void present(const Picture& picture) override {
        const TerminalSize t = size();
        int columns = t.columns, rows = std::max(1, t.rows - 1);
        if (t.pixelWidth > 0 && t.pixelHeight > 0) {
            // The cells that hold the picture at its own aspect.
            const double cellW = static_cast<double>(t.pixelWidth) / t.columns;
            const double cellH = static_cast<double>(t.pixelHeight) / t.rows;
            const double boxW =
                std::min<double>(t.pixelWidth, rows * cellH * picture.width / picture.height);
            columns = std::max(1, static_cast<int>(boxW / cellW));
            rows = std::max(1, static_cast<int>(boxW * picture.height / picture.width / cellH));
            // Smaller than the picture: shrunk here, where the marked colours keep their
            // pixels, not by the terminal, which would blend them away.
            const int w = static_cast<int>(columns * cellW), h = static_cast<int>(rows * cellH);
            if (w > 0 && h > 0 && w < picture.width && h < picture.height) {
                writeAll("\033[H" + encodeKitty(resizedPicture(picture, w, h), columns, rows));
                return;
            }
        }
        writeAll("\033[H" + encodeKitty(picture, columns, rows));
    }

  protected:
    // Removes the placements and frees the image data in the terminal. q=2 suppresses the reply,
    // which would otherwise turn up as input after the display has closed.
    std::string closing() const override { return "\033_Ga=d,d=A,q=2\033\\"; }
};

// The size test also keeps begin() + 1 valid when no answer came. An answer of 62;4 has attribute
// 4, while a lone 4 is only a class.
bool hasAttribute(const TerminalAnswers& a, int n) {
    // The first number is the terminal's class; the features follow.
    return a.attributes.size() > 1 &&
           std::find(a.attributes.begin() + 1, a.attributes.end(), n) != a.attributes.end();
}

}  // namespace

// Output must be a terminal, input need not be: without it nothing is asked, the answers stay
// empty and the automatic choice falls to text. A form named by the caller is taken as it is,
// whatever the terminal answered.
std::unique_ptr<DisplayBackend> openTerminalDisplay(DisplayForm form, TextCells cells,
                                                    GraphKeys& keys) {
    if (!isatty(STDOUT_FILENO)) return nullptr;
    TerminalAnswers answers;
    if (isatty(STDIN_FILENO)) {
        // Ends with this block, so the original settings are back before the display makes its own
        // InputMode and saves them.
        const InputMode mode;
        answers = probeTerminal(keys);
    }
    if (form == DisplayForm::automatic)
        form = answers.kittyGraphics      ? DisplayForm::kitty
               : hasAttribute(answers, 4) ? DisplayForm::sixel
                                          : DisplayForm::text;
    switch (form) {
        case DisplayForm::kitty:
            return std::make_unique<KittyDisplay>(answers);
        case DisplayForm::sixel:
            return std::make_unique<SixelDisplay>(answers);
        case DisplayForm::text:
            return std::make_unique<TextDisplay>(answers, chooseShape(cells));
        // A form that is not shown in the terminal gives no display.
        default:
            return nullptr;
    }
}

}  // namespace gfx
