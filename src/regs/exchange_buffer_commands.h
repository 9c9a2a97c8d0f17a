// The exchange-buffer operations of the register window's buttons and keys. Each works on the
// current buffer (the window's "0"/"1" choice) and ends by showing the window's state again,
// unless it stops early with a message.
#pragma once

// "Получить" (R): the data the drive offers, word by word while it shows DRQ ("<-->" swaps the
// bytes of each word).
void receiveBuffer();
// "Отправить" (S): the buffer's used bytes to the drive while it asks for data.
void sendBuffer();
// "Загрузить" (F5): a file into the buffer, at most 512 KB of it.
void loadBufferFile();
// "Сохранить" (F6): the buffer's used bytes into a file.
void saveBufferFile();
// "Создать" (C): the buffer filled with one code, or with numbered 512-byte blocks.
void createBuffer();
// "Просмотр" (F4): the buffer in the viewer.
void viewBuffer();
