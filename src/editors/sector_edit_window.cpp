/*
 * Runs the sector editor as a modal window. openSectorEditor asks for an LBA, executes the window
 * on the desktop and destroys it afterwards. Inside the loop a cancel event leads to leave, which
 * settles unsaved changes through the view's modified flag and writeSector before it ends the
 * modal state.
 */
#include "editors/sector_edit_window.h"
#include "editors/edit_keys.h"

#include "editors/exit_dialog.h"
#include "editors/sector_edit_view.h"
#include "services/dialog_run.h"
#include "services/parse_number.h"
#include "tv/inputline.h"

TSectorEditWindow::TSectorEditWindow(const TRect& bounds, const char* title, short number,
                                     uint64_t lba)
    : TWindowInit(&TWindow::initFrame), TWindow(bounds, title, number) {
    flags = wfClose;
    TRect inside = getExtent();
    inside.grow(-1, -1);
    // Of the 23 rows openSectorEditor gives the window, the view gets 20: the title, 18 sector
    // lines and a blank one.
    inside.b.y -= 1;
    view = new TSectorEditView(inside, lba);
    insert(view);
    const short bottom = static_cast<short>(size.y - 1);
    insert(new TStaticText(
        TRect(2, bottom, 70, bottom + 1),
        cp866("Tab-HEX/ASCII   F2-запись    F4-отмена   F5-новый LBA   Esc-выход")));
    view->select();
}

// "Сохранить" that the drive refuses, or that the question about an unread sector turns down,
// keeps the editor open with the changes.
void TSectorEditWindow::leave() {
    if (view->modified) {
        switch (askExitWithChanges()) {
            case cmOK: {
                // True, because the user has just chosen to save and need not confirm again.
                const SectorWriteResult result = view->writeSector(true);
                if (result == SectorWriteResult::kFailed || result == SectorWriteResult::kDeclined)
                    return;
                break;
            }
            case cmNo:
                break;
            default:
                return;  // "Отмена": stay
        }
    }
    endModal(cmCancel);
}

void TSectorEditWindow::handleEvent(TEvent& event) {
    escapeToCancel(event);
    TWindow::handleEvent(event);
    // The close box ends up here too: in a modal window TWindow answers cmClose by queuing
    // cmCancel.
    if (takeCancel(*this, event)) leave();
}

void openSectorEditor() {
    auto* dialog = new TDialog(TRect(10, 5, 47, 12), cp866("Редактирование секторов"));
    dialog->insert(new TStaticText(TRect(6, 2, 19, 3), cp866("LBA сектора: ")));
    dialog->insert(new TButton(TRect(17, 4, 27, 6), cp866("Отмена"), cmCancel, bfNormal));
    dialog->insert(new TButton(TRect(6, 4, 16, 6), "OK", cmOK, bfDefault));
    dialog->insert(new TInputLine(TRect(20, 2, 32, 3), kLbaTextSize));
    char text[kLbaTextSize] = "0";
    if (runDialog(dialog, text) == cmCancel) return;
    auto* window = new TSectorEditWindow(TRect(0, 0, 80, 23), cp866("Редактирование секторв"), 6,
                                         parseLargeNumber(text));
    TProgram::deskTop->execView(window);
    // execView only takes the window off the desktop; freeing it is left to the caller.
    TObject::destroy(window);
}
