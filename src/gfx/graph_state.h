// The state of the graphics screen behind the BGI calls, shared with the display session that
// shows it from its own thread. Every access holds the mutex.
#pragma once

#include <mutex>
#include <vector>

#include "gfx/bgi_constants.h"
#include "gfx/fill_patterns.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "gfx/picture.h"

namespace gfx {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// A text as drawn, with the pixels of its box right after drawing, to tell whether it is still
// on the screen unchanged.
struct RecordedText {
    TextRun run;
    std::vector<uint8_t> box;
};

struct GraphState {
    std::mutex mutex;
    Framebuffer screen{kScreenWidth, kScreenHeight};
    bool open = false;
    int error = grOk;
    int colour = WHITE;
    PaletteRegisters palette = kDefaultPaletteRegisters;
    int bkColour = BLACK;
    int fillStyle = SOLID_FILL;
    int fillColour = WHITE;
    FillPattern userPattern{};
    int font = DEFAULT_FONT;
    int direction = HORIZ_DIR;
    int charSize = 1;
    int horiz = LEFT_TEXT;
    int vert = TOP_TEXT;
    int multX = 1, divX = 1, multY = 1, divY = 1;  // setusercharsize
    Point pen;
    bool recordTexts = false;
    std::vector<RecordedText> texts;
    std::vector<uint8_t> marks;  // setMarkColours

    void resetDrawingState();
    FillBrush brush() const;
};

GraphState& graphState();

// The current frame (takes the lock).
Picture snapshotPicture();

}  // namespace gfx
