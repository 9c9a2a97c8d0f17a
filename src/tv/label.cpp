/*
 * Shows a caption for another view and hands that view the focus on a click or the caption's hot
 * key. Focus news flows the other way: on a focus broadcast handleEvent copies the link's state
 * into light, and draw chooses its colours by that flag.
 */
#include "tv/label.h"

#include <algorithm>

#include "tv/palettes.h"
#include "tv/view.h"

const char* const TLabel::name = "TLabel";

TLabel::TLabel(const TRect& bounds, const char* aText, TView* aLink)
    : TStaticText(bounds, aText), link(aLink), light(False) {
    // The label does not hold the focus itself, so it asks for keys in the phases before and after
    // the focused view.
    options |= ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
}

TLabel::TLabel(StreamableInit) : TStaticText(streamableInit), link(nullptr), light(False) {}

TStreamable* TLabel::build() {
    return new TLabel(streamableInit);
}

void TLabel::shutDown() {
    link = nullptr;
    TStaticText::shutDown();
}

TPalette& TLabel::getPalette() const {
    static TPalette palette(cpLabel, sizeof(cpLabel) - 1);
    return palette;
}

void TLabel::draw() {
    const ushort color = light ? getColor(0x0402) : getColor(0x0301);
    TDrawBuffer b;
    b.moveChar(0, ' ', color, static_cast<ushort>(std::min(size.x, maxViewWidth)));
    if (text != nullptr) b.moveCStr(1, text, color);
    if (showMarkers) b.putChar(0, light ? '\x10' : ' ');
    writeLine(0, 0, static_cast<short>(size.x), 1, b);
}

void TLabel::focusLink(TEvent& event) {
    if (link != nullptr && (link->options & ofSelectable)) link->focus();
    clearEvent(event);
}

void TLabel::handleEvent(TEvent& event) {
    TStaticText::handleEvent(event);
    if (event.what == evMouseDown) {
        focusLink(event);
    } else if (event.what == evKeyDown) {
        char c = hotKey(text);
        // The Alt form matches in either phase; the bare letter waits for the post-process phase,
        // so a focused input line can take it as text first.
        if (isHotKey(c, event.keyDown.keyCode, 0, false) ||
            (owner->phase == phPostProcess &&
             isHotKey(c, 0, event.keyDown.charScan.charCode, true)))
            focusLink(event);
    } else if (event.what == evBroadcast && link != nullptr &&
               (event.message.command == cmReceivedFocus ||
                event.message.command == cmReleasedFocus)) {
        // Reading the link's own state keeps light right even when the broadcast concerns another
        // view.
        light = Boolean((link->state & sfFocused) != 0);
        drawView();
    }
}

void TLabel::write(opstream& os) {
    TStaticText::write(os);
    os.writePeerViewPtr(link);
}

void* TLabel::read(ipstream& is) {
    TStaticText::read(is);
    is.readPeerViewPtr(&link);
    light = False;
    return this;
}
