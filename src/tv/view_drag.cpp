// Moving and resizing a view with the mouse or the keyboard.
#include <algorithm>

#include "tv/view.h"

// Both the mouse and the keyboard path of dragView end here. The size is clamped before the
// position because the position bounds are computed from the final size.
void TView::moveGrow(TPoint p, TPoint s, TRect& limits, TPoint minSize, TPoint maxSize,
                     uchar mode) {
    s.x = std::clamp(s.x, minSize.x, std::max(minSize.x, maxSize.x));
    s.y = std::clamp(s.y, minSize.y, std::max(minSize.y, maxSize.y));
    // Without a limit a view may leave its owner but one cell of it stays inside.
    int loX = (mode & dmLimitLoX) ? limits.a.x : limits.a.x - s.x + 1;
    // With limits covering rows 0 to 25 and a height of 10, loY is -9 without dmLimitLoY, which
    // leaves the view's bottom row on row 0. With the flag loY is 0.
    int loY = (mode & dmLimitLoY) ? limits.a.y : limits.a.y - s.y + 1;
    int hiX = (mode & dmLimitHiX) ? limits.b.x - s.x : limits.b.x - 1;
    int hiY = (mode & dmLimitHiY) ? limits.b.y - s.y : limits.b.y - 1;
    // When a view is larger than its limits the low edge wins: width 90 in columns 0 to 80 with
    // both sides limited gives hiX -10, which is raised to loX 0.
    p.x = std::clamp(p.x, loX, std::max(loX, hiX));
    p.y = std::clamp(p.y, loY, std::max(loY, hiY));
    TRect r(p.x, p.y, p.x + s.x, p.y + s.y);
    locate(r);
}

// Shift picks between moving p and growing s. If mode lacks the bit for that choice, both stay as
// they were.
void TView::change(uchar mode, TPoint delta, TPoint& p, TPoint& s, ushort ctrlState) {
    if ((mode & dmDragMove) && !(ctrlState & kbShift))
        p += delta;
    else if ((mode & dmDragGrow) && (ctrlState & kbShift))
        s += delta;
}

void TView::dragView(TEvent& event, uchar mode, TRect& limits, TPoint minSize, TPoint maxSize) {
    setState(sfDragging, True);
    if (event.what == evMouseDown) {
        if (mode & dmDragMove) {
            // The grip offset stays fixed during the drag. Origin (10,5) grabbed at (14,5) gives
            // (-4,0), so a mouse at (20,7) puts the origin at (16,7).
            TPoint p = origin - event.mouse.where;
            do {
                event.mouse.where += p;
                moveGrow(event.mouse.where, size, limits, minSize, maxSize, mode);
                // Restores the real mouse position in the event. The subtraction is exact because
                // moveGrow clamps its own copy.
                event.mouse.where -= p;
            } while (mouseEvent(event, evMouseMove));
        } else {
            TPoint p = size - event.mouse.where;
            do {
                event.mouse.where += p;
                moveGrow(origin, event.mouse.where, limits, minSize, maxSize, mode);
                event.mouse.where -= p;
            } while (mouseEvent(event, evMouseMove));
        }
    } else {
        // Arrows move the view, Shift+arrows resize it, Enter keeps the result, Esc undoes it.
        static const TPoint goLeft{-1, 0}, goRight{1, 0}, goUp{0, -1}, goDown{0, 1};
        static const TPoint goCtrlLeft{-8, 0}, goCtrlRight{8, 0};
        const TRect saveBounds = getBounds();
        for (;;) {
            // Reread on each pass, so a step starts from the clamped result and keys pressed
            // against a limit do not pile up.
            TPoint p = origin, s = size;
            keyEvent(event);
            const ushort shiftState = event.keyDown.controlKeyState;
            // Only the high byte is compared, so a key still matches when its low byte differs.
            switch (event.keyDown.keyCode & 0xFF00) {
                case kbLeft:
                    change(mode, goLeft, p, s, shiftState);
                    break;
                case kbRight:
                    change(mode, goRight, p, s, shiftState);
                    break;
                case kbUp:
                    change(mode, goUp, p, s, shiftState);
                    break;
                case kbDown:
                    change(mode, goDown, p, s, shiftState);
                    break;
                case kbCtrlLeft:
                    change(mode, goCtrlLeft, p, s, shiftState);
                    break;
                case kbCtrlRight:
                    change(mode, goCtrlRight, p, s, shiftState);
                    break;
                case kbHome:
                    p.x = limits.a.x;
                    break;
                case kbEnd:
                    p.x = limits.b.x - s.x;
                    break;
                case kbPgUp:
                    p.y = limits.a.y;
                    break;
                case kbPgDn:
                    p.y = limits.b.y - s.y;
                    break;
                default:
                    break;
            }
            moveGrow(p, s, limits, minSize, maxSize, mode);
            if (event.keyDown.keyCode == kbEnter) break;
            if (event.keyDown.keyCode == kbEsc) {
                // The steps were applied live, so undoing them means locating the view at its
                // starting bounds again.
                TRect r = saveBounds;
                locate(r);
                break;
            }
        }
    }
    setState(sfDragging, False);
}
