// The BGI calls: initialisation, the drawing state and the primitives. Each call takes the
// state's lock, draws into the screen and tells the display session.
#include "gfx/graphics.h"

#include <algorithm>

#include "gfx/backends/display_session.h"
#include "gfx/display.h"
#include "gfx/graph_state.h"

namespace gfx {

// Works whether or not the screen is open, but initgraph empties the list through
// resetDrawingState, so marks have to be set after it. The given order is kept, and a repeated
// colour stays repeated.
void setMarkColours(std::initializer_list<int> colours) {
    GraphState& s = graphState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.marks.clear();
        for (int c : colours) s.marks.push_back(static_cast<uint8_t>(c & 15));
    }
    // The inner scope has released the mutex by this point.
    noteScreenChanged();
}

namespace {

// A drawing call: holds the lock, refuses while the screen is closed, and tells the display.
class Drawing {
  public:
    // A closed screen only records grNoInitGraph here; the call itself goes on, so each primitive
    // has to test ok() before it touches the pixels. The mutex is not recursive: a thread must not
    // create a second Drawing or Reading while one is alive.
    Drawing() : s_(graphState()), lock_(s_.mutex) {
        if (!s_.open) s_.error = grNoInitGraph;
    }
    // The body runs before lock_ is destroyed, so open is read and the display told with the mutex
    // still held; noteScreenChanged must therefore not lock it. The notice also goes out when
    // clipping or a refused argument left the picture unchanged.
    ~Drawing() {
        if (s_.open) noteScreenChanged();
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    bool ok() const { return s_.open; }
    GraphState* operator->() { return &s_; }
    GraphState& state() { return s_; }

  private:
    // Declared before lock_ because members are initialised in this order and the lock is taken
    // through s_.
    GraphState& s_;
    std::lock_guard<std::mutex> lock_;
};

// The lock alone, without the open check or the notice to the display. It also serves setters
// whose change is not visible until something is drawn. In `Reading()->x` the temporary lives to
// the end of the full expression, so a returned value is copied before the unlock.
class Reading {
  public:
    Reading() : s_(graphState()), lock_(s_.mutex) {}
    GraphState* operator->() { return &s_; }

  private:
    GraphState& s_;
    std::lock_guard<std::mutex> lock_;
};

// Keeps the low four bits, so out-of-range numbers wrap: 16 becomes 0 and -1 becomes 15.
uint8_t nibble(int colour) {
    return static_cast<uint8_t>(colour & 15);
}

// Reads 2 * numpoints ints; a null array or a count of zero or less gives an empty list.
std::vector<Point> pointsOf(int numpoints, const int* polypoints) {
    std::vector<Point> pts;
    if (polypoints == nullptr) return pts;
    for (int i = 0; i < numpoints; ++i) pts.push_back({polypoints[2 * i], polypoints[2 * i + 1]});
    return pts;
}

}  // namespace

}  // namespace gfx

using gfx::Drawing;
using gfx::graphState;
using gfx::nibble;
using gfx::Reading;

void EGAVGA_driver() {}
void small_font() {}

int registerbgidriver(void (*driver)()) {
    if (driver == &EGAVGA_driver) return VGA;
    Reading()->error = grInvalidDriver;
    return grInvalidDriver;
}

int registerbgifont(void (*font)()) {
    if (font == &small_font) return SMALL_FONT;
    Reading()->error = grInvalidFont;
    return grInvalidFont;
}

void initgraph(int* graphdriver, int* graphmode, const char* /*pathtodriver*/) {
    // closegraph takes the mutex itself, so no Reading may be alive here.
    if (graphState().open) closegraph();
    auto fail = [&](int code) {
        Reading()->error = code;
        if (graphdriver != nullptr) *graphdriver = code;
    };
    // A null graphdriver counts as DETECT, and with DETECT the incoming mode is not looked at.
    const int driver = graphdriver != nullptr ? *graphdriver : DETECT;
    if (driver != DETECT && driver != VGA) return fail(grNotDetected);
    if (driver == VGA && (graphmode == nullptr || *graphmode != VGAHI)) return fail(grInvalidMode);
    {
        // The screen is blank and the state at its defaults before the display starts. The scope
        // ends the lock before startDisplay, and open stays false until that succeeds, so a failed
        // start leaves the drawing calls refused.
        Reading s;
        s->resetDrawingState();
        s->screen.clear(0);
        s->error = grOk;
    }
    gfx::DisplayForm opened = gfx::DisplayForm::headless;
    if (!gfx::startDisplay(gfx::displayPreference(), opened)) return fail(grNotDetected);
    {
        Reading s;
        s->open = true;
        s->recordTexts = gfx::displayWantsTexts();
    }
    gfx::noteScreenChanged();
    if (graphdriver != nullptr) *graphdriver = VGA;
    if (graphmode != nullptr) *graphmode = VGAHI;
}

void closegraph() {
    {
        Reading s;
        // A second call ends here, so stopDisplay runs once per opened screen. The pixels are not
        // cleared; only the recorded texts go.
        if (!s->open) return;
        s->open = false;
        s->recordTexts = false;
        s->texts.clear();
    }
    gfx::stopDisplay();
}

int graphresult() {
    Reading s;
    const int e = s->error;
    s->error = grOk;
    return e;
}

const char* grapherrormsg(int errorcode) {
    switch (errorcode) {
        case grOk:
            return "No error";
        case grNoInitGraph:
            return "(BGI) graphics not installed (use initgraph)";
        case grNotDetected:
            return "Graphics hardware not detected";
        case grFileNotFound:
            return "Device driver file not found";
        case grInvalidDriver:
            return "Invalid device driver file";
        case grNoLoadMem:
            return "Not enough memory to load driver";
        case grNoScanMem:
            return "Out of memory in scan fill";
        case grNoFloodMem:
            return "Out of memory in flood fill";
        case grFontNotFound:
            return "Font file not found";
        case grNoFontMem:
            return "Not enough memory to load font";
        case grInvalidMode:
            return "Invalid graphics mode for selected driver";
        case grError:
            return "Graphics error";
        case grIOerror:
            return "Graphics I/O error";
        case grInvalidFont:
            return "Invalid font file";
        case grInvalidFontNum:
            return "Invalid font number";
        case grInvalidVersion:
            return "Invalid version number";
        default:
            return "Graphics error";
    }
}

int getmaxx() {
    return gfx::kScreenWidth - 1;
}

int getmaxy() {
    return gfx::kScreenHeight - 1;
}

int getmaxcolor() {
    return WHITE;
}

void setcolor(int color) {
    Reading()->colour = nibble(color);
}

int getcolor() {
    return Reading()->colour;
}

void setbkcolor(int color) {
    Drawing d;
    d->bkColour = nibble(color);
    // Register 0 takes the default register of the chosen colour, not its current one: after
    // setpalette(1, 63), setbkcolor(BLUE) still gives the default blue.
    d->palette[0] = gfx::kDefaultPaletteRegisters[nibble(color)];
}

int getbkcolor() {
    return Reading()->bkColour;
}

void setpalette(int colornum, int color) {
    Drawing d;
    // Values are refused here, not wrapped as nibble does. On a closed screen grError replaces the
    // grNoInitGraph that Drawing recorded.
    if (colornum < 0 || colornum > 15 || color < 0 || color > 63) {
        d->error = grError;
        return;
    }
    d->palette[static_cast<size_t>(colornum)] = static_cast<uint8_t>(color);
}

void cleardevice() {
    Drawing d;
    if (!d.ok()) return;
    // Value 0 is shown in the background colour. Recorded texts stay listed until snapshotPicture
    // finds their strokes gone.
    d->screen.clear(0);
    d->pen = gfx::Point{0, 0};
}

void setfillstyle(int pattern, int color) {
    Reading s;
    // USER_FILL is refused because it needs a pattern, which setfillpattern supplies. A refused
    // call leaves style and colour as they were.
    if (pattern < EMPTY_FILL || pattern >= USER_FILL) {
        s->error = grError;
        return;
    }
    s->fillStyle = pattern;
    s->fillColour = nibble(color);
}

void setfillpattern(const char* upattern, int color) {
    Reading s;
    // Exactly eight bytes are read, and a zero byte is an empty row, not an end. Null keeps the
    // previous user pattern, which is all set bits after initgraph.
    if (upattern != nullptr)
        for (size_t i = 0; i < 8; ++i) s->userPattern[i] = static_cast<uint8_t>(upattern[i]);
    s->fillStyle = USER_FILL;
    s->fillColour = nibble(color);
}

void getfillsettings(fillsettingstype* fillinfo) {
    Reading s;
    if (fillinfo != nullptr) *fillinfo = fillsettingstype{s->fillStyle, s->fillColour};
}

void putpixel(int x, int y, int color) {
    Drawing d;
    if (d.ok()) d->screen.set(x, y, nibble(color));
}

unsigned getpixel(int x, int y) {
    return Reading()->screen.get(x, y);
}

void moveto(int x, int y) {
    // The position is not clipped; a later lineto may start off the screen.
    Reading()->pen = gfx::Point{x, y};
}

void moverel(int dx, int dy) {
    Reading s;
    s->pen.x += dx;
    s->pen.y += dy;
}

int getx() {
    return Reading()->pen.x;
}

int gety() {
    return Reading()->pen.y;
}

void line(int x1, int y1, int x2, int y2) {
    Drawing d;
    if (d.ok()) d->screen.line(x1, y1, x2, y2, nibble(d->colour));
}

void lineto(int x, int y) {
    Drawing d;
    if (!d.ok()) return;
    d->screen.line(d->pen.x, d->pen.y, x, y, nibble(d->colour));
    // The pen takes the requested end point even if the line was clipped before it.
    d->pen = gfx::Point{x, y};
}

void linerel(int dx, int dy) {
    Drawing d;
    if (!d.ok()) return;
    const gfx::Point to{d->pen.x + dx, d->pen.y + dy};
    d->screen.line(d->pen.x, d->pen.y, to.x, to.y, nibble(d->colour));
    d->pen = to;
}

void rectangle(int left, int top, int right, int bottom) {
    Drawing d;
    if (!d.ok()) return;
    const uint8_t c = nibble(d->colour);
    d->screen.line(left, top, right, top, c);
    d->screen.line(right, top, right, bottom, c);
    d->screen.line(right, bottom, left, bottom, c);
    d->screen.line(left, bottom, left, top, c);
}

void bar(int left, int top, int right, int bottom) {
    Drawing d;
    // The brush also writes 0 where pattern bits are clear, so a bar covers what was below it.
    // brush() takes no lock and relies on the one held here.
    if (d.ok()) d->screen.bar(left, top, right, bottom, d->brush());
}

void floodfill(int x, int y, int border) {
    Drawing d;
    // Stored pixels are 0..15, so the border is masked too; an unmasked 31 would match no pixel.
    if (d.ok()) d->screen.floodFill(x, y, nibble(border), d->brush());
}

void drawpoly(int numpoints, const int* polypoints) {
    Drawing d;
    if (!d.ok()) return;
    const std::vector<gfx::Point> pts = gfx::pointsOf(numpoints, polypoints);
    // n points give n - 1 lines, so a single point draws nothing.
    for (size_t i = 1; i < pts.size(); ++i)
        d->screen.line(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, nibble(d->colour));
}

void fillpoly(int numpoints, const int* polypoints) {
    Drawing d;
    if (!d.ok()) return;
    const std::vector<gfx::Point> pts = gfx::pointsOf(numpoints, polypoints);
    if (pts.empty()) return;
    d->screen.fillPolygon(pts, d->brush());
    // The outline comes after the fill so that it stays on top. The modulo closes it: with three
    // points, i = 2 joins pts[2] to pts[0].
    for (size_t i = 0; i < pts.size(); ++i) {
        const gfx::Point& a = pts[i];
        const gfx::Point& b = pts[(i + 1) % pts.size()];
        d->screen.line(a.x, a.y, b.x, b.y, nibble(d->colour));
    }
}
