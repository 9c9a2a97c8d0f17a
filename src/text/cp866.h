// Code page 866 is the program's one text encoding: every string in memory, every screen cell
// and every text file it writes holds one CP866 byte per character. Source literals are written
// in readable UTF-8 and converted once, here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 to CP866; a character CP866 has no place for becomes '?'.
std::string toCp866(std::string_view utf8);
// CP866 to UTF-8 (bytes 00h-7Fh as ASCII).
std::string cp866ToUtf8(std::string_view cp866text);

// A CP866 literal made from a UTF-8 literal, interned: the pointer stays valid for the whole run,
// so it can go wherever a `const char*` text is kept (menus, dialogs, message boxes).
const char* cp866(const char* utf8);

// The Unicode character of a CP866 byte as text (00h-7Fh are ASCII).
char32_t cp866ToUnicode(uint8_t c);
// What a text-mode screen shows for the byte: as cp866ToUnicode, but the control range 01h-1Fh
// and 7Fh show their glyphs (smileys, arrows, the house), and 00h a blank.
char32_t cp866Glyph(uint8_t c);
// The CP866 byte of a Unicode character, or -1 when it has none.
int unicodeToCp866(char32_t u);

// Case mapping within CP866 (Latin and Cyrillic letters, Ё/ё and the Ukrainian letters).
uint8_t cp866ToUpper(uint8_t c);
uint8_t cp866ToLower(uint8_t c);
