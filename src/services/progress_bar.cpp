#include "services/progress_bar.h"

#include <algorithm>
#include <cstdio>

#include "tv/drawbuffer.h"
#include "tv/palette.h"
#include "tv/streams.h"

const char* const TProgressBar::name = "TProgressBar";

// One entry, mapped into the owner's palette.
#define cpProgressBar "\x04"

namespace {

TStreamableClass registerProgressBar(TProgressBar::name, TProgressBar::build,
                                     __DELTA(TProgressBar));

uint16_t offsetOfNumber(int width) {
    // The percentage takes 5 columns, three for the number and two for " %". A width of 40 gives
    // column 17; widths below 8 give column 0.
    return static_cast<uint16_t>(std::max(width / 2 - 3, 0));
}
}  // namespace

TProgressBar::TProgressBar(const TRect& bounds, uint32_t aTotal, char aBackChar)
    : TView(bounds), backChar(aBackChar), total(aTotal) {
    numOffset = offsetOfNumber(width());
    bar.assign(std::max(width(), 0), backChar);
    charValue = width() > 0 ? 100.0 / width() : 100.0;
}

TProgressBar::TProgressBar(StreamableInit) : TView(streamableInit) {}

TProgressBar::~TProgressBar() = default;

TPalette& TProgressBar::getPalette() const {
    static TPalette palette(cpProgressBar, sizeof(cpProgressBar) - 1);
    return palette;
}

void TProgressBar::recompute() {
    // Callers keep progress within total; a zero total or a progress beyond it stays on the row.
    double p =
        total != 0 ? static_cast<double>(progress) / static_cast<double>(total) * 100.0f : 0.0;
    setPercent(static_cast<uint16_t>(std::min(p, 100.0)));
}

void TProgressBar::setPercent(uint16_t newPercent) {
    if (newPercent == percent) return;
    percent = newPercent;
    const int cells = static_cast<int>(percent / charValue);
    curWidth = static_cast<uint16_t>(std::clamp(cells, 0, std::max(width(), 0)));
}

void TProgressBar::showShare(uint64_t done, uint64_t workTotal) {
    // Drawn only when the percentage moves: a scan reports its share many times a second.
    const uint16_t shown = percent;
    if (done >= workTotal) {
        progress = total;
        setPercent(100);
    } else {
        // The bar's own units (its 32-bit total) through long double, which holds a 48-bit
        // count times the total closely enough; the percentage exactly, in integers, for any
        // count that times 100 fits 64 bits (every sector count does).
        progress = static_cast<uint32_t>(static_cast<long double>(done) * total / workTotal);
        const uint64_t p = done <= UINT64_MAX / 100
                               ? done * 100 / workTotal
                               : static_cast<uint64_t>(static_cast<long double>(done) /
                                                       static_cast<long double>(workTotal) * 100);
        setPercent(static_cast<uint16_t>(std::min<uint64_t>(p, 99)));
    }
    if (percent != shown) drawView();
}

void TProgressBar::updateDirect(uint32_t newProgress) {
    progress = newProgress;
    recompute();
    drawView();
}

void TProgressBar::update(uint32_t newProgress) {
    updateDirect(newProgress);
}

void TProgressBar::setTotal(uint32_t newTotal) {
    const uint32_t oldTotal = total;
    total = newTotal;
    bar.assign(bar.size(), backChar);
    curWidth = percent = 0;
    progress = 0;
    if (oldTotal != 0) drawView();
}

void TProgressBar::draw() {
    const uchar color = static_cast<uchar>(getColor(1));
    // Swaps the foreground and background halves of the attribute: 1Fh becomes F1h.
    const uchar inverse = static_cast<uchar>((color << 4) | ((color >> 4) & 0x0F));
    TDrawBuffer b;
    b.moveChar(0, backChar, color, static_cast<ushort>(width()));
    char number[8];
    std::snprintf(number, sizeof number, "%3u", unsigned(percent));
    b.moveStr(numOffset, number, color);
    b.moveStr(static_cast<ushort>(numOffset + 3), " %", color);
    // Only attributes change here, so the digits already placed stay visible inside the filled
    // part.
    for (int i = 0; i < curWidth; ++i) b.putAttribute(static_cast<ushort>(i), inverse);
    writeLine(0, 0, static_cast<short>(width()), 1, b);
}

TStreamable* TProgressBar::build() {
    return new TProgressBar(streamableInit);
}

void TProgressBar::write(opstream& os) {
    // The order and sizes must match read exactly, or every later field is misread.
    TView::write(os);
    os.writeString(bar.c_str());
    os << backChar;
    os.writeLong(total);
    os.writeLong(progress);
    os << reserved << percent << curWidth << numOffset;
    os.writeBytes(&charValue, sizeof charValue);
}

void* TProgressBar::read(ipstream& is) {
    TView::read(is);
    char* text = is.readString();
    bar = text ? text : "";
    delete[] text;
    is >> backChar;
    total = is.readLong();
    progress = is.readLong();
    is >> reserved >> percent >> curWidth >> numOffset;
    is.readBytes(&charValue, sizeof charValue);
    return this;
}
