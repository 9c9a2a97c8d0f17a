// Where the graphics screen is shown. initgraph picks the first form that works, in this order:
// a window (when the program was built with SDL2 and a display is reachable: X11, Wayland, or
// a bare console through KMS/DRM or the framebuffer device), an image in a terminal that speaks
// the kitty graphics protocol or sixel, or text cells in any other terminal. Without a
// terminal (tests, output to a file) it is headless: the picture exists only in memory.
//
// The caller suspends the text screen around the graphics screen; while it is shown, the
// keyboard poll (kbhit/getch) gets the keys from the window and from the terminal.
#pragma once

#include <initializer_list>
#include <string_view>

namespace gfx {

enum class DisplayForm { automatic, window, sixel, kitty, text, headless };

// The form the next initgraph uses; automatic unless set (from --graph=...).
void setDisplayPreference(DisplayForm form);
DisplayForm displayPreference();
// "window", "sixel", "kitty", "text", "auto" and "headless".
bool parseDisplayForm(std::string_view name, DisplayForm& form);
const char* displayFormName(DisplayForm form);
// The form initgraph opened (headless while the graphics screen is closed).
DisplayForm activeDisplayForm();

// The character cells of the text form: sextants show 2x3 pixels per cell, quadrants 2x2, half
// blocks 1x2. Automatic takes sextants on terminals known to draw them, else quadrants.
enum class TextCells { automatic, sextant, quadrant, halfBlock };
void setTextCellPreference(TextCells cells);

// Colours that stand for findings (the failed and slow blocks of a graph), the most important
// first: every form keeps them in sight where it shows the picture smaller than it is, each
// taking the pixel or cell it appears in. initgraph starts without any.
void setMarkColours(std::initializer_list<int> colours);

// Whether this build has the window form.
bool windowFormBuilt();

}  // namespace gfx
