// The saved-command operations of the register window. They work on the open window's list and
// do nothing while it is closed.
#pragma once

// Appends every command of the file at commandFilePath to the list; a file that cannot be read
// leaves the list as it is, without a message.
void readCommandFile();
// Rewrites the command file from the list; a failure says "Hевозможно открыть INI-файл на
// запись" and leaves the file as it was.
void writeCommandFile();

// "Сохранить": the description and the send values as a new entry at the end, then the file is
// rewritten. A description with "=" is refused: the reader would cut it there.
void saveCommand();
// "Загрузить": the focused entry's values into the entry fields; the drive is not touched.
void loadCommand();
// "Выполнить" (X): the focused entry written to the drive as stored; with "Авто" waits and
// reads back.
void executeCommand();
// "Удалить": the focused entry leaves the list and the file.
void deleteCommand();
