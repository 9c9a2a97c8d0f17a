// The text calls: the small stroked font scaled, turned and justified as the BGI places
// stroked text, and the default font drawn with the same strokes in 8x8 cells.
#include <cstring>
#include <string>

#include "gfx/backends/display_session.h"
#include "gfx/graph_state.h"
#include "gfx/graphics.h"
#include "gfx/stroke_font.h"

namespace gfx {

namespace {

// Scales a non-negative length in font units, rounding to the nearest pixel.
int scaled(int units, int mult, int div) {
    return (units * mult + div / 2) / div;
}

struct TextMetrics {
    int multX, divX, multY, divY;
    bool cells;  // the default font: fixed cells of 8 x 8 times the size
    int cell;

    explicit TextMetrics(const GraphState& s) {
        cells = s.font == DEFAULT_FONT;
        cell = 8 * s.charSize;
        if (cells) {
            multX = multY = s.charSize;
            divX = divY = 1;
        } else if (s.charSize == USER_CHAR_SIZE) {
            multX = s.multX, divX = s.divX, multY = s.multY, divY = s.divY;
        } else {
            multX = multY = s.charSize;
            divX = divY = 4;
        }
    }
    // Where the character after `units` font units of advance starts (index i in cells).
    int offset(int units, size_t index) const {
        return cells ? static_cast<int>(index) * cell : scaled(units, multX, divX);
    }
    int width(const char* text) const {
        if (text == nullptr) return 0;
        const size_t n = std::strlen(text);
        int units = 0;
        for (size_t i = 0; i < n; ++i) units += glyphAdvance(static_cast<uint8_t>(text[i]));
        return offset(units, n);
    }
    int height() const { return cells ? cell : scaled(kFontHeight, multY, divY); }
};

void drawText(GraphState& s, int x, int y, const char* text) {
    if (text == nullptr || *text == '\0') return;
    const TextMetrics m(s);
    const int w = m.width(text), h = m.height();
    // Along the text (u) and across it (v), in the text's own frame.
    const int u0 = s.horiz == CENTER_TEXT ? -w / 2 : s.horiz == RIGHT_TEXT ? -w : 0;
    const int v0 = s.vert == CENTER_TEXT ? -h / 2 : s.vert == BOTTOM_TEXT ? -h : 0;
    const bool vertical = s.direction == VERT_DIR;
    const uint8_t colour = static_cast<uint8_t>(s.colour & 15);
    auto plot = [&](int u, int v, int u2, int v2) {
        if (vertical)
            s.screen.line(x + v, y - u, x + v2, y - u2, colour);
        else
            s.screen.line(x + u, y + v, x + u2, y + v2, colour);
    };
    int units = 0;
    const size_t n = std::strlen(text);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t code = static_cast<uint8_t>(text[i]);
        const int origin = u0 + m.offset(units, i);
        forEachStroke(code, [&](int gx0, int gy0, int gx1, int gy1) {
            plot(origin + scaled(gx0, m.multX, m.divX), v0 + scaled(gy0, m.multY, m.divY),
                 origin + scaled(gx1, m.multX, m.divX), v0 + scaled(gy1, m.multY, m.divY));
        });
        units += glyphAdvance(code);
    }
    // Remember where a text screen may print it as characters.
    if (!s.recordTexts || vertical) return;
    RecordedText t;
    t.run = TextRun{x + u0, y + v0, w, h, colour, text};
    const TextRun& r = t.run;
    if (r.x < 0 || r.y < 0 || r.x + r.width > s.screen.width() ||
        r.y + r.height > s.screen.height())
        return;
    for (int yy = r.y; yy < r.y + r.height; ++yy)
        for (int xx = r.x; xx < r.x + r.width; ++xx) t.box.push_back(s.screen.get(xx, yy));
    // A text drawn over older ones replaces them; a long run of labels keeps a bounded list.
    std::erase_if(s.texts, [&](const RecordedText& old) {
        const TextRun& o = old.run;
        return o.x < r.x + r.width && r.x < o.x + o.width && o.y < r.y + r.height &&
               r.y < o.y + o.height;
    });
    constexpr size_t kMaxTexts = 256;
    if (s.texts.size() >= kMaxTexts) s.texts.erase(s.texts.begin());
    s.texts.push_back(std::move(t));
}

}  // namespace

}  // namespace gfx

using gfx::graphState;

void settextstyle(int font, int direction, int charsize) {
    gfx::GraphState& s = graphState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (font != DEFAULT_FONT && font != SMALL_FONT) {
        s.error = font >= TRIPLEX_FONT && font <= GOTHIC_FONT ? grFontNotFound : grInvalidFontNum;
        return;
    }
    if ((direction != HORIZ_DIR && direction != VERT_DIR) || charsize < 0 || charsize > 10) {
        s.error = grError;
        return;
    }
    s.font = font;
    s.direction = direction;
    // The default font has no user size; size 0 is size 1 there.
    s.charSize = font == DEFAULT_FONT && charsize == 0 ? 1 : charsize;
}

void setusercharsize(int multx, int divx, int multy, int divy) {
    gfx::GraphState& s = graphState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (multx <= 0 || divx <= 0 || multy <= 0 || divy <= 0) {
        s.error = grError;
        return;
    }
    s.multX = multx, s.divX = divx, s.multY = multy, s.divY = divy;
}

void settextjustify(int horiz, int vert) {
    gfx::GraphState& s = graphState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) {
        s.error = grError;
        return;
    }
    s.horiz = horiz;
    s.vert = vert;
}

void gettextsettings(textsettingstype* texttypeinfo) {
    gfx::GraphState& s = graphState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (texttypeinfo != nullptr)
        *texttypeinfo = textsettingstype{s.font, s.direction, s.charSize, s.horiz, s.vert};
}

int textwidth(const char* textstring) {
    gfx::GraphState& s = graphState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return gfx::TextMetrics(s).width(textstring);
}

int textheight(const char* /*textstring*/) {
    gfx::GraphState& s = graphState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return gfx::TextMetrics(s).height();
}

void outtextxy(int x, int y, const char* textstring) {
    gfx::GraphState& s = graphState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.open) {
            s.error = grNoInitGraph;
            return;
        }
        gfx::drawText(s, x, y, textstring);
    }
    gfx::noteScreenChanged();
}

void outtext(const char* textstring) {
    gfx::GraphState& s = graphState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.open) {
            s.error = grNoInitGraph;
            return;
        }
        gfx::drawText(s, s.pen.x, s.pen.y, textstring);
        if (s.horiz == LEFT_TEXT) {
            const int w = gfx::TextMetrics(s).width(textstring);
            if (s.direction == HORIZ_DIR)
                s.pen.x += w;
            else
                s.pen.y -= w;
        }
    }
    gfx::noteScreenChanged();
}
