#include "services/dialog_run.h"

#include "tv/commands.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/program.h"
#include "tv/screen.h"

ushort runDialog(TDialog* dialog, void* data) {
    if (!TProgram::application || !TProgram::application->validView(dialog)) return cmCancel;
    if (data) dialog->setData(data);
    const ushort result = TProgram::deskTop->execView(dialog);
    if (data) dialog->getData(data);
    TObject::destroy(dialog);
    return result;
}

void showNotice(TDialog* notice) {
    // A notice is never selected: the window the user works in (often a modal one, which is not
    // selectable while it runs) keeps its focus, its active frame and its scroll bars, and gets
    // them back untouched when the notice goes.
    notice->options &= ~ofSelectable;
    TProgram::deskTop->insert(notice);
    TScreen::flush();
}
