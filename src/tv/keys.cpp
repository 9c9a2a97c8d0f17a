#include "tv/keys.h"

#include <cstring>

#include "text/cp866.h"

namespace {

// US-keyboard scan codes of the printable ASCII characters 20h..7Eh.
constexpr uchar kScanOfAscii[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34,
    0x35,                                                                          // sp..'/'
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,                    // 0..9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                                      // :..@
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                                            // [..`
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a..m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n..z
    0x1A, 0x2B, 0x1B, 0x29};                                                       // {..~

// The letter on each key of the Alt-letter rows (scan codes 10h..32h); 0 where none.
constexpr char kAltLetters[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
constexpr uchar kFirstAltScan = 0x10;

// The Latin key of each upper-case Cyrillic letter А..Я (CP866 80h..9Fh) on the ЙЦУКЕН layout.
constexpr char kLatinKeyOfCyrillic[32] = {
    'F', ',', 'D', 'U', 'L', 'T',  ';', 'P',   // А Б В Г Д Е Ж З
    'B', 'Q', 'R', 'K', 'V', 'Y',  'J', 'G',   // И Й К Л М Н О П
    'H', 'C', 'N', 'E', 'A', '[',  'W', 'X',   // Р С Т У Ф Х Ц Ч
    'I', 'O', ']', 'S', 'M', '\'', '.', 'Z'};  // Ш Щ Ъ Ы Ь Э Ю Я

// The physical key (as its Latin character) of a CP866 character, or 0.
char latinKeyOf(uchar c) {
    uchar u = cp866ToUpper(c);
    if (u >= 0x80 && u <= 0x9F) return kLatinKeyOfCyrillic[u - 0x80];
    if (u == 0xF0) return '`';  // Ё
    if (u >= 0x20 && u < 0x7F) return static_cast<char>(u);
    return 0;
}

}  // namespace

uchar scanCodeOfChar(uchar c) {
    if (c < 0x20 || c > 0x7E) return 0;
    return kScanOfAscii[c - 0x20];
}

ushort functionKeyCode(int n, ushort shiftState) {
    if (n < 1 || n > 12) return kbNoKey;
    if (n <= 10) {
        ushort base = kbF1;
        if (shiftState & kbAltShift)
            base = kbAltF1;
        else if (shiftState & kbCtrlShift)
            base = kbCtrlF1;
        else if (shiftState & kbShift)
            base = kbShiftF1;
        return static_cast<ushort>(base + ((n - 1) << 8));
    }
    int k = n - 11;
    if (shiftState & kbAltShift) return static_cast<ushort>(kbAltF11 + (k << 8));
    if (shiftState & kbCtrlShift) return static_cast<ushort>(kbCtrlF11 + (k << 8));
    if (shiftState & kbShift) return static_cast<ushort>(kbShiftF11 + (k << 8));
    return static_cast<ushort>(kbF11 + (k << 8));
}

char getAltChar(ushort keyCode) {
    if ((keyCode & 0xFF) != 0) return 0;
    uchar scan = keyCode >> 8;
    if (keyCode == kbAltSpace) return ' ';
    if (scan >= kFirstAltScan && scan < kFirstAltScan + sizeof(kAltLetters) - 1)
        return kAltLetters[scan - kFirstAltScan];
    if (scan >= 0x78 && scan <= 0x80) return static_cast<char>('1' + scan - 0x78);
    if (scan == 0x81) return '0';
    if (keyCode == kbAltMinus) return '-';
    if (keyCode == kbAltEqual) return '=';
    return 0;
}

ushort getAltCode(char c) {
    char key = latinKeyOf(static_cast<uchar>(c));
    if (key == 0) return 0;
    if (key == ' ') return kbAltSpace;
    if (key >= '1' && key <= '9') return static_cast<ushort>(kbAlt1 + ((key - '1') << 8));
    if (key == '0') return kbAlt0;
    if (key == '-') return kbAltMinus;
    if (key == '=') return kbAltEqual;
    // Letters; punctuation keys only for the Russian letters that sit on them (Х on '[').
    const bool letter = (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
    if (!letter && static_cast<uchar>(c) < 0x80) return 0;
    uchar scan = scanCodeOfChar(static_cast<uchar>(key));
    return static_cast<ushort>(scan << 8);
}

char getCtrlChar(ushort keyCode) {
    if (keyCode >= kbCtrlA && keyCode <= kbCtrlZ) return static_cast<char>('A' + keyCode - 1);
    return 0;
}

ushort getCtrlCode(uchar c) {
    uchar u = cp866ToUpper(c);
    if (u >= 'A' && u <= 'Z') return static_cast<ushort>(u - 'A' + 1);
    return 0;
}

ushort ctrlToArrow(ushort keyCode) {
    static const ushort from[] = {kbCtrlS, kbCtrlD, kbCtrlE, kbCtrlX, kbCtrlA, kbCtrlF,
                                  kbCtrlG, kbCtrlV, kbCtrlR, kbCtrlC, kbCtrlH};
    static const ushort to[] = {kbLeft, kbRight, kbUp,   kbDown, kbHome, kbEnd,
                                kbDel,  kbIns,   kbPgUp, kbPgDn, kbBack};
    for (size_t i = 0; i < sizeof(from) / sizeof(from[0]); ++i)
        if ((keyCode & 0xFF) == from[i] && (keyCode >> 8) == 0) return to[i];
    return keyCode;
}

char hotKey(const char* s) {
    if (s == nullptr) return 0;
    const char* p = std::strchr(s, '~');
    if (p == nullptr || p[1] == 0 || p[1] == '~') return 0;
    return static_cast<char>(cp866ToUpper(static_cast<uchar>(p[1])));
}

bool isHotKey(char hot, ushort keyCode, uchar charCode, bool plainToo) {
    if (hot == 0) return false;
    ushort alt = getAltCode(hot);
    if (alt != 0 && keyCode == alt) return true;
    if (!plainToo || charCode < 0x20) return false;
    uchar typed = cp866ToUpper(charCode);
    if (typed == static_cast<uchar>(hot)) return true;
    // The same key typed in the other layout (a Latin letter for a Cyrillic hot key).
    char hotKeyCap = latinKeyOf(static_cast<uchar>(hot));
    return typed < 0x80 && hotKeyCap != 0 && static_cast<uchar>(hot) >= 0x80 &&
           latinKeyOf(typed) == hotKeyCap;
}
