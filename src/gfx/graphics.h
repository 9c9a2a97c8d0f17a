// The graphics screen under the calls and constants of the Borland Graphics Interface: a
// 640x480, 16-colour VGA screen (driver VGA, mode VGAHI) held in memory, drawn with lines, fills,
// polygons and the small stroked font, and shown where the user is (display.h).
//
// Coordinates are screen pixels, (0, 0) top left; whatever falls off the screen is clipped.
// Texts are CP866 bytes.
#pragma once

// Drivers and modes.
enum graphics_drivers {
    DETECT = 0,
    CGA,
    MCGA,
    EGA,
    EGA64,
    EGAMONO,
    IBM8514,
    HERCMONO,
    ATT400,
    VGA,
    PC3270,
    CURRENT_DRIVER = -1
};
enum graphics_modes { VGALO = 0, VGAMED = 1, VGAHI = 2 };

// graphresult codes.
enum graphics_errors {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
    grInvalidVersion = -18
};

enum COLORS {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE
};

enum fill_patterns {
    EMPTY_FILL,
    SOLID_FILL,
    LINE_FILL,
    LTSLASH_FILL,
    SLASH_FILL,
    BKSLASH_FILL,
    LTBKSLASH_FILL,
    HATCH_FILL,
    XHATCH_FILL,
    INTERLEAVE_FILL,
    WIDE_DOT_FILL,
    CLOSE_DOT_FILL,
    USER_FILL
};

// Fonts: the 8x8 default font is drawn with the strokes of the small font in 8x8 cells; the
// small stroked font is the one linked in. The other stroked fonts are not present
// (grFontNotFound).
enum font_names { DEFAULT_FONT, TRIPLEX_FONT, SMALL_FONT, SANS_SERIF_FONT, GOTHIC_FONT };
enum text_directions { HORIZ_DIR, VERT_DIR };
enum text_just { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2, BOTTOM_TEXT = 0, TOP_TEXT = 2 };
constexpr int USER_CHAR_SIZE = 0;

struct fillsettingstype {
    int pattern;
    int color;
};
struct textsettingstype {
    int font;
    int direction;
    int charsize;
    int horiz;
    int vert;
};

// The linked-in driver and font, as registerbgidriver / registerbgifont take them.
void EGAVGA_driver();
void small_font();
int registerbgidriver(void (*driver)());
int registerbgifont(void (*font)());

// Starts the graphics screen: DETECT or VGA with VGAHI (the only mode); clears it, resets the
// drawing state and opens the display. On failure graphresult tells why and *graphdriver is
// set to the (negative) error.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
// Closes the display and leaves the terminal or window as it was; the picture stays readable
// with getpixel until the next initgraph.
void closegraph();
// The error of the last call that failed, reset to grOk by reading it.
int graphresult();
const char* grapherrormsg(int errorcode);

int getmaxx();
int getmaxy();
int getmaxcolor();

void setcolor(int color);
int getcolor();
// Sets the colour that pixel value 0 is shown in (palette register 0 takes the default colour
// of that number); the picture's values do not change.
void setbkcolor(int color);
int getbkcolor();
// Palette register colornum shows the EGA colour color (0..63).
void setpalette(int colornum, int color);
void cleardevice();

void setfillstyle(int pattern, int color);
void setfillpattern(const char* upattern, int color);
void getfillsettings(fillsettingstype* fillinfo);

void putpixel(int x, int y, int color);
unsigned getpixel(int x, int y);

// The current position: moveto/moverel set it, lineto/linerel draw from it.
void moveto(int x, int y);
void moverel(int dx, int dy);
int getx();
int gety();
void line(int x1, int y1, int x2, int y2);
void lineto(int x, int y);
void linerel(int dx, int dy);
void rectangle(int left, int top, int right, int bottom);
// A filled rectangle without outline.
void bar(int left, int top, int right, int bottom);
// Fills with the fill style around (x, y) up to pixels of colour border.
void floodfill(int x, int y, int border);
// numpoints x, y pairs; drawpoly draws the open polyline (close it by repeating the first
// point), fillpoly fills the closed polygon and outlines it in the current colour.
void drawpoly(int numpoints, const int* polypoints);
void fillpoly(int numpoints, const int* polypoints);

// Character size 4 is the stroked font's natural size; size n scales it by n / 4 (size 0: the
// factors of setusercharsize). The default font is 8 x 8 pixels times the size.
void settextstyle(int font, int direction, int charsize);
void setusercharsize(int multx, int divx, int multy, int divy);
void settextjustify(int horiz, int vert);
void gettextsettings(textsettingstype* texttypeinfo);
int textwidth(const char* textstring);
int textheight(const char* textstring);
void outtextxy(int x, int y, const char* textstring);
// At the current position; moves it past the text when the text runs left to right from it.
void outtext(const char* textstring);
