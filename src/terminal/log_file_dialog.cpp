/*
 * Asks for a file name and starts the terminal log in it, refusing while a log is already open.
 * The indicator is repainted after the attempt, whether or not the file could be opened.
 */
#include "terminal/log_file_dialog.h"

#include <string>

#include "services/report.h"
#include "terminal/com_indicator_view.h"
#include "terminal/terminal_link_state.h"
#include "text/cp866.h"
#include "tv/commands.h"
#include "tv/desktop.h"
#include "tv/filedialog.h"
#include "tv/program.h"

namespace {
constexpr uchar kLogHistory = 100;
}  // namespace

void openLog() {
    if (terminalLog.isOpen()) {
        reportError(cp866("Лог уже открыт"));
        return;
    }
    auto* dialog = static_cast<TFileDialog*>(TProgram::application->validView(
        new TFileDialog("*.log", cp866("Выбор файла лога"), "~N~ame", fdOpenButton, kLogHistory)));
    if (!dialog) return;
    if (TProgram::deskTop->execView(dialog) == cmCancel) {
        TObject::destroy(dialog);
        return;
    }
    // The name is copied into a string of its own, since the dialog is destroyed before the log is
    // opened.
    const std::string path = dialog->getFileName();
    TObject::destroy(dialog);
    if (!terminalLog.open(path)) reportError(cp866("Не удалось создать файл лога"));
    updateComIndicator();
}
