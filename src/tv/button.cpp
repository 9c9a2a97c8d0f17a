/*
 * Draws a push button and turns mouse, key and broadcast events into calls of press().
 * handleEvent() decides whether an event counts; drawState() paints the face up or down and leaves
 * the title to drawTitle(). bfDefault in flags is the lasting role of default button, while
 * amDefault says whether this button holds it now. setState() passes focus changes to
 * makeDefault(), whose broadcasts make the bfDefault button give the role up and take it back.
 */
#include "tv/button.h"

#include <algorithm>

#include "tv/palettes.h"
#include "tv/view.h"

const char* const TButton::name = "TButton";

namespace {

// The button's shadow: the half blocks at its right and the upper half blocks below it.
constexpr char kShadowTop = '\xDC', kShadowSide = '\xDB', kShadowBottom = '\xDF';
// Markers for monochrome screens: selected, default, normal.
constexpr char kMarkers[] = "\x10\x11\xAE\xAF  ";

}  // namespace

TButton::TButton(const TRect& bounds, const char* aTitle, ushort aCommand, ushort aFlags)
    : TView(bounds),
      title(newStr(aTitle)),
      command(aCommand),
      flags(static_cast<uchar>(aFlags)),
      amDefault(Boolean((aFlags & bfDefault) != 0)) {
    // Pre- and post-processing let the button see keys while another view has the focus, which its
    // hot key needs; broadcasts bring cmDefault and the changes of default button and command set.
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
    if (!commandEnabled(aCommand)) state |= sfDisabled;
}

// title must start as null because read() deletes it before storing the loaded one.
TButton::TButton(StreamableInit)
    : TView(streamableInit), title(nullptr), command(0), flags(0), amDefault(False) {}

TButton::~TButton() {
    delete[] title;
}

TStreamable* TButton::build() {
    return new TButton(streamableInit);
}

TPalette& TButton::getPalette() const {
    static TPalette palette(cpButton, sizeof(cpButton) - 1);
    return palette;
}

void TButton::draw() {
    drawState(False);
}

void TButton::drawTitle(TDrawBuffer& b, int s, int i, ushort cButton, Boolean down) {
    int l;
    if (flags & bfLeftJust) {
        l = 1;
    } else {
        // Centers the title: in a view 12 wide s is 11, so a title of length 2 gets l = 4 and
        // starts at column 5, or at 6 while pressed.
        l = (s - cstrlen(title) - 1) / 2;
        if (l < 1) l = 1;
    }
    b.moveCStr(static_cast<ushort>(i + l), title, cButton);
    if (showMarkers && !down) {
        int marker = (state & sfSelected) ? 0 : amDefault ? 2 : 4;
        b.putChar(0, static_cast<uchar>(kMarkers[marker]));
        b.putChar(static_cast<ushort>(s), static_cast<uchar>(kMarkers[marker + 1]));
    }
}

void TButton::drawState(Boolean down) {
    ushort cButton;
    // Disabled wins over the other states; its two color bytes are equal, so the hot letter does
    // not stand out.
    if (state & sfDisabled) {
        cButton = getColor(0x0404);
    } else {
        cButton = getColor(0x0501);
        if (state & sfActive) {
            if (state & sfSelected)
                cButton = getColor(0x0703);
            else if (amDefault)
                cButton = getColor(0x0602);
        }
    }
    const ushort cShadow = getColor(8);
    const int s = std::min(size.x, maxViewWidth) - 1;
    // Heights 2 and 3 give row 0, height 4 gives row 1; the last row belongs to the shadow.
    const int titleRow = size.y / 2 - 1;
    char bottomChar = ' ';
    TDrawBuffer b;
    // The face: shifted one cell right while pressed, with its shadow at the right otherwise.
    for (int y = 0; y <= size.y - 2; ++y) {
        b.moveChar(0, ' ', cButton, static_cast<ushort>(s + 1));
        b.putAttribute(0, cShadow);
        int indent;
        if (down) {
            b.putAttribute(1, cShadow);
            bottomChar = ' ';
            indent = 2;
        } else {
            b.putAttribute(static_cast<ushort>(s), cShadow);
            if (showMarkers) {
                bottomChar = ' ';
            } else {
                b.putChar(static_cast<ushort>(s),
                          static_cast<uchar>(y == 0 ? kShadowTop : kShadowSide));
                bottomChar = kShadowBottom;
            }
            indent = 1;
        }
        if (y == titleRow && title != nullptr) drawTitle(b, s, indent, cButton, down);
        if (showMarkers && !down) {
            b.putChar(1, '[');
            b.putChar(static_cast<ushort>(s - 1), ']');
        }
        writeLine(0, static_cast<short>(y), static_cast<short>(size.x), 1, b);
    }
    b.moveChar(0, ' ', cShadow, 2);
    // Fills columns 2 to s: at width 10, s is 9 and 8 cells follow the 2 blank ones. At width 1
    // the count would be -1, hence the max.
    b.moveChar(2, bottomChar, cShadow, static_cast<ushort>(std::max(0, s - 1)));
    writeLine(0, static_cast<short>(size.y - 1), static_cast<short>(size.x), 1, b);
}

void TButton::handleEvent(TEvent& event) {
    TRect clickRect = getExtent();
    clickRect.a.x++;
    clickRect.b.x--;
    clickRect.b.y--;
    if (event.what == evMouseDown) {
        if (!mouseInView(event.mouse.where) || !clickRect.contains(makeLocal(event.mouse.where))) {
            clearEvent(event);
            return;
        }
    }
    // A click focuses the button only when it asks for it.
    if (flags & bfGrabFocus) TView::handleEvent(event);

    switch (event.what) {
        case evMouseDown:
            if (!(state & sfDisabled)) {
                Boolean down = False;
                do {
                    TPoint mouse = makeLocal(event.mouse.where);
                    // Redraws only when the mouse crosses the edge of the face. down keeps the
                    // last tracked side, so letting go outside presses nothing.
                    if (down != clickRect.contains(mouse)) {
                        down = !down;
                        drawState(down);
                    }
                } while (mouseEvent(event, evMouseMove | evMouseAuto));
                if (down) {
                    press();
                    drawState(False);
                }
            }
            clearEvent(event);
            break;
        case evKeyDown: {
            char c = hotKey(title);
            // An Alt combination works in every phase, a bare letter only in post-processing,
            // after the focused view could take it as text. A disabled button still swallows its
            // key.
            if (isHotKey(c, event.keyDown.keyCode, 0, false) ||
                (owner->phase == phPostProcess &&
                 isHotKey(c, 0, event.keyDown.charScan.charCode, true)) ||
                ((state & sfFocused) && event.keyDown.charScan.charCode == ' ')) {
                if (!(state & sfDisabled)) press();
                clearEvent(event);
            }
            break;
        }
        case evBroadcast:
            switch (event.message.command) {
                case cmDefault:
                    if (amDefault && !(state & sfDisabled)) {
                        press();
                        clearEvent(event);
                    }
                    break;
                case cmGrabDefault:
                case cmReleaseDefault:
                    if (flags & bfDefault) {
                        amDefault = Boolean(event.message.command == cmReleaseDefault);
                        drawView();
                    }
                    break;
                case cmCommandSetChanged:
                    if (Boolean(!commandEnabled(command)) != Boolean((state & sfDisabled) != 0)) {
                        setState(sfDisabled, !commandEnabled(command));
                        drawView();
                    }
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

// With OK as the bfDefault button, focusing Cancel broadcasts cmGrabDefault, which clears OK's
// amDefault, and then sets Cancel's own; losing the focus reverses both. A bfDefault button
// returns at once, since its amDefault follows these broadcasts.
void TButton::makeDefault(Boolean enable) {
    if (flags & bfDefault) return;
    message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
    amDefault = enable;
    drawView();
}

void TButton::setState(ushort aState, Boolean enable) {
    TView::setState(aState, enable);
    if (aState & (sfSelected | sfActive)) drawView();
    if (aState & sfFocused) makeDefault(enable);
}

// The history broadcast goes first, so that entries can be recorded before the command takes
// effect. With bfBroadcast the owner gets the command directly; otherwise it is put back as an
// event for the normal dispatch.
void TButton::press() {
    message(owner, evBroadcast, cmRecordHistory, nullptr);
    if (flags & bfBroadcast) {
        message(owner, evBroadcast, command, this);
    } else {
        TEvent e;
        e.what = evCommand;
        e.message.command = command;
        e.message.infoPtr = this;
        putEvent(e);
    }
}

void TButton::pressBriefly() {
    press();
}

void TButton::write(opstream& os) {
    TView::write(os);
    os.writeString(title);
    os << command << flags << static_cast<uchar>(amDefault);
}

void* TButton::read(ipstream& is) {
    TView::read(is);
    delete[] title;
    title = is.readString();
    uchar isDefault;
    is >> command >> flags >> isDefault;
    amDefault = isDefault != 0;
    // The enabled commands may have changed since the button was written, so the loaded sfDisabled
    // bit is replaced.
    if (!commandEnabled(command))
        state |= sfDisabled;
    else
        state &= ~sfDisabled;
    return this;
}
