// What the buffer viewer shows of the buffer: how many bytes go on a line, by how much every
// line start is moved, and whether addresses count from their 512-byte block. The keys of the
// viewer change these settings and nothing else; the drawing and the dump file read them.
#pragma once

#include <cstdint>
#include <optional>

struct DumpViewSettings {
    static constexpr int kMinBytesPerLine = 2;
    static constexpr int kMaxBytesPerLine = 101;
    static constexpr uint16_t kMaxShift = 0x7FF9;  // "*" stops here
    // Enough lines for every byte of the largest (512 KB) buffer at the narrowest width: the
    // scroll bars and scrollers count in int, so no 16-bit cap hides the last lines.
    static constexpr int kMaxLines = 512 * 1024 / kMinBytesPerLine + 1;
    static constexpr int kHorizontalLimit = 232;  // bytes a line may be scrolled sideways

    uint32_t length = 0;  // the buffer's used length
    int bytesPerLine = 16;
    uint16_t displayShift = 0;
    bool blockRelative = false;
};

// Lines the vertical scroll bar offers: length / bytesPerLine + 1, at most kMaxLines.
int dumpLineCount(const DumpViewSettings& view);

// The buffer offset at which line `line` starts.
uint32_t dumpLineOffset(const DumpViewSettings& view, int line);

// "+" and "-": one byte more or less per line, within 2..101. False when already at the bound.
bool widenDumpLine(DumpViewSettings& view);
bool narrowDumpLine(DumpViewSettings& view);

// "*" and "/": every line start one byte later or earlier. The shift never passes 7FF9h and
// always leaves at least three bytes after it (none in a buffer of fewer than four bytes).
bool shiftDumpForward(DumpViewSettings& view);
bool shiftDumpBack(DumpViewSettings& view);

// The bytes from the shift to the end of the buffer; 0 when the shift lies beyond the end.
uint32_t dumpBytesAfterShift(const DumpViewSettings& view);

// The line whose bytes include `offset` under the current shift; line 0 for an offset before
// the first line start.
int dumpLineHolding(const DumpViewSettings& view, uint32_t offset);

// The go-to dialog: `text` is read as a hexadecimal number (a block number when addresses are
// block-relative). The target offset, or nothing when it lies at or beyond the buffer's end.
std::optional<uint32_t> dumpGotoTarget(const DumpViewSettings& view, const char* text);

struct DumpScroll {
    int line;  // vertical scroll position
    int column;
};

// Jumps to `target` (from dumpGotoTarget). With `makeStart` ("Сделать начальным") the target
// becomes the shift (its low 16 bits), so that lines begin at the target; the scroll goes to the
// line that holds the target under the shift in force afterwards.
DumpScroll dumpGoto(DumpViewSettings& view, uint32_t target, bool makeStart);
