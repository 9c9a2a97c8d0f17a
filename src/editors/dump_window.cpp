/*
 * Assembles the viewer, its scroll bars and the key line in one window and runs it modally. Events
 * pass through in a fixed order: Esc is turned into cmCancel, the window and its viewer handle the
 * event, and a remaining cmCancel then ends the run.
 */
#include "editors/dump_window.h"
#include "editors/edit_keys.h"

#include "editors/buffer_viewer.h"
#include "tv/scrollbar.h"

TDumpWindow::TDumpWindow(const TRect& bounds, const char* title, short number, XmsBlock* block,
                         uint32_t length)
    : TWindowInit(&TWindow::initFrame), TWindow(bounds, title, number) {
    TScrollBar* vertical = standardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* horizontal = standardScrollBar(sbHorizontal | sbHandleKeyboard);
    TRect inside = getExtent();
    inside.grow(-1, -1);
    // In the 23-row window this leaves rows 1 to 20 to the viewer.
    inside.b.y -= 1;
    viewer = new TBufferViewer(inside, horizontal, vertical, block, length);
    insert(viewer);
    const short bottom = static_cast<short>(size.y - 1);
    insert(new TStaticText(
        TRect(2, bottom, 78, bottom + 1),
        cp866("F2 сохр  F4 ред.  F5 адр/бл  F6 вн.обр  F8 абс/отн  +/- шир. */ смещ.")));
    viewer->select();
}

void TDumpWindow::handleEvent(TEvent& event) {
    escapeToCancel(event);
    TWindow::handleEvent(event);
    // The viewer's flag is read before the window is destroyed, since the viewer belongs to it.
    if (takeCancel(*this, event)) endModal(viewer->edited ? cmOK : cmCancel);
}

void runBufferViewer(XmsBlock& block, uint32_t length) {
    auto* window = new TDumpWindow(TRect(0, 0, 80, 23), cp866("Дамп буфера"), 2, &block, length);
    TProgram::deskTop->execView(window);
    TObject::destroy(window);
}
