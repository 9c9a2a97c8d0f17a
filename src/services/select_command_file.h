#pragma once

// cmSelectCommandFile: the file dialog "Выбор файла конфигурации" over *.ini. The chosen file,
// as a full path of any length, becomes commandFilePath and is created empty when missing.
// False when the dialog was cancelled or could not be made (the command stays unhandled).
bool selectCommandFileDialog();
