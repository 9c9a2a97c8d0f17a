#include "gfx/graph_state.h"

#include <algorithm>

namespace gfx {

GraphState& graphState() {
    static GraphState s;
    return s;
}

void GraphState::resetDrawingState() {
    colour = WHITE;
    palette = kDefaultPaletteRegisters;
    bkColour = BLACK;
    fillStyle = SOLID_FILL;
    fillColour = WHITE;
    userPattern.fill(0xFF);
    font = DEFAULT_FONT;
    direction = HORIZ_DIR;
    charSize = 1;
    horiz = LEFT_TEXT;
    vert = TOP_TEXT;
    multX = divX = multY = divY = 1;
    pen = Point{0, 0};
    texts.clear();
    marks.clear();
}

FillBrush GraphState::brush() const {
    FillBrush b;
    b.pattern = fillStyle == USER_FILL ? userPattern : fillPattern(fillStyle);
    b.colour = static_cast<uint8_t>(fillColour & 15);
    return b;
}

Picture snapshotPicture() {
    GraphState& s = graphState();
    std::lock_guard<std::mutex> lock(s.mutex);
    Picture p;
    p.width = s.screen.width();
    p.height = s.screen.height();
    p.pixels.assign(s.screen.data(), s.screen.data() + p.width * p.height);
    p.colours = coloursOf(s.palette);
    p.marks = s.marks;
    // Only texts that are still to be read there. A line drawn across one (a spike of a curve)
    // leaves it: a text screen prints the characters over the line. A box filled over it, in any
    // colour, takes most of its strokes or most of its box, and with them the text.
    std::erase_if(s.texts, [&](const RecordedText& t) {
        const TextRun& r = t.run;
        size_t i = 0, strokes = 0, strokesGone = 0, changed = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x, ++i) {
                const uint8_t now = s.screen.get(x, y), then = t.box[i];
                changed += now != then;
                if (then == r.colour) {
                    ++strokes;
                    strokesGone += now != then;
                }
            }
        return strokesGone * 2 > strokes || changed * 2 > t.box.size();
    });
    for (const RecordedText& t : s.texts) p.texts.push_back(t.run);
    return p;
}

}  // namespace gfx
