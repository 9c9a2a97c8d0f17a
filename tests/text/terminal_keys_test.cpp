// The terminal sequence decoder both screens share, on its own: keys and mouse reports as the
// terminal describes them, before either screen gives them its codes.
#include "text/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using text::EditKey;
using text::TerminalKey;
using text::TerminalSequence;

// Widens byte by byte, so each byte becomes one code point of the same value. The cast through
// unsigned char keeps a byte above 0x7F from being sign-extended where char is signed. A NUL ends
// the input, so a sequence holding one can't be written this way.
std::u32string wide(const char* ascii) {
    std::u32string s;
    for (const char* p = ascii; *p; ++p) s += static_cast<unsigned char>(*p);
    return s;
}

TEST(TerminalKeys, KeysWithTheirModifiers) {
    struct Case {
        const char* name;
        const char* input;
        TerminalKey::Kind kind;
        int detail;  // the edit key, the function number or the character
        unsigned modifiers;
        // Code points the decoder consumed, every Esc included: Esc Esc [ 6 ~ gives 5.
        size_t length;
    };
    // A hex escape swallows every hex digit after it, so a new row with a digit or a letter a to f
    // right after \x1b needs its literal split in two.
    const Case cases[] = {
        {"arrow", "\x1b[A", TerminalKey::edit, static_cast<int>(EditKey::up), 0, 3},
        {"ctrl arrow", "\x1b[1;5D", TerminalKey::edit, static_cast<int>(EditKey::left),
         text::kModCtrl, 6},
        {"shift delete", "\x1b[3;2~", TerminalKey::edit, static_cast<int>(EditKey::del),
         text::kModShift, 6},
        {"esc before a sequence is alt", "\x1b\x1b[6~", TerminalKey::edit,
         static_cast<int>(EditKey::pgDn), text::kModAlt, 5},
        {"F1 of ss3", "\x1bOP", TerminalKey::function, 1, 0, 3},
        {"F12", "\x1b[24~", TerminalKey::function, 12, 0, 5},
        {"linux console F5", "\x1b[[E", TerminalKey::function, 5, 0, 4},
        {"linux console shift F3", "\x1b[25~", TerminalKey::function, 3, text::kModShift, 5},
        {"alt letter", "\x1bx", TerminalKey::character, 'x', text::kModAlt, 2},
        {"keypad digit", "\x1bOq", TerminalKey::character, '1', 0, 3},
        {"keypad enter", "\x1bOM", TerminalKey::enter, 0, 0, 3},
        {"shift tab", "\x1b[Z", TerminalKey::shiftTab, 0, text::kModShift, 3},
        {"lone esc", "\x1b", TerminalKey::esc, 0, 0, 1},
        {"esc esc is alt esc", "\x1b\x1b", TerminalKey::esc, 0, text::kModAlt, 2},
    };
    for (const Case& c : cases) {
        const TerminalSequence d = text::decodeTerminalSequence(wide(c.input), true);
        // Stops the whole test at the first row that isn't a key, as the fields of pressed are
        // compared below; the later checks let the loop go on.
        ASSERT_EQ(d.kind, TerminalSequence::key) << c.name;
        EXPECT_EQ(d.pressed.kind, c.kind) << c.name;
        EXPECT_EQ(d.pressed.modifiers, c.modifiers) << c.name;
        EXPECT_EQ(d.length, c.length) << c.name;
        // Reads just the field that goes with the expected kind. Enter, shift tab and esc carry no
        // detail, so their rows compare 0 with 0.
        const int detail = c.kind == TerminalKey::edit        ? static_cast<int>(d.pressed.editKey)
                           : c.kind == TerminalKey::function  ? d.pressed.functionNumber
                           : c.kind == TerminalKey::character ? static_cast<int>(d.pressed.typed)
                                                              : 0;
        EXPECT_EQ(detail, c.detail) << c.name;
    }
}

TEST(TerminalKeys, MouseReportsAndWhatIsNoKey) {
    // The three bytes after M are each offset by 32: $ is 36, giving 4; ! is 33, giving column 1;
    // the quote is 34, giving row 2. The report counts from zero, hence 0 and 1.
    const TerminalSequence x10 = text::decodeTerminalSequence(wide("\x1b[M$!\""), true);
    ASSERT_EQ(x10.kind, TerminalSequence::mouse);
    EXPECT_EQ(x10.length, 6u);
    EXPECT_EQ(x10.report.button, 0);
    EXPECT_EQ(x10.report.modifiers, text::kModShift);  // 4: Shift, on the left button
    EXPECT_EQ(x10.report.x, 0);
    EXPECT_EQ(x10.report.y, 1);

    // 18 is 16 for Ctrl plus 2 for the right button. The position is plain decimal counted from
    // one, so 5;7 becomes 4 and 6, and the final small m marks a release.
    const TerminalSequence sgr = text::decodeTerminalSequence(wide("\x1b[<18;5;7m"), true);
    ASSERT_EQ(sgr.kind, TerminalSequence::mouse);
    EXPECT_TRUE(sgr.report.release);
    EXPECT_EQ(sgr.report.button, 2);
    EXPECT_EQ(sgr.report.modifiers, text::kModCtrl);
    EXPECT_EQ(sgr.report.x, 4);
    EXPECT_EQ(sgr.report.y, 6);

    // Bracketed paste's mark and a private form are taken whole and typed never.
    EXPECT_EQ(text::decodeTerminalSequence(wide("\x1b[200~"), true).kind,
              TerminalSequence::ignored);
    // All six code points are consumed, so no tail such as 62c is left to be read as typing.
    EXPECT_EQ(text::decodeTerminalSequence(wide("\x1b[?62c"), true).length, 6u);
    // Without the pause the sequence may go on; after it, what came is taken and dropped.
    EXPECT_EQ(text::decodeTerminalSequence(wide("\x1b[1;"), false).kind,
              TerminalSequence::incomplete);
    EXPECT_EQ(text::decodeTerminalSequence(wide("\x1b[1;"), true).kind, TerminalSequence::ignored);
}

// The parameter is one more than a bit mask of Shift 1, Alt 2, Ctrl 4 and Meta 8: 7 less 1 is 6,
// Ctrl with Alt.
TEST(TerminalKeys, XtermModifierParameter) {
    EXPECT_EQ(text::modifiersOfParameter(1), 0u);
    EXPECT_EQ(text::modifiersOfParameter(2), text::kModShift);
    EXPECT_EQ(text::modifiersOfParameter(7), text::kModCtrl | text::kModAlt);
    EXPECT_EQ(text::modifiersOfParameter(9), text::kModAlt);  // Meta
    // 17 less 1 is 16, a bit beyond those four, which adds no modifier.
    EXPECT_EQ(text::modifiersOfParameter(17), 0u);
}

}  // namespace
