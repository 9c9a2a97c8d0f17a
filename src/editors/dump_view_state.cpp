/*
 * Does the arithmetic between dump lines and buffer offsets and keeps the width and shift within
 * their bounds. A line start is the line number times the width plus the shift, and
 * dumpLineHolding reverses that. The step functions return false when they change nothing.
 */
#include "editors/dump_view_state.h"

#include <algorithm>

#include "editors/hex_text.h"

int dumpLineCount(const DumpViewSettings& view) {
    // The extra line holds a partial tail: 100 bytes at 16 per line give 6 + 1 = 7. For 96 bytes
    // the seventh line starts exactly at the end and is empty.
    const uint32_t lines = view.length / static_cast<uint32_t>(view.bytesPerLine) + 1;
    return static_cast<int>(std::min<uint32_t>(lines, DumpViewSettings::kMaxLines));
}

uint32_t dumpLineOffset(const DumpViewSettings& view, int line) {
    // At most kMaxLines lines of 101 bytes plus a 16-bit shift: far inside 32 bits.
    return static_cast<uint32_t>(line) * static_cast<uint32_t>(view.bytesPerLine) +
           view.displayShift;
}

bool widenDumpLine(DumpViewSettings& view) {
    if (view.bytesPerLine >= DumpViewSettings::kMaxBytesPerLine) return false;
    ++view.bytesPerLine;
    return true;
}

bool narrowDumpLine(DumpViewSettings& view) {
    if (view.bytesPerLine <= DumpViewSettings::kMinBytesPerLine) return false;
    --view.bytesPerLine;
    return true;
}

bool shiftDumpForward(DumpViewSettings& view) {
    // "Not above length minus 4", counted so that a buffer of 1 to 3 bytes cannot wrap it.
    const uint64_t shift = view.displayShift;
    // With length 10, a shift of 6 still passes (6 + 4 = 10) and becomes 7, leaving three bytes;
    // at 7 the step is refused.
    if (shift + 4 > view.length || view.displayShift >= DumpViewSettings::kMaxShift) return false;
    ++view.displayShift;
    return true;
}

bool shiftDumpBack(DumpViewSettings& view) {
    if (view.displayShift == 0) return false;
    --view.displayShift;
    return true;
}

uint32_t dumpBytesAfterShift(const DumpViewSettings& view) {
    return view.length > view.displayShift ? view.length - view.displayShift : 0;
}

int dumpLineHolding(const DumpViewSettings& view, uint32_t offset) {
    if (offset < view.displayShift) return 0;
    const uint32_t line = (offset - view.displayShift) / static_cast<uint32_t>(view.bytesPerLine);
    return static_cast<int>(std::min<uint32_t>(line, DumpViewSettings::kMaxLines - 1));
}

std::optional<uint32_t> dumpGotoTarget(const DumpViewSettings& view, const char* text) {
    uint64_t target = readHexNumber(text);
    // In block-relative form the text "3" means block 3, offset 1536.
    if (view.blockRelative) target *= 512;
    if (target >= view.length) return std::nullopt;
    return static_cast<uint32_t>(target);
}

DumpScroll dumpGoto(DumpViewSettings& view, uint32_t target, bool makeStart) {
    if (makeStart) view.displayShift = static_cast<uint16_t>(target);
    return DumpScroll{dumpLineHolding(view, target), 0};
}
