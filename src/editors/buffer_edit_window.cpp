/*
 * Puts the edit view in a window and decides how its modal run ends. Esc is turned into a cancel
 * command before the base class sees the event, and the command is picked up afterwards, so
 * leaving goes through one place that can still refuse.
 */
#include "editors/buffer_edit_window.h"
#include "editors/edit_keys.h"

#include "editors/buffer_edit_view.h"
#include "editors/exit_dialog.h"

TBufferEditWindow::TBufferEditWindow(const TRect& bounds, const char* title, short number,
                                     XmsBlock* block, uint32_t start, uint32_t count)
    : TWindowInit(&TWindow::initFrame), TWindow(bounds, title, number) {
    flags = wfClose;
    TRect inside = getExtent();
    inside.grow(-1, -1);
    inside.b.y -= 1;
    view = new TBufferEditView(inside, block, start, count);
    insert(view);
    const short bottom = static_cast<short>(size.y - 1);
    insert(new TStaticText(TRect(2, bottom, 70, bottom + 1),
                           cp866("Tab - HEX/ASCII   F2 - запись    F4 - отмена   Esc - выход")));
    view->select();
}

void TBufferEditWindow::leave() {
    if (!view->modified) {
        endModal(cmCancel);
        return;
    }
    switch (askExitWithChanges()) {
        case cmOK:
            view->saveToBlock();
            endModal(cmOK);
            break;
        case cmNo:
            // The copy is simply not written, so the block keeps what the last F2 stored, if
            // anything.
            endModal(cmOK);
            break;
        default:
            break;  // "Отмена": stay
    }
}

void TBufferEditWindow::handleEvent(TEvent& event) {
    escapeToCancel(event);
    TWindow::handleEvent(event);
    if (takeCancel(*this, event)) leave();
}
