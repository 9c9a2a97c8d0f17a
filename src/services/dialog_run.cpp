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
    TProgram::deskTop->insert(notice);
    TScreen::flush();
}
