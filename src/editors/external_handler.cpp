#include "editors/external_handler.h"

#include <cstdio>
#include <string>

#include "editors/external_handler_run.h"
#include "services/dialog_run.h"
#include "tv/filedialog.h"
#include "tv/tv.h"

namespace {

// The chosen program, or an empty text when the file dialog was cancelled.
std::string chooseHandler() {
    // The name line opens with the mask, as the list below it is filtered.
    static constexpr char kMask[] = "*.exe";
    auto* dialog =
        new TFileDialog(kMask, cp866("Выбор программы-обработчика"), "~N~ame", fdOpenButton, 100);
    char name[MAXPATH] = {};
    std::snprintf(name, sizeof name, "%s", kMask);
    if (runDialog(dialog, name) == cmCancel) return {};
    return name;
}

void report(const ExternalRunResult& result) {
    switch (result.status) {
        case ExternalRunStatus::kDone:
            break;
        case ExternalRunStatus::kCannotCreate:
            messageBox(cp866("Ошибка создания файла buffer.bin"), mfError | mfOKButton);
            break;
        case ExternalRunStatus::kNotStarted:
            messageBox(mfError | mfOKButton, "%s\n%s", cp866("Обработчик не запущен:"),
                       toCp866(result.error).c_str());
            break;
        case ExternalRunStatus::kCannotReread:
            messageBox(cp866("Ошибка чтения файла buffer.bin"), mfError | mfOKButton);
            break;
    }
}

// The handler had the terminal to itself: whatever it wrote there directly (to /dev/tty, or
// after changing the terminal's modes) is wiped by presenting every cell again.
void repaintWholeScreen() {
    TProgram::application->suspend();
    TProgram::application->resume();
}

}  // namespace

bool runExternalHandler(XmsBlock& block, uint32_t length) {
    const std::string program = chooseHandler();
    if (program.empty()) return false;

    auto* notice = new TDialog(TRect(13, 10, 53, 15), cp866("Внешняя обработка"));
    notice->insert(new TStaticText(TRect(4, 2, 34, 3), cp866("Запуск внешнего обработчика...")));
    showNotice(notice);
    const ExternalRunResult result = processBufferExternally(block, length, program);
    TObject::destroy(notice);
    repaintWholeScreen();
    report(result);
    return true;
}
