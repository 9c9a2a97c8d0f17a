/*
 * Adds dialog behavior to a window: Esc and Enter become a cancel command and a default broadcast,
 * and closing commands end the modal state. TWindow handles each event first, so a control can use
 * up Esc or Enter before the dialog translates it. The translated event is put back and arrives in
 * a later pass, where cmCancel reaches the command branch below and cmDefault the default button.
 */
#include "tv/dialog.h"

#include "tv/palettes.h"

const char* const TDialog::name = "TDialog";

TDialog::TDialog(const TRect& bounds, const char* aTitle)
    : TWindowInit(&TDialog::initFrame), TWindow(bounds, aTitle, wnNoNumber) {
    // A dialog keeps its size when its owner is resized, and its flags offer neither growing nor
    // zooming.
    growMode = 0;
    flags = wfMove | wfClose;
    palette = dpGrayDialog;
}

TDialog::TDialog(StreamableInit) : TWindowInit(nullptr), TWindow(streamableInit) {}

TStreamable* TDialog::build() {
    return new TDialog(streamableInit);
}

TPalette& TDialog::getPalette() const {
    static TPalette gray(cpGrayDialog, sizeof(cpGrayDialog) - 1);
    static TPalette blue(cpBlueDialog, sizeof(cpBlueDialog) - 1);
    static TPalette cyan(cpCyanDialog, sizeof(cpCyanDialog) - 1);
    switch (palette) {
        case dpBlueDialog:
            return blue;
        case dpCyanDialog:
            return cyan;
        default:
            return gray;
    }
}

void TDialog::handleEvent(TEvent& event) {
    TWindow::handleEvent(event);
    switch (event.what) {
        case evKeyDown:
            if (event.keyDown.keyCode == kbEsc) {
                event.what = evCommand;
                event.message.command = cmCancel;
                event.message.infoPtr = nullptr;
                putEvent(event);
                clearEvent(event);
            } else if (event.keyDown.keyCode == kbEnter) {
                event.what = evBroadcast;
                event.message.command = cmDefault;
                event.message.infoPtr = nullptr;
                putEvent(event);
                clearEvent(event);
            }
            break;
        case evCommand:
            switch (event.message.command) {
                case cmOK:
                case cmCancel:
                case cmYes:
                case cmNo:
                    // Outside a modal run there is nothing to end, so the command stays uncleared
                    // for other handlers.
                    if (state & sfModal) {
                        endModal(event.message.command);
                        clearEvent(event);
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

Boolean TDialog::valid(ushort command) {
    // Cancelling skips the check of the subviews, so a field with invalid input cannot keep the
    // dialog open.
    if (command == cmCancel) return True;
    return TGroup::valid(command);
}
