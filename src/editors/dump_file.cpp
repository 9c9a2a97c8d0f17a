#include "editors/dump_file.h"

#include <cstdio>

#include "services/atomic_file_write.h"
#include "text/cp866.h"

namespace {

// The text-mode runtime turns every "\n" into CR LF.
constexpr const char* kLineBreak = "\r\n";

void appendLine(std::string& out, const ByteReader& readByte, uint32_t p, int width,
                uint16_t options, uint32_t bufferLength) {
    static const std::string blockLabel = toCp866("* Блок %04x");
    char text[32];
    out += kLineBreak;
    // Only a line starting exactly on a multiple of 512 gets a header: p = 400h gives block 0002,
    // and a width that steps over the boundary gives none. The subtraction is unsigned, so for a
    // buffer shorter than 16 bytes it wraps to a large value and the header at 0 still appears.
    if ((options & dump_option::kBlockNumbers) && p % 512 == 0 && bufferLength - 16u > p) {
        std::snprintf(text, sizeof text, blockLabel.c_str(), static_cast<unsigned>(p / 512));
        out += kLineBreak;
        out += text;
        out += kLineBreak;
    }
    if (options & dump_option::kAddresses) {
        std::snprintf(text, sizeof text, "%05lx: ", static_cast<unsigned long>(p));
        out += text;
    }
    for (int i = 0; i < width; ++i) {
        std::snprintf(text, sizeof text, "%02x ", readByte(p + static_cast<uint32_t>(i)));
        out += text;
    }
    if (options & dump_option::kCharacters) {
        out += '*';
        for (int i = 0; i < width; ++i) {
            const uint8_t c = readByte(p + static_cast<uint32_t>(i));
            // Codes above 7Eh become dots too, unlike on the viewer's screen, so this column is
            // plain ASCII.
            out += (c < 0x20 || c > 0x7E) ? '.' : static_cast<char>(c);
        }
        out += "* ";
    }
}

}  // namespace

std::string binaryDump(const ByteReader& readByte, DumpRegion region, uint32_t blockSize) {
    // Start 10 and size 5 give end 16, so six bytes are written, 10 to 15. The 64-bit sum cannot
    // wrap before it is cut to the block size.
    uint64_t end = static_cast<uint64_t>(region.start) + region.size + (region.size & 1);
    if (end > blockSize) end = blockSize;
    std::string out;
    for (uint64_t p = region.start; p < end; ++p) {
        out += static_cast<char>(readByte(static_cast<uint32_t>(p)));
    }
    return out;
}

std::string formattedDump(const ByteReader& readByte, DumpRegion region, int bytesPerLine,
                          uint16_t options, uint32_t bufferLength) {
    uint32_t start = region.start;
    if (options & dump_option::kBlockNumbers) start &= ~0xFu;
    const uint64_t end = static_cast<uint64_t>(start) + region.size;
    std::string out;
    // A tail shorter than a line is left out: size 40 from 0 at 16 per line gives the lines at 0
    // and 16 only.
    for (uint64_t p = start; p + static_cast<uint64_t>(bytesPerLine) <= end; p += bytesPerLine) {
        appendLine(out, readByte, static_cast<uint32_t>(p), bytesPerLine, options, bufferLength);
    }
    return out;
}

DumpFileResult writeDumpFile(const char* path, const ByteReader& readByte,
                             const DumpRequest& request) {
    const DumpRegion region = request.region;
    if (static_cast<uint64_t>(region.start) + region.size > request.bufferLength) {
        return DumpFileResult::kOutOfRange;
    }
    const std::string content = request.formatted
                                    ? formattedDump(readByte, region, request.bytesPerLine,
                                                    request.options, request.bufferLength)
                                    : binaryDump(readByte, region, request.blockSize);
    return replaceFileAtomically(path, content) ? DumpFileResult::kWritten
                                                : DumpFileResult::kCannotWrite;
}
