/*
 * Draws a text wrapped to the view's width and, in TParamText, one formatted at run time. draw
 * asks the virtual getText for a copy, so TParamText changes what is shown by overriding that
 * method to read str. The buffer passed to getText must hold 256 bytes: 255 characters and the
 * terminator.
 */
#include "tv/statictext.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tv/palettes.h"

const char* const TStaticText::name = "TStaticText";

namespace {

constexpr char kCentre = '\x03';

}  // namespace

TStaticText::TStaticText(const TRect& bounds, const char* aText)
    : TView(bounds), text(newStr(aText)) {
    growMode |= gfGrowHiX;
}

TStaticText::TStaticText(StreamableInit) : TView(streamableInit), text(nullptr) {}

TStaticText::~TStaticText() {
    delete[] text;
}

TStreamable* TStaticText::build() {
    return new TStaticText(streamableInit);
}

TPalette& TStaticText::getPalette() const {
    static TPalette palette(cpStaticText, sizeof(cpStaticText) - 1);
    return palette;
}

void TStaticText::getText(char* s) {
    if (text == nullptr) {
        s[0] = 0;
        return;
    }
    std::strncpy(s, text, 255);
    // strncpy adds no terminator when the text has 255 characters or more.
    s[255] = 0;
}

void TStaticText::draw() {
    const ushort color = getColor(1);
    const int width = std::min(size.x, maxViewWidth);
    char s[256];
    getText(s);
    const int l = static_cast<int>(std::strlen(s));
    int p = 0;
    // Stays set over the wrapped lines of a paragraph and is reset at '\n', so one mark centres
    // the whole paragraph.
    bool centre = false;
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
        b.moveChar(0, ' ', color, static_cast<ushort>(width));
        // Once the text is used up, the remaining rows are still written, as blanks, to cover what
        // was there.
        if (p < l && width > 0) {
            if (s[p] == kCentre) {
                centre = true;
                ++p;
            }
            // As many words as fit; a word longer than the line is cut.
            const int start = p;
            int end = p;
            int lastBreak = -1;
            while (end < l && s[end] != '\n' && end - start < width) {
                if (s[end] == ' ') lastBreak = end;
                ++end;
            }
            // The line stopped inside a word, so it goes back to the last space. With width 8,
            // "hello brave new" stops at the 'a' of "brave" and falls back to index 5, giving
            // "hello"; the next line starts at index 6. Without a space after start, the word is
            // cut at the width.
            if (end < l && s[end] != '\n' && s[end] != ' ' && lastBreak > start) end = lastBreak;
            int shown = end;
            while (shown > start && s[shown - 1] == ' ') --shown;
            // Trailing spaces do not count: 7 characters shown in a width of 20 start at column 6.
            const int x = centre ? std::max(0, (width - (shown - start)) / 2) : 0;
            b.moveBuf(static_cast<ushort>(x), s + start, color, static_cast<ushort>(shown - start));
            p = end;
            while (p < l && s[p] == ' ') ++p;
            // The newline is consumed here, so two in a row leave one blank line.
            if (p < l && s[p] == '\n') {
                centre = false;
                ++p;
            }
        }
        writeLine(0, static_cast<short>(y), static_cast<short>(size.x), 1, b);
    }
}

void TStaticText::write(opstream& os) {
    TView::write(os);
    os.writeString(text);
}

void* TStaticText::read(ipstream& is) {
    TView::read(is);
    // readString returns memory from new[] or null, which matches the delete[] here and in the
    // destructor.
    delete[] text;
    text = is.readString();
    return this;
}

TParamText::TParamText(const TRect& bounds) : TStaticText(bounds, nullptr), str(new char[256]) {
    str[0] = 0;
}

TParamText::~TParamText() {
    delete[] str;
}

void TParamText::getText(char* s) {
    std::strncpy(s, str, 255);
    s[255] = 0;
}

int TParamText::getTextLen() {
    return static_cast<int>(std::strlen(str));
}

void TParamText::setText(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // Longer output is cut to 255 characters and still terminated.
    std::vsnprintf(str, 256, fmt, ap);
    va_end(ap);
    drawView();
}
