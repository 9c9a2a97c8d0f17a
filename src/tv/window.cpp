#include "tv/window.h"

#include "tv/frame.h"
#include "tv/palettes.h"

const char* const TWindow::name = "TWindow";

TWindowInit::TWindowInit() : createFrame(&TWindow::initFrame) {}

TWindowInit::TWindowInit(TFrame* (*cFrame)(TRect)) : createFrame(cFrame) {}

// TWindowInit is a virtual base, so the most derived class initialises it and can supply its own
// frame factory; the initialiser here counts only when a plain TWindow is built.
TWindow::TWindow(const TRect& bounds, const char* aTitle, short aNumber)
    : TWindowInit(&TWindow::initFrame),
      TGroup(bounds),
      flags(wfMove | wfGrow | wfClose | wfZoom),
      zoomRect(getBounds()),
      number(aNumber),
      palette(wpBlueWindow),
      frame(nullptr),
      title(newStr(aTitle)) {
    state |= sfShadow;
    options |= ofSelectable | ofTopSelect;
    growMode = gfGrowAll | gfGrowRel;
    // Runs in the body because insert needs the finished group. A null factory or a null result
    // gives a window without a frame, which setState allows for.
    if (createFrame != nullptr && (frame = createFrame(getExtent())) != nullptr) insert(frame);
}

// The null factory keeps a frame from being created, since the stored one arrives with the
// subviews.
TWindow::TWindow(StreamableInit)
    : TWindowInit(nullptr),
      TGroup(streamableInit),
      flags(0),
      number(wnNoNumber),
      palette(wpBlueWindow),
      frame(nullptr),
      title(nullptr) {}

TWindow::~TWindow() {
    // The window owns its title. The frame is not deleted here because it is an inserted subview.
    delete[] title;
}

void TWindow::shutDown() {
    frame = nullptr;
    TGroup::shutDown();
}

TFrame* TWindow::initFrame(TRect r) {
    return new TFrame(r);
}

void TWindow::close() {
    // valid can refuse the close. After destroy the object is gone, so callers must not touch its
    // members once close returns.
    if (valid(cmClose)) {
        frame = nullptr;
        destroy(this);
    }
}

TPalette& TWindow::getPalette() const {
    // The palettes are built once and shared by all windows. The - 1 leaves out the terminating
    // zero, and an unknown palette number falls back to blue.
    static TPalette blue(cpBlueWindow, sizeof(cpBlueWindow) - 1);
    static TPalette cyan(cpCyanWindow, sizeof(cpCyanWindow) - 1);
    static TPalette gray(cpGrayWindow, sizeof(cpGrayWindow) - 1);
    switch (palette) {
        case wpCyanWindow:
            return cyan;
        case wpGrayWindow:
            return gray;
        default:
            return blue;
    }
}

const char* TWindow::getTitle(short) {
    return title;
}

void TWindow::handleEvent(TEvent& event) {
    TGroup::handleEvent(event);
    if (event.what == evCommand) {
        switch (event.message.command) {
            case cmResize:
                if (flags & (wfMove | wfGrow)) {
                    TRect limits = owner->getExtent();
                    TPoint min, max;
                    sizeLimits(min, max);
                    // The flags are passed on as drag mode bits, so wfMove and wfGrow must keep
                    // the values of dmDragMove and dmDragGrow. A command event sends dragView into
                    // its keyboard loop.
                    dragView(event, dragMode | (flags & (wfMove | wfGrow)), limits, min, max);
                    clearEvent(event);
                }
                break;
            case cmClose:
                // A null infoPtr addresses whichever window receives the command; otherwise it
                // must name this one.
                if ((flags & wfClose) &&
                    (event.message.infoPtr == nullptr || event.message.infoPtr == this)) {
                    clearEvent(event);
                    if (!(state & sfModal)) {
                        close();
                    } else {
                        // A modal window is not destroyed from inside its own event handling; the
                        // request is queued again as cmCancel.
                        event.what = evCommand;
                        event.message.command = cmCancel;
                        event.message.infoPtr = nullptr;
                        putEvent(event);
                        clearEvent(event);
                    }
                }
                break;
            case cmZoom:
                if ((flags & wfZoom) &&
                    (event.message.infoPtr == nullptr || event.message.infoPtr == this)) {
                    zoom();
                    clearEvent(event);
                }
                break;
            default:
                break;
        }
    } else if (event.what == evKeyDown) {
        switch (event.keyDown.keyCode) {
            case kbTab:
                focusNext(False);
                clearEvent(event);
                break;
            case kbShiftTab:
                focusNext(True);
                clearEvent(event);
                break;
            default:
                break;
        }
    } else if (event.what == evBroadcast && event.message.command == cmSelectWindowNum &&
               event.message.infoInt == number && (options & ofSelectable)) {
        select();
        clearEvent(event);
    }
}

void TWindow::setState(ushort aState, Boolean enable) {
    TGroup::setState(aState, enable);
    if (aState & sfSelected) {
        // This call comes back into the function without sfSelected, so the recursion ends after
        // one level.
        setState(sfActive, enable);
        if (frame != nullptr) frame->setState(sfActive, enable);
        TCommandSet windowCommands;
        windowCommands += cmNext;
        windowCommands += cmPrev;
        // With flags wfMove and wfClose, cmResize and cmClose are switched but cmZoom is left
        // alone.
        if (flags & (wfGrow | wfMove)) windowCommands += cmResize;
        if (flags & wfClose) windowCommands += cmClose;
        if (flags & wfZoom) windowCommands += cmZoom;
        if (enable)
            enableCommands(windowCommands);
        else
            disableCommands(windowCommands);
    }
}

void TWindow::sizeLimits(TPoint& min, TPoint& max) {
    TView::sizeLimits(min, max);
    // Only the minimum is replaced; the maximum is still the one TView computed.
    min = minWinSize;
}

void TWindow::zoom() {
    TPoint minSize, maxSize;
    sizeLimits(minSize, maxSize);
    // Size alone tells whether the window is zoomed. The old bounds are saved before locate
    // changes them, so the next zoom can return to them.
    if (size != maxSize) {
        zoomRect = getBounds();
        TRect r(0, 0, maxSize.x, maxSize.y);
        locate(r);
    } else {
        locate(zoomRect);
    }
}

TStreamable* TWindow::build() {
    return new TWindow(streamableInit);
}

void TWindow::write(opstream& os) {
    TGroup::write(os);
    os << flags << zoomRect << number << palette;
    os.peerIndexes.push_back(peerIndexer());
    os.writePeerViewPtr(frame);
    os.peerIndexes.pop_back();
    os.writeString(title);
}

void* TWindow::read(ipstream& is) {
    TGroup::read(is);
    is >> flags >> zoomRect >> number >> palette;
    ushort frameIndex = is.readWord();
    // Index 0 means no frame. The lookup works only after TGroup::read has restored the subviews,
    // and a view of another type gives null.
    frame = frameIndex != 0 ? dynamic_cast<TFrame*>(at(static_cast<short>(frameIndex))) : nullptr;
    delete[] title;
    title = is.readString();
    return this;
}
