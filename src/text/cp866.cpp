/*
 * Converts text between UTF-8 and CP866, with kHigh as the single table for bytes 80h-FFh: it is
 * indexed to get a character and searched to get a byte. toCp866 decodes UTF-8 by hand and passes
 * each character to unicodeToCp866; cp866ToUtf8 goes back through cp866ToUnicode and appendUtf8.
 * The interned literals are the only state that changes, and a mutex guards them. The case
 * functions ignore the tables and rely on fixed distances between the letter blocks.
 */
#include "text/cp866.h"

#include <mutex>
#include <set>
#include <string>

namespace {

// 80h-FFh.
constexpr char32_t kHigh[128] = {
    // 80h-9Fh: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // A0h-AFh: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F,
    // B0h-DFh: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0h-EFh: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F,
    // F0h-FFh
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x2116, 0x00A4, 0x25A0, 0x00A0};

// 00h-1Fh as a text-mode screen draws them.
constexpr char32_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// The range of `u` picks the length, and the lead byte takes the bits left above the 6-bit groups:
// U+0416 gives D0h (C0h | 10h), then 96h (80h | 16h).
void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

}  // namespace

char32_t cp866ToUnicode(uint8_t c) {
    return c < 0x80 ? c : kHigh[c - 0x80];
}

char32_t cp866Glyph(uint8_t c) {
    if (c < 0x20) return kLowGlyphs[c];
    // Without this case 7Fh would come out as the control character U+007F.
    if (c == 0x7F) return 0x2302;
    return cp866ToUnicode(c);
}

int unicodeToCp866(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    // The position in the table gives the byte: U+0401 is at index 112, so it returns F0h.
    for (int i = 0; i < 128; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    return -1;
}

std::string toCp866(std::string_view utf8) {
    std::string out;
    // Enough for any input, since each byte written uses up at least one byte read.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        char32_t u;
        size_t len;
        if (b < 0x80) {
            u = b, len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            u = b & 0x1F, len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            u = b & 0x0F, len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            u = b & 0x07, len = 4;
        } else {
            // A stray continuation byte (80h-BFh) or F8h-FFh cannot start a character; each gives
            // its own '?'.
            out += '?';
            ++i;
            continue;
        }
        // The lead byte promises more bytes than are left. One '?' stands for the whole rest, and
        // the loop below never reads past the end.
        if (i + len > utf8.size()) {
            out += '?';
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(utf8[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            u = (u << 6) | (c & 0x3F);
        }
        // Only the lead byte is dropped, so the byte that broke the sequence is decoded afresh:
        // D0h 41h gives "?A".
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        int c = unicodeToCp866(u);
        out += c < 0 ? '?' : static_cast<char>(c);
        i += len;
    }
    return out;
}

std::string cp866ToUtf8(std::string_view text) {
    std::string out;
    // Two bytes suit Cyrillic; box drawing characters take three, so the string may still grow.
    out.reserve(text.size() * 2);
    for (char ch : text) appendUtf8(out, cp866ToUnicode(static_cast<uint8_t>(ch)));
    return out;
}

const char* cp866(const char* utf8) {
    static std::mutex mutex;
    static std::set<std::string> interned;
    std::lock_guard<std::mutex> lock(mutex);
    // Set nodes never move and nothing is erased, which keeps earlier pointers good after later
    // inserts. Equal texts share one pointer. `utf8` must not be null.
    return interned.insert(toCp866(utf8)).first->c_str();
}

// The small letters lie in two blocks with the box drawing between them, hence two distances: A0h
// becomes 80h, but E0h becomes 90h. From F0h to F7h capital and small alternate, the small one
// odd.
uint8_t cp866ToUpper(uint8_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xA0 && c <= 0xAF) return c - 0x20;          // а..п
    if (c >= 0xE0 && c <= 0xEF) return c - 0x50;          // р..я
    if (c >= 0xF0 && c <= 0xF7 && (c & 1)) return c - 1;  // ё є ї ў
    return c;
}

// Mirrors cp866ToUpper, so the ranges and distances of both must change together.
uint8_t cp866ToLower(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c >= 0x80 && c <= 0x8F) return c + 0x20;           // А..П
    if (c >= 0x90 && c <= 0x9F) return c + 0x50;           // Р..Я
    if (c >= 0xF0 && c <= 0xF7 && !(c & 1)) return c + 1;  // Ё Є Ї Ў
    return c;
}
