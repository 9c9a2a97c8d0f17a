#include "regs/saved_command_commands.h"

#include "regs/register_send_values.h"
#include "regs/register_window.h"
#include "regs/register_window_io.h"
#include "regs/saved_command.h"
#include "regs/saved_command_list.h"
#include "services/config.h"
#include "tv/tv.h"

namespace {

// The focused entry of the open window's list, or null.
TSavedCommand* focusedCommand() {
    // This check also covers the callers: a non-null result means the window is open, so they use
    // registerWindow without testing it again.
    if (registerWindow == nullptr) return nullptr;
    const int index = registerWindow->commandList->focusedEntry();
    return index < 0 ? nullptr : registerWindow->commands->command(index);
}

void showListChange() {
    TSavedCommandList* list = registerWindow->commandList;
    list->setRange(registerWindow->commands->getCount());
    list->drawView();
}

}  // namespace

void readCommandFile() {
    if (registerWindow == nullptr) return;
    // Only a file that cannot be opened passes without a message. The other two failures are
    // reported, and all three leave the collection and the range as they were.
    switch (loadSavedCommands(*registerWindow->commands, commandFilePath.c_str())) {
        case CommandFileLoad::kLoaded:
            showListChange();
            break;
        case CommandFileLoad::kCannotOpen:  // an empty list, as for a new file
            break;
        case CommandFileLoad::kNotRegular:
            messageBox(cp866("INI-файл не является обычным файлом"), mfError | mfOKButton);
            break;
        case CommandFileLoad::kTooLarge:
            messageBox(cp866("INI-файл слишком велик (больше 1 Мбайт)"), mfError | mfOKButton);
            break;
    }
}

void writeCommandFile() {
    if (registerWindow == nullptr) return;
    // The list is not rolled back on failure: a command just added or deleted stays so in the
    // window while the file keeps its old content.
    if (!storeSavedCommands(*registerWindow->commands, commandFilePath.c_str())) {
        messageBox(cp866("Hевозможно открыть INI-файл на запись"), mfError | mfOKButton);
    }
}

void saveCommand() {
    if (registerWindow == nullptr) return;
    SavedCommandValues values;
    values.description = registerWindow->description();
    // Checked before anything is appended, so a refusal changes neither the list nor the file.
    if (values.description.find('=') != std::string::npos) {
        messageBox(cp866("Описание не может содержать знак \"=\""), mfError | mfOKButton);
        return;
    }
    values.data = registerSendValues.data;
    for (int i = 0; i < 7; ++i) values.registers[i] = registerSendValues.values[i];
    registerWindow->commands->appendNew(values);
    showListChange();
    writeCommandFile();
}

void loadCommand() {
    const TSavedCommand* entry = focusedCommand();
    if (entry == nullptr) return;
    // Overwrites the shared send values, which sendRegisters() later writes to the drive; what was
    // entered there before is lost.
    registerSendValues.data = entry->values().data;
    for (int i = 0; i < 7; ++i) registerSendValues.values[i] = entry->values().registers[i];
    refreshRegisterWindow();
}

void executeCommand() {
    const TSavedCommand* entry = focusedCommand();
    if (entry == nullptr) return;
    sendRegisterSet(entry->values().data, entry->values().registers.data(), DataWordWrite::kAlways);
}

void deleteCommand() {
    if (focusedCommand() == nullptr) return;
    // The index is taken before the removal, while range and count still agree.
    registerWindow->commands->removeCommand(registerWindow->commandList->focusedEntry());
    showListChange();
    writeCommandFile();
}
