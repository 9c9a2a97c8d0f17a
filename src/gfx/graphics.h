// The graphics screen under the calls and constants of the Borland Graphics Interface: a
// 640x480, 16-colour VGA screen (driver VGA, mode VGAHI) held in memory, drawn with lines, fills,
// polygons and the small stroked font, and shown where the user is (display.h).
//
// Coordinates are screen pixels, (0, 0) top left; whatever falls off the screen is clipped.
// Texts are CP866 bytes.
#pragma once

#include "gfx/bgi_constants.h"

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
