/*
 * Turns UTF-8 text into names built from ASCII letters, digits and underscores. Both public
 * functions run the same decoder, which hands one code point at a time to a lambda that appends to
 * the result. caseName carries a pending-separator flag from one code point to the next, while
 * characterName appends directly and falls back to hexadecimal codes. Each returns "empty" when
 * nothing was appended.
 */
#include "case_name.h"

#include <cstdio>

namespace {

// The code points of a UTF-8 text; a byte that starts no sequence stands for itself.
template <typename Visit>
void forEachCodePoint(std::string_view utf8, Visit visit) {
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The mask drops the length bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or
        // four bytes. For D1 84, 0x11 shifted left by 6 plus 0x04 gives U+0444.
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        // A sequence cut off by the end of the text is still visited, with the bits read so far.
        for (int k = 1; k < length && i + k < utf8.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        visit(c);
        i += length;
    }
}

bool isAsciiAlnum(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// а..я in Latin letters; the hard and the soft sign have none.
constexpr const char* kRussianLower[32] = {
    "a", "b", "v", "g", "d", "e", "zh", "z",  "i",  "j",    "k", "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f", "h", "c",  "ch", "sh", "shch", "",  "y", "",  "e", "yu", "ya"};

// The Latin spelling of a Russian letter.
std::string russianInLatin(char32_t c) {
    std::string latin;
    bool upper = false;
    if (c == 0x0401 || c == 0x0451) {  // Ё ё
        latin = "yo";
        upper = c == 0x0401;
    } else if (c >= 0x0410 && c <= 0x044F) {
        upper = c < 0x0430;
        // Both cases share the table: U+0444 is 52 past U+0410, and 52 % 32 = 20 picks "f".
        latin = kRussianLower[(c - 0x0410) % 32];
    } else {
        return "";
    }
    if (upper && !latin.empty()) latin[0] = static_cast<char>(latin[0] - 'a' + 'A');
    return latin;
}

bool isRussian(char32_t c) {
    return c == 0x0401 || c == 0x0451 || (c >= 0x0410 && c <= 0x044F);
}

std::string hexCode(char32_t c) {
    char text[16];
    if (c < 0x80) {
        std::snprintf(text, sizeof text, "x%02X", static_cast<unsigned>(c));
    } else {
        std::snprintf(text, sizeof text, "U%04X", static_cast<unsigned>(c));
    }
    return text;
}

}  // namespace

std::string caseName(std::string_view utf8) {
    std::string name;
    bool separate = false;
    const auto add = [&](const std::string& piece, bool word) {
        // A sign without a spelling returns here, leaving a pending separator for the next piece.
        if (piece.empty()) return;
        if (!name.empty() && (separate || word)) name += '_';
        name += piece;
        separate = word;
    };
    forEachCodePoint(utf8, [&](char32_t c) {
        if (isAsciiAlnum(c)) {
            add(std::string(1, static_cast<char>(c)), false);
        } else if (isRussian(c)) {
            add(russianInLatin(c), false);
        } else if (c == '*') {
            add("star", true);
        } else if (c == '?') {
            add("qmark", true);
        } else if (c == '.') {
            add("dot", true);
        } else if (c == '/') {
            add("slash", true);
        } else {
            // Only noted here and written before the next piece, so runs collapse and no
            // underscore leads or trails.
            separate = !name.empty();
        }
    });
    return name.empty() ? "empty" : name;
}

std::string characterName(std::string_view utf8) {
    std::string name;
    forEachCodePoint(utf8, [&](char32_t c) {
        if (isAsciiAlnum(c)) {
            name += static_cast<char>(c);
        } else if (c >= 1 && c <= 26) {
            // 3 becomes "Ctrl_C"; 0 and 27 go to hexCode instead.
            name += "Ctrl_" + std::string(1, static_cast<char>('A' + c - 1));
        } else {
            name += hexCode(c);
        }
    });
    return name.empty() ? "empty" : name;
}
