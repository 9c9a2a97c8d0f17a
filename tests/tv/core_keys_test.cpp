// Key codes: hot letters and their Alt keys (Latin and Russian layout), typed characters and the
// terminal's special keys as key events.
#include <gtest/gtest.h>
#include <ncurses.h>

#include "support/case_name.h"
#include "text/cp866.h"
#include "tv/backends/key_translate.h"
#include "tv/backends/terminal_keys.h"
#include "tv/keys.h"

namespace {

// The letter is held as UTF-8 text rather than a char because a Cyrillic letter takes two bytes
// there; the test turns it into one CP866 byte before the lookup.
struct AltCase {
    const char* utf8Letter;
    ushort altCode;
};

class AltCodes : public ::testing::TestWithParam<AltCase> {};

// Goes through CP866 because getAltCode takes a single byte. The size check must be an ASSERT: it
// ends the case before c[0] is read from a conversion that did not give exactly one character.
TEST_P(AltCodes, LetterGivesTheAltKeyOfItsKey) {
    const std::string c = toCp866(GetParam().utf8Letter);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(getAltCode(c[0]), GetParam().altCode);
}

// A Cyrillic letter expects the Alt code of the Latin letter on the same physical key, in either
// case: "Ф" and "ф" share the key of A, so both give kbAltA.
INSTANTIATE_TEST_SUITE_P(Letters, AltCodes,
                         ::testing::Values(AltCase{"x", kbAltX}, AltCase{"X", kbAltX},
                                           AltCase{"q", kbAltQ}, AltCase{"m", kbAltM},
                                           AltCase{"1", kbAlt1}, AltCase{"0", kbAlt0},
                                           AltCase{"Ф", kbAltA}, AltCase{"ф", kbAltA},
                                           AltCase{"Ч", kbAltX}, AltCase{"в", kbAltD},
                                           AltCase{"Й", kbAltQ}, AltCase{"ь", kbAltM},
                                           AltCase{"П", kbAltG}, AltCase{"я", kbAltZ}),
                         [](const ::testing::TestParamInfo<AltCase>& info) {
                             // gtest accepts only unique names of ASCII letters, digits and
                             // underscores, so the raw UTF-8 letter can't serve as a name, and "x"
                             // and "X" must come out different.
                             return characterName(info.param.utf8Letter);
                         });

// The reverse lookup gives upper case for letters and the digit itself for digits. Keys without
// Alt, such as kbF1 and kbEnter, give 0.
TEST(Keys, AltCharIsTheLatinLetterOfTheKey) {
    EXPECT_EQ(getAltChar(kbAltF), 'F');
    EXPECT_EQ(getAltChar(kbAltZ), 'Z');
    EXPECT_EQ(getAltChar(kbAlt5), '5');
    EXPECT_EQ(getAltChar(kbAlt0), '0');
    EXPECT_EQ(getAltChar(kbF1), 0);
    EXPECT_EQ(getAltChar(kbEnter), 0);
}

// 0 means "no hot letter" and covers both a text without tildes and a null text.
TEST(Keys, HotKeyIsTheUpperCasedLetterAfterTheTilde) {
    EXPECT_EQ(hotKey("~F~ile"), 'F');
    EXPECT_EQ(hotKey("E~x~it"), 'X');
    // A CP866 Cyrillic letter lies above 0x7F, where a plain char may be negative; casting both
    // sides compares the bytes themselves. The case also needs upper-casing that knows more than
    // ASCII.
    EXPECT_EQ(static_cast<uchar>(hotKey(cp866("~ф~айл"))), static_cast<uchar>(toCp866("Ф")[0]));
    EXPECT_EQ(hotKey("plain"), 0);
    EXPECT_EQ(hotKey(nullptr), 0);
}

// The last argument decides whether a plain letter counts: 'l' matches "Д" with true and fails
// with false, while kbAltL matches even with false.
TEST(Keys, HotKeyAnswersAltAndPlainLetterInEitherLayout) {
    const char hot = static_cast<char>(toCp866("Д")[0]);
    EXPECT_TRUE(isHotKey(hot, kbAltL, 0, false));
    EXPECT_TRUE(isHotKey(hot, 0, static_cast<uchar>(toCp866("д")[0]), true));
    EXPECT_TRUE(isHotKey(hot, 0, 'l', true));  // the same key typed in the Latin layout
    EXPECT_FALSE(isHotKey(hot, 0, 'l', false));
    EXPECT_FALSE(isHotKey(hot, kbAltK, 'k', true));
    EXPECT_TRUE(isHotKey('O', kbAltO, 0, false));
    // A hot letter of 0 matches nothing, even when the typed character is 0 too; otherwise a text
    // without a hot letter would answer every key that carries no character.
    EXPECT_FALSE(isHotKey(0, 0, 0, true));
}

// Numbers count from 1 to 12, and 13 gives kbNoKey. F11 and F12 are checked apart from F10 because
// their PC scan codes do not continue its run.
TEST(Keys, FunctionKeysWithEachShift) {
    EXPECT_EQ(functionKeyCode(1, 0), kbF1);
    EXPECT_EQ(functionKeyCode(10, 0), kbF10);
    EXPECT_EQ(functionKeyCode(11, 0), kbF11);
    EXPECT_EQ(functionKeyCode(12, kbShift), kbShiftF12);
    EXPECT_EQ(functionKeyCode(5, kbCtrlShift), kbCtrlF5);
    EXPECT_EQ(functionKeyCode(3, kbAltShift), kbAltF3);
    EXPECT_EQ(functionKeyCode(11, kbAltShift), kbAltF11);
    EXPECT_EQ(functionKeyCode(13, 0), kbNoKey);
}

// A key with no arrow meaning comes back unchanged, so a caller can pass every key through.
TEST(Keys, WordStarControlsAreArrows) {
    EXPECT_EQ(ctrlToArrow(kbCtrlS), kbLeft);
    EXPECT_EQ(ctrlToArrow(kbCtrlX), kbDown);
    EXPECT_EQ(ctrlToArrow(kbCtrlG), kbDel);
    EXPECT_EQ(ctrlToArrow(kbEnter), kbEnter);
}

// keyCode has the scan code in its high byte and the character in its low byte: 0x1E61 is scan
// code 0x1E, the key of A, with 0x61, 'a'.
struct TypedCase {
    const char* utf8;
    bool alt;
    ushort keyCode;
};

class TypedChars : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedChars, BecomeThePcKey) {
    char32_t u = 0;
    // The lambda overwrites u for each code point, so only the last one is tested; every case must
    // hold exactly one character.
    tv::forEachCodePoint(GetParam().utf8, [&](char32_t c) { u = c; });
    TEvent e{};
    ASSERT_TRUE(tv::keyEventFromChar(u, GetParam().alt, e));
    EXPECT_EQ(e.what, evKeyDown);
    EXPECT_EQ(e.keyDown.keyCode, GetParam().keyCode);
}

// "ф" gives 0x1EE4: the same scan code 0x1E as "a", with its CP866 byte 0xE4 below.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, TypedChars,
    ::testing::Values(TypedCase{"a", false, 0x1E61}, TypedCase{"A", false, 0x1E41},
                      TypedCase{" ", false, kbSpace}, TypedCase{"\r", false, kbEnter},
                      TypedCase{"\t", false, kbTab}, TypedCase{"\x7f", false, kbBack},
                      TypedCase{"\x1b", false, kbEsc}, TypedCase{"\x01", false, kbCtrlA},
                      TypedCase{"\x1a", false, kbCtrlZ},
                      // Cyrillic arrives as CP866 with the scan code of its key.
                      TypedCase{"ф", false, 0x1EE4}, TypedCase{"Я", false, 0x2C9F},
                      TypedCase{"ё", false, 0x29F1},
                      // Alt with letters, digits and Russian letters.
                      TypedCase{"x", true, kbAltX}, TypedCase{"3", true, kbAlt3},
                      TypedCase{"ч", true, kbAltX}, TypedCase{"\x7f", true, kbAltBack}),
    [](const ::testing::TestParamInfo<TypedCase>& info) {
        // "\x7f" is listed both with and without Alt, so without the suffix two cases would share
        // a name.
        return characterName(info.param.utf8) + (info.param.alt ? "_alt" : "");
    });

// Alt decides what happens to "€": with Alt there is no key to report and the call returns false,
// without it an event arrives with kbNoCp866Char and character 0.
TEST(Keys, CharactersWithoutAKeyAreDroppedAndThoseWithoutACodeAreMarked) {
    TEvent e{};
    EXPECT_FALSE(tv::keyEventFromChar(U'!', true, e));
    EXPECT_FALSE(tv::keyEventFromChar(U'€', true, e));
    // No character arrives, but a text field learns that one was typed.
    for (char32_t u : {U'€', U'ß', U'中'}) {
        ASSERT_TRUE(tv::keyEventFromChar(u, false, e)) << static_cast<unsigned>(u);
        EXPECT_EQ(e.what, evKeyDown);
        EXPECT_EQ(e.keyDown.keyCode, kbNoCp866Char);
        EXPECT_EQ(e.keyDown.charScan.charCode, 0);
    }
}

// Both code and name are passed on because an extended key can be told only by its name.
struct CursesCase {
    int code;
    const char* name;
    bool alt;
    ushort keyCode;
    ushort shiftState;
};

class CursesKeys : public ::testing::TestWithParam<CursesCase> {};

// The shift state is compared as a whole, so an extra modifier bit fails the case just as a lost
// one does.
TEST_P(CursesKeys, BecomeThePcKey) {
    const CursesCase& c = GetParam();
    TEvent e{};
    ASSERT_TRUE(tv::keyEventFromCurses(c.code, c.name, c.alt, e));
    EXPECT_EQ(e.keyDown.keyCode, c.keyCode);
    EXPECT_EQ(e.keyDown.controlKeyState, c.shiftState);
}

// Extended keys have no fixed code; any number above KEY_MAX stands for them.
constexpr int kExtended = KEY_MAX + 10;

// Curses numbers shifted function keys in blocks of twelve: KEY_F(13) is Shift-F1, KEY_F(29) is 29
// - 24 = Ctrl-F5, KEY_F(51) is 51 - 48 = Alt-F3. In extended names the final digit is the
// modifier: 2 Shift, 3 Alt, 5 Ctrl. Shift-Left keeps the code kbLeft and shows Shift only in the
// state, while Shift-Del has a code of its own.
INSTANTIATE_TEST_SUITE_P(
    Terminal, CursesKeys,
    ::testing::Values(CursesCase{KEY_F(1), "KEY_F(1)", false, kbF1, 0},
                      CursesCase{KEY_F(12), "KEY_F(12)", false, kbF12, 0},
                      CursesCase{KEY_F(13), "KEY_F(13)", false, kbShiftF1, kbLeftShift},
                      CursesCase{KEY_F(24), "KEY_F(24)", false, kbShiftF12, kbLeftShift},
                      CursesCase{KEY_F(29), "KEY_F(29)", false, kbCtrlF5, kbCtrlShift},
                      CursesCase{KEY_F(51), "KEY_F(51)", false, kbAltF3, kbAltShift},
                      CursesCase{KEY_F(3), "KEY_F(3)", true, kbAltF3, kbAltShift},
                      CursesCase{KEY_LEFT, "KEY_LEFT", false, kbLeft, 0},
                      CursesCase{KEY_SLEFT, "KEY_SLEFT", false, kbLeft, kbLeftShift},
                      CursesCase{KEY_SR, "KEY_SR", false, kbUp, kbLeftShift},
                      CursesCase{KEY_NPAGE, "KEY_NPAGE", false, kbPgDn, 0},
                      CursesCase{KEY_DC, "KEY_DC", false, kbDel, 0},
                      CursesCase{KEY_SDC, "KEY_SDC", false, kbShiftDel, kbLeftShift},
                      CursesCase{KEY_IC, "KEY_IC", true, kbAltIns, kbAltShift},
                      CursesCase{KEY_BTAB, "KEY_BTAB", false, kbShiftTab, kbLeftShift},
                      CursesCase{KEY_BACKSPACE, "KEY_BACKSPACE", false, kbBack, 0},
                      CursesCase{kExtended, "kLFT5", false, kbCtrlLeft, kbCtrlShift},
                      CursesCase{kExtended, "kRIT3", false, kbAltRight, kbAltShift},
                      CursesCase{kExtended, "kHOM5", false, kbCtrlHome, kbCtrlShift},
                      CursesCase{kExtended, "kNXT5", false, kbCtrlPgDn, kbCtrlShift},
                      CursesCase{kExtended, "kDN2", false, kbDown, kbLeftShift}),
    [](const ::testing::TestParamInfo<CursesCase>& info) {
        // Named after the key's name, not its code, since the extended cases all share kExtended.
        return caseName(info.param.name) + (info.param.alt ? "_alt" : "");
    });

// The null name matters because curses' keyname() may return null for a code it doesn't know.
TEST(Keys, UnknownTerminalKeysAreDropped) {
    TEvent e{};
    EXPECT_FALSE(tv::keyEventFromCurses(kExtended, "kxIN", false, e));
    EXPECT_FALSE(tv::keyEventFromCurses(kExtended, nullptr, false, e));
}

}  // namespace
