/*
 * Walks through the text and either copies or escapes what it finds. Printable ASCII passes
 * straight through; a byte of 80h or more is first tried as the start of a UTF-8 sequence, which
 * is copied whole if it decodes to an allowed character. Everything else is escaped one byte at a
 * time.
 */
#include "sim/printable_text.h"

#include <cstdint>

namespace sim {

namespace {

void appendEscape(std::string& out, uint8_t byte) {
    switch (byte) {
        case '\0':
            out += "\\0";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        default:
            break;
    }
    static const char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

// The length of the valid UTF-8 sequence of a printable character at `text[i]` (a lead byte of
// 80h or more), or 0: truncated, overlong, surrogate, beyond U+10FFFF, or a C1 control.
size_t printableSequence(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    size_t length;
    uint32_t code;
    // C0h and C1h could only begin overlong forms, and 80h to BFh are continuation bytes, so none
    // of them may lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C2h 9Bh gives 2 << 6 | 1Bh = 9Bh, refused below as
        // a C1 control.
        code = code << 6 | (byte(i + k) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1 = code >= 0x80 && code <= 0x9F;  // 9Bh is CSI to many terminals
    if (overlong || surrogate || c1 || code > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t length = c >= 0x80 ? printableSequence(text, i) : 0;
        if (length == 0) {
            // Only this byte is consumed, so a valid character right after a broken lead byte is
            // still recognised.
            appendEscape(out, c);
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace sim
