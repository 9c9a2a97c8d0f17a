// The escape sequences of terminals: byte strings as xterm, tmux, screen, rxvt and the Linux
// console send them, decoded into the PC's key codes and mouse events, and everything else taken
// whole so that no part of it is ever typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "tv/backends/key_translate.h"
#include "tv/keys.h"
#include "tv/backends/terminal_keys.h"
#include "tv/backends/terminal_sequence.h"

namespace {

using tv::DecodedSequence;

std::u32string wide(const std::string& utf8) {
    std::u32string s;
    tv::forEachCodePoint(utf8, [&](char32_t u) { s += u; });
    return s;
}

struct SequenceCase {
    const char* label;
    std::string bytes;
    ushort keyCode;
    ushort shiftState;
};

class KeySequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(KeySequences, DecodeToThePcKeyAndTakeTheWholeSequence) {
    const SequenceCase& c = GetParam();
    const std::u32string input = wide(c.bytes);
    const DecodedSequence d = tv::decodeTerminalSequence(input, true);
    ASSERT_EQ(d.kind, DecodedSequence::key);
    EXPECT_EQ(d.length, input.size());
    EXPECT_EQ(d.event.what, evKeyDown);
    EXPECT_EQ(d.event.keyDown.keyCode, c.keyCode) << std::hex << d.event.keyDown.keyCode;
    EXPECT_EQ(d.event.keyDown.controlKeyState, c.shiftState);
}

constexpr ushort kShift = kbLeftShift, kCtrl = kbCtrlShift, kAlt = kbAltShift;

INSTANTIATE_TEST_SUITE_P(
    Terminals, KeySequences,
    ::testing::Values(
        // xterm's modified function keys (tmux and screen pass them on so).
        SequenceCase{"CsiCtrlF1", "\x1b[1;5P", kbCtrlF1, kCtrl},
        SequenceCase{"CsiCtrlF2", "\x1b[1;5Q", kbCtrlF2, kCtrl},
        SequenceCase{"CsiAltF3", "\x1b[1;3R", kbAltF3, kAlt},
        SequenceCase{"CsiShiftF4", "\x1b[1;2S", kbShiftF4, kShift},
        SequenceCase{"CsiShiftF5", "\x1b[15;2~", kbShiftF5, kShift},
        SequenceCase{"CsiCtrlF6", "\x1b[17;5~", kbCtrlF6, kCtrl},
        SequenceCase{"CsiAltF10", "\x1b[21;3~", kbAltF10, kAlt},
        SequenceCase{"CsiShiftF11", "\x1b[23;2~", kbShiftF11, kShift},
        SequenceCase{"CsiAltF12", "\x1b[24;3~", kbAltF12, kAlt},
        SequenceCase{"CsiCtrlShiftF1", "\x1b[1;6P", kbCtrlF1, kCtrl | kShift},
        SequenceCase{"CsiMetaF1", "\x1b[1;9P", kbAltF1, kAlt},
        SequenceCase{"CsiF5", "\x1b[15~", kbF5, 0}, SequenceCase{"RxvtF1", "\x1b[11~", kbF1, 0},
        // SS3 forms, plain and with a modifier.
        SequenceCase{"Ss3F1", "\x1bOP", kbF1, 0}, SequenceCase{"Ss3F4", "\x1bOS", kbF4, 0},
        SequenceCase{"Ss3CtrlF1", "\x1bO5P", kbCtrlF1, kCtrl},
        SequenceCase{"Ss3ShiftF2", "\x1bO1;2Q", kbShiftF2, kShift},
        SequenceCase{"Ss3Up", "\x1bOA", kbUp, 0}, SequenceCase{"Ss3Home", "\x1bOH", kbHome, 0},
        SequenceCase{"Ss3CtrlRight", "\x1bO5C", kbCtrlRight, kCtrl},
        // The Linux console.
        SequenceCase{"LinuxF1", "\x1b[[A", kbF1, 0}, SequenceCase{"LinuxF5", "\x1b[[E", kbF5, 0},
        SequenceCase{"LinuxF6", "\x1b[17~", kbF6, 0},
        SequenceCase{"LinuxF11", "\x1b[23~", kbF11, 0},
        SequenceCase{"LinuxShiftF3", "\x1b[25~", kbShiftF3, kShift},
        SequenceCase{"LinuxShiftF5", "\x1b[28~", kbShiftF5, kShift},
        SequenceCase{"LinuxShiftF10", "\x1b[34~", kbShiftF10, kShift},
        // Movement and editing keys with each modifier.
        SequenceCase{"Up", "\x1b[A", kbUp, 0},
        SequenceCase{"ShiftDown", "\x1b[1;2B", kbDown, kShift},
        SequenceCase{"CtrlLeft", "\x1b[1;5D", kbCtrlLeft, kCtrl},
        SequenceCase{"AltUp", "\x1b[1;3A", kbAltUp, kAlt},
        SequenceCase{"CtrlHome", "\x1b[1;5H", kbCtrlHome, kCtrl},
        SequenceCase{"CtrlEnd", "\x1b[1;5F", kbCtrlEnd, kCtrl},
        SequenceCase{"Home", "\x1b[1~", kbHome, 0}, SequenceCase{"End", "\x1b[4~", kbEnd, 0},
        SequenceCase{"RxvtHome", "\x1b[7~", kbHome, 0},
        SequenceCase{"CtrlPgUp", "\x1b[5;5~", kbCtrlPgUp, kCtrl},
        SequenceCase{"AltPgDn", "\x1b[6;3~", kbAltPgDn, kAlt},
        SequenceCase{"ShiftIns", "\x1b[2;2~", kbShiftIns, kShift},
        SequenceCase{"CtrlIns", "\x1b[2;5~", kbCtrlIns, kCtrl},
        SequenceCase{"ShiftDel", "\x1b[3;2~", kbShiftDel, kShift},
        SequenceCase{"AltDel", "\x1b[3;3~", kbAltDel, kAlt},
        SequenceCase{"ShiftTab", "\x1b[Z", kbShiftTab, kShift},
        // ESC as Alt: before a letter, a Russian letter (its key), or a whole sequence.
        SequenceCase{"EscLetterIsAlt", "\x1bx", kbAltX, kAlt},
        SequenceCase{"EscRussianLetterIsAltOfItsKey", "\x1b\xd1\x84", kbAltA, kAlt},
        SequenceCase{"EscBeforeArrowIsAlt", "\x1b\x1b[A", kbAltUp, kAlt},
        SequenceCase{"EscBeforeSs3F3IsAltF3", "\x1b\x1bOR", kbAltF3, kAlt},
        SequenceCase{"EscBeforeLinuxF2IsAltF2", "\x1b\x1b[[B", kbAltF2, kAlt},
        SequenceCase{"EscEsc", "\x1b\x1b", kbAltEsc, kAlt},
        SequenceCase{"LoneEsc", "\x1b", kbEsc, 0},
        // The numeric keypad in application mode.
        SequenceCase{"KeypadEnter", "\x1bOM", kbEnter, 0},
        SequenceCase{"KeypadPlus", "\x1bOk", kbGrayPlus, 0},
        SequenceCase{"KeypadMinus", "\x1bOm", kbGrayMinus, 0},
        SequenceCase{"KeypadOne", "\x1bOq", 0x0231, 0}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.label; });

TEST(TerminalSequences, UnknownSequencesAreTakenWholeAndGiveNoKey) {
    for (const char* bytes : {
             "\x1b[200~",      // bracketed paste
             "\x1b[?1;2c",     // device attributes
             "\x1b[>0;95;0c",  // secondary device attributes
             "\x1b[I",         // focus in
             "\x1b[99~",       // a key number nobody uses
             "\x1b[1;5E",      // the keypad's 5
             "\x1b[1;2;3A",    // too many parameters
             "\x1b[[Z",        // no Linux F-key
             "\x1bO5Z",        // no SS3 key
             "\x1b[<0;40M",    // a mouse report without its row
             "\x1b[12:3~",     // sub-parameters
             "\x1b[1;5",       // cut short (the pause is over)
             "\x1b[",          // cut short right after the introducer
             "\x1bO1;",        // cut short
         }) {
        SCOPED_TRACE(caseName(bytes));
        const std::u32string input = wide(bytes);
        const DecodedSequence d = tv::decodeTerminalSequence(input, true);
        EXPECT_EQ(d.kind, DecodedSequence::ignored);
        EXPECT_EQ(d.length, input.size());
    }
}

TEST(TerminalSequences, WaitForTheRestWhileMoreMayCome) {
    for (const char* whole : {"\x1b[15;2~", "\x1b[1;5P", "\x1bO5P", "\x1b[[A", "\x1b[<0;40;8M"}) {
        const std::u32string input = wide(whole);
        for (size_t n = 1; n < input.size(); ++n) {
            SCOPED_TRACE(caseName(whole) + " cut at " + std::to_string(n));
            EXPECT_EQ(tv::decodeTerminalSequence(input.substr(0, n), false).kind,
                      DecodedSequence::incomplete);
        }
        EXPECT_NE(tv::decodeTerminalSequence(input, false).kind, DecodedSequence::incomplete);
    }
}

// What the terminal backend makes of a stream: a sequence at each ESC, typed text elsewhere.
struct StreamResult {
    std::vector<ushort> keys;
    std::u32string typed;
};

StreamResult readStream(const std::string& bytes) {
    StreamResult r;
    const std::u32string s = wide(bytes);
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != 0x1B) {
            r.typed += s[i++];
            continue;
        }
        const DecodedSequence d =
            tv::decodeTerminalSequence(std::u32string_view(s).substr(i), true);
        EXPECT_GT(d.length, 0u);
        if (d.length == 0) break;
        if (d.kind == DecodedSequence::key) r.keys.push_back(d.event.keyDown.keyCode);
        i += d.length;
    }
    return r;
}

TEST(TerminalSequences, KeysArrivingTogetherLeaveNothingTyped) {
    // Ctrl-F2, Alt-F3 and Shift-F5 in one read, as a fast typist under screen sends them.
    StreamResult r = readStream("\x1b[1;5Q\x1b[1;3R\x1b[15;2~");
    EXPECT_EQ(r.keys, (std::vector<ushort>{kbCtrlF2, kbAltF3, kbShiftF5}));
    EXPECT_TRUE(r.typed.empty());
    // Unknown sequences among them vanish whole; text after them stays text.
    r = readStream("\x1b[200~\x1b[?1;2c\x1b[17;5~12\x1b[I");
    EXPECT_EQ(r.keys, (std::vector<ushort>{kbCtrlF6}));
    EXPECT_EQ(r.typed, U"12");
}

TEST(TerminalSequences, ABrokenSequenceEndsWhereTheNextBegins) {
    // A sequence cut by the next ESC (a line that dropped bytes): the cut part is dropped, the
    // next key still arrives.
    StreamResult r = readStream("\x1b[1;5\x1b[A");
    EXPECT_EQ(r.keys, (std::vector<ushort>{kbUp}));
    EXPECT_TRUE(r.typed.empty());
    const DecodedSequence d = tv::decodeTerminalSequence(wide("\x1b[1;\t"), true);
    EXPECT_EQ(d.kind, DecodedSequence::ignored);
    EXPECT_EQ(d.length, 4u);  // the Tab is a key of its own
}

TEST(TerminalSequences, ModifierParameterGivesShiftCtrlAndAlt) {
    EXPECT_EQ(tv::shiftStateOfModifier(1), 0);
    EXPECT_EQ(tv::shiftStateOfModifier(2), kShift);
    EXPECT_EQ(tv::shiftStateOfModifier(3), kAlt);
    EXPECT_EQ(tv::shiftStateOfModifier(4), kAlt | kShift);
    EXPECT_EQ(tv::shiftStateOfModifier(5), kCtrl);
    EXPECT_EQ(tv::shiftStateOfModifier(8), kCtrl | kAlt | kShift);
    EXPECT_EQ(tv::shiftStateOfModifier(9), kAlt);
    EXPECT_EQ(tv::shiftStateOfModifier(0), 0);
    EXPECT_EQ(tv::shiftStateOfModifier(99), 0);
}

// Mouse reports in both forms, through the tracker, as a click and a drag give them.
struct MouseCase {
    const char* label;
    std::vector<std::string> reports;
};

std::string x10(int button, int x, int y) {
    return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(33 + x) +
           static_cast<char>(33 + y);
}

class MouseReports : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseReports, ClickAndDragBecomeMouseEvents) {
    tv::MouseReportTracker tracker;
    std::vector<TEvent> events;
    for (const std::string& bytes : GetParam().reports) {
        const std::u32string input = wide(bytes);
        const DecodedSequence d = tv::decodeTerminalSequence(input, true);
        ASSERT_EQ(d.kind, DecodedSequence::mouse) << caseName(bytes);
        EXPECT_EQ(d.length, input.size());
        TEvent e;
        if (tracker.toEvent(d.report, e)) events.push_back(e);
    }
    // Press at column 40, row 8 (1-based in the report), drag one right, release; the wheel
    // between gives nothing.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].what, evMouseDown);
    EXPECT_EQ(events[0].mouse.buttons, mbLeftButton);
    EXPECT_EQ(events[0].mouse.where.x, 39);
    EXPECT_EQ(events[0].mouse.where.y, 7);
    EXPECT_EQ(events[1].what, evMouseMove);
    EXPECT_EQ(events[1].mouse.buttons, mbLeftButton);
    EXPECT_EQ(events[1].mouse.where.x, 40);
    EXPECT_EQ(events[2].what, evMouseUp);
    EXPECT_EQ(events[2].mouse.buttons, mbLeftButton);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MouseReports,
    ::testing::Values(
        MouseCase{"Sgr", {"\x1b[<0;40;8M", "\x1b[<64;40;8M", "\x1b[<32;41;8M", "\x1b[<0;41;8m"}},
        MouseCase{"X10", {x10(0, 39, 7), x10(64, 39, 7), x10(32, 40, 7), x10(3, 40, 7)}}),
    [](const ::testing::TestParamInfo<MouseCase>& info) { return info.param.label; });

TEST(TerminalSequences, MouseButtonsAndModifiers) {
    tv::MouseReportTracker tracker;
    TEvent e;
    DecodedSequence d = tv::decodeTerminalSequence(wide("\x1b[<2;1;1M"), true);
    ASSERT_TRUE(tracker.toEvent(d.report, e));
    EXPECT_EQ(e.what, evMouseDown);
    EXPECT_EQ(e.mouse.buttons, mbRightButton);
    EXPECT_EQ(e.mouse.where.x, 0);
    d = tv::decodeTerminalSequence(wide("\x1b[<17;5;5M"), true);  // Ctrl + middle
    ASSERT_TRUE(tracker.toEvent(d.report, e));
    EXPECT_EQ(e.mouse.buttons, mbMiddleButton);
    EXPECT_EQ(e.mouse.controlKeyState, kCtrl);
    // X10's release names no button: every button held is up.
    d = tv::decodeTerminalSequence(wide(x10(3, 4, 4)), true);
    ASSERT_TRUE(tracker.toEvent(d.report, e));
    EXPECT_EQ(e.what, evMouseUp);
    EXPECT_EQ(e.mouse.buttons, mbRightButton | mbMiddleButton);
}

TEST(TerminalSequences, OnlyTheKeysThatLeaveQuitWhileTheScreenIsTooSmall) {
    for (ushort code : {kbAltX, kbEsc, kbCtrlC}) {
        TEvent e = tv::keyEvent(code, code == kbAltX ? kAlt : code == kbCtrlC ? kCtrl : 0);
        EXPECT_TRUE(tv::quitWhileTooSmall(e)) << std::hex << code;
        EXPECT_EQ(e.what, evCommand);
        EXPECT_EQ(e.message.command, cmQuit);
    }
    for (ushort code : {kbF10, kbAltF, kbEnter, static_cast<ushort>(0x2D78)}) {
        TEvent e = tv::keyEvent(code);
        EXPECT_FALSE(tv::quitWhileTooSmall(e)) << std::hex << code;
        EXPECT_EQ(e.what, evKeyDown);
        EXPECT_EQ(e.keyDown.keyCode, code);
    }
}

}  // namespace
