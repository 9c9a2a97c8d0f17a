/*
 * Turns the escape sequences a terminal sends into key events with the PC's codes and into mouse
 * events. The parsing itself is done by the text library; the code here converts shift states to
 * its modifier bits and back, and maps the keys it finds to the framework's codes. Mouse sequences
 * come out as plain reports, which a MouseReportTracker then turns into events. The tracker
 * remembers which buttons are down, so one terminal's reports must all pass through the same
 * tracker, in order.
 */
#include "tv/backends/terminal_sequence.h"

#include "tv/backends/key_translate.h"

namespace tv {

namespace {

struct EditKeyCodes {
    ushort plain, shift, ctrl, alt;
};

// Indexed by the numeric value of EditKey, so the rows must stay in that enum's order. Only Ins
// and Del have a Shift code of their own; for the others Shift shows only in the event's shift
// state.
constexpr EditKeyCodes kEditKeyCodes[] = {
    {kbLeft, kbLeft, kbCtrlLeft, kbAltLeft},  {kbRight, kbRight, kbCtrlRight, kbAltRight},
    {kbUp, kbUp, kbCtrlUp, kbAltUp},          {kbDown, kbDown, kbCtrlDown, kbAltDown},
    {kbHome, kbHome, kbCtrlHome, kbAltHome},  {kbEnd, kbEnd, kbCtrlEnd, kbAltEnd},
    {kbPgUp, kbPgUp, kbCtrlPgUp, kbAltPgUp},  {kbPgDn, kbPgDn, kbCtrlPgDn, kbAltPgDn},
    {kbIns, kbShiftIns, kbCtrlIns, kbAltIns}, {kbDel, kbShiftDel, kbCtrlDel, kbAltDel},
};

ushort shiftStateOf(unsigned modifiers) {
    ushort s = 0;
    if (modifiers & text::kModShift) s |= kbLeftShift;
    if (modifiers & text::kModAlt) s |= kbAltShift;
    if (modifiers & text::kModCtrl) s |= kbCtrlShift;
    return s;
}

unsigned modifiersOf(ushort shiftState) {
    unsigned m = 0;
    if (shiftState & kbShift) m |= text::kModShift;
    if (shiftState & kbAltShift) m |= text::kModAlt;
    if (shiftState & kbCtrlShift) m |= text::kModCtrl;
    return m;
}

// False for a key the PC has no code for.
bool keyEventOf(const text::TerminalKey& key, TEvent& event) {
    const ushort s = shiftStateOf(key.modifiers);
    switch (key.kind) {
        case text::TerminalKey::edit:
            event = editKeyEvent(key.editKey, s);
            return true;
        case text::TerminalKey::function: {
            // The shift state goes into the lookup because it takes part in choosing the code;
            // kbNoKey leaves the event untouched.
            const ushort code = functionKeyCode(key.functionNumber, s);
            if (code == kbNoKey) return false;
            event = keyEvent(code, s);
            return true;
        }
        case text::TerminalKey::character:
            // Of the modifiers only Alt is passed on; Ctrl or Shift with a character is dropped
            // here.
            return keyEventFromChar(key.typed, (key.modifiers & text::kModAlt) != 0, event);
        case text::TerminalKey::esc:
            event =
                (key.modifiers & text::kModAlt) ? keyEvent(kbAltEsc, kbAltShift) : keyEvent(kbEsc);
            return true;
        case text::TerminalKey::shiftTab:
            event = keyEvent(kbShiftTab, kbLeftShift);
            return true;
        case text::TerminalKey::enter:
            event = keyEvent(kbEnter);
            return true;
        case text::TerminalKey::grayPlus:
            event = keyEvent(kbGrayPlus);
            return true;
        case text::TerminalKey::grayMinus:
            event = keyEvent(kbGrayMinus);
            return true;
    }
    return false;
}

}  // namespace

TEvent editKeyEvent(EditKey key, ushort shiftState) {
    const EditKeyCodes& k = kEditKeyCodes[static_cast<int>(key)];
    ushort code = k.plain;
    // One modifier picks the code, Ctrl before Alt before Shift, but the event keeps the whole
    // state: Ctrl+Shift+Left gives kbCtrlLeft with both bits set.
    if (shiftState & kbCtrlShift)
        code = k.ctrl;
    else if (shiftState & kbAltShift)
        code = k.alt;
    else if (shiftState & kbShift)
        code = k.shift;
    return keyEvent(code, shiftState);
}

ushort shiftStateOfModifier(int modifier) {
    return shiftStateOf(text::modifiersOfParameter(modifier));
}

DecodedSequence decodeTerminalSequence(std::u32string_view input, bool complete,
                                       ushort extraShift) {
    const text::TerminalSequence t =
        text::decodeTerminalSequence(input, complete, modifiersOf(extraShift));
    DecodedSequence d;
    // Set for every kind, since readEscapeSequence puts back the characters beyond this length to
    // be read again.
    d.length = t.length;
    switch (t.kind) {
        case text::TerminalSequence::incomplete:
            d.kind = DecodedSequence::incomplete;
            break;
        case text::TerminalSequence::ignored:
            d.kind = DecodedSequence::ignored;
            break;
        case text::TerminalSequence::mouse:
            d.kind = DecodedSequence::mouse;
            d.report.button = t.report.button;
            d.report.motion = t.report.motion;
            d.report.release = t.report.release;
            d.report.x = t.report.x;
            d.report.y = t.report.y;
            d.report.shiftState = shiftStateOf(t.report.modifiers);
            break;
        case text::TerminalSequence::key:
            // A key without a PC code becomes ignored but keeps its length, so its characters are
            // swallowed rather than typed.
            d.kind =
                keyEventOf(t.pressed, d.event) ? DecodedSequence::key : DecodedSequence::ignored;
            break;
    }
    return d;
}

bool MouseReportTracker::toEvent(const MouseReport& report, TEvent& event) {
    if (report.button & 0x40) return false;  // the wheel
    event = TEvent{};
    event.mouse.where = TPoint{report.x, report.y};
    event.mouse.controlKeyState = report.shiftState;
    static const uchar kButtons[3] = {mbLeftButton, mbMiddleButton, mbRightButton};
    const int number = report.button & 3;
    // Tested before press and release, so a motion report never changes buttons_; the event
    // carries the buttons held, not the one in the report.
    if (report.motion) {
        event.what = evMouseMove;
        event.mouse.buttons = buttons_;
        return true;
    }
    // Number 3 must end here: kButtons has only entries 0 to 2, and the press below indexes it
    // unchecked.
    if (number == 3 || report.release) {
        // X10 says only that the buttons are up; SGR names the one released.
        const uchar released = number == 3 ? buttons_ : kButtons[number];
        // With left and right held, a release of button 2 clears right and leaves left; number 3
        // clears both and reports both in one evMouseUp.
        buttons_ = static_cast<uchar>(buttons_ & ~released);
        event.what = evMouseUp;
        event.mouse.buttons = released;
        return true;
    }
    // The held set grows, while the event names just the button newly pressed.
    buttons_ |= kButtons[number];
    event.what = evMouseDown;
    event.mouse.buttons = kButtons[number];
    return true;
}

}  // namespace tv
