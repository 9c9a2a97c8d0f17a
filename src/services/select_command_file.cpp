/*
 * Runs a modal file dialog and, unless it is cancelled, stores the chosen path and then tries to
 * create the file.
 */
#include "services/select_command_file.h"

#include "services/config.h"
#include "services/regular_file_read.h"
#include "text/cp866.h"
#include "tv/commands.h"
#include "tv/desktop.h"
#include "tv/filedialog.h"
#include "tv/program.h"

namespace {
constexpr uchar kCommandFileHistory = 100;
}  // namespace

bool selectCommandFileDialog() {
    auto* dialog = static_cast<TFileDialog*>(TProgram::application->validView(new TFileDialog(
        "*.ini", cp866("Выбор файла конфигурации"), "~N~ame", fdOpenButton, kCommandFileHistory)));
    // validView has already destroyed a dialog it rejects, so nothing is left to free.
    if (!dialog) return false;
    if (TProgram::deskTop->execView(dialog) == cmCancel) {
        TObject::destroy(dialog);
        return false;
    }
    // Read the name before destroying the dialog that supplies it; cancelling leaves the earlier
    // path untouched.
    commandFilePath = dialog->getFileName();
    TObject::destroy(dialog);
    createFileIfMissing(commandFilePath.c_str());
    return true;
}
