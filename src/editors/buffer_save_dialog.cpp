#include "editors/buffer_save_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editors/dump_file.h"
#include "editors/hex_text.h"
#include "services/dialog_run.h"
#include "tv/checkboxes.h"
#include "tv/filedialog.h"
#include "tv/inputline.h"
#include "tv/radiobuttons.h"
#include "tv/sitem.h"
#include "tv/tv.h"
#include "xms/xms_block.h"

namespace {

#pragma pack(push, 1)
// The dialog's data record, in the order of its controls.
struct SaveRecord {
    ushort kind;     // 0 binary file, 1 formatted dump
    char file[80];   // 79 characters
    ushort options;  // dump_option bits
    char start[6];   // 5 characters, hexadecimal
    char size[6];
};
#pragma pack(pop)

constexpr ushort kBinary = 0;
// A dialog closes on cmYes as it does on OK, which lets the loop in bufferSaveDialog open the file
// chooser and then build the form anew.
constexpr ushort kChooseFile = cmYes;  // "Выбрать"

ushort runSaveDialog(SaveRecord& record) {
    auto* dialog = new TDialog(TRect(1, 2, 73, 15), cp866("Сохранение буфера"));
    dialog->insert(new TStaticText(TRect(5, 4, 21, 5), cp866("Сохранить как:")));
    dialog->insert(new TRadioButtons(
        TRect(5, 5, 35, 7),
        new TSItem(cp866("Двоичный файл"), new TSItem(cp866("Форматированный дамп:"), nullptr))));
    dialog->insert(new TStaticText(TRect(5, 2, 12, 3), cp866("Файл:")));
    dialog->insert(new TInputLine(TRect(13, 2, 40, 3), sizeof record.file));
    dialog->insert(new TButton(TRect(40, 2, 53, 4), cp866("Выбрать"), kChooseFile, bfNormal));
    dialog->insert(new TCheckBoxes(
        TRect(10, 7, 35, 10),
        new TSItem(cp866("Hомера блоков"),
                   new TSItem(cp866("Адрес"), new TSItem(cp866("ASCII-представление"), nullptr)))));
    dialog->insert(new TStaticText(TRect(38, 5, 55, 6), cp866("Hачальный адрес:")));
    dialog->insert(new TInputLine(TRect(55, 5, 63, 6), sizeof record.start));
    dialog->insert(new TStaticText(TRect(38, 6, 55, 7), cp866("Размер области:")));
    dialog->insert(new TInputLine(TRect(55, 6, 63, 7), sizeof record.size));
    dialog->insert(new TButton(TRect(49, 9, 59, 11), cp866("Отмена"), cmCancel, bfNormal));
    dialog->insert(new TButton(TRect(38, 9, 48, 11), "OK", cmOK, bfDefault));
    return runDialog(dialog, &record);
}

// "Выбрать": false when the file dialog was cancelled. A name the "Файл:" line cannot hold is
// refused rather than cut, and the old name stays.
bool chooseFile(SaveRecord& record) {
    // The name line opens with the mask, as the list below it is filtered.
    static constexpr char kMask[] = "*.*";
    auto* dialog =
        new TFileDialog(kMask, cp866("Выбор файла для сохранения"), "~N~ame", fdOpenButton, 100);
    // The file dialog hands back a full path, which can be much longer than the record's field, so
    // it lands in a buffer of its own first.
    char name[MAXPATH] = {};
    std::snprintf(name, sizeof name, "%s", kMask);
    if (runDialog(dialog, name) == cmCancel) return false;
    // The comparison leaves room for the NUL: 79 characters pass, 80 are refused. Returning true
    // afterwards brings the form back instead of ending the save.
    if (std::strlen(name) >= sizeof record.file) {
        messageBox(cp866("Имя файла длиннее 79 символов"), mfError | mfOKButton);
        return true;
    }
    std::snprintf(record.file, sizeof record.file, "%s", name);
    return true;
}

void saveRegion(XmsBlock& block, const DumpViewSettings& settings, const SaveRecord& record) {
    DumpRequest request;
    request.region.start = static_cast<uint32_t>(readHexNumber(record.start));
    request.region.size = static_cast<uint32_t>(readHexNumber(record.size));
    request.formatted = record.kind != kBinary;
    request.bytesPerLine = settings.bytesPerLine;
    request.options = record.options;
    request.bufferLength = settings.length;
    request.blockSize = block.sizeBytes();
    switch (writeDumpFile(
        record.file, [&block](uint32_t offset) { return block.readByte(offset); }, request)) {
        case DumpFileResult::kOutOfRange:
            messageBox(cp866("Адрес выходит за границу буфера"), mfError | mfOKButton);
            break;
        case DumpFileResult::kCannotWrite:
            messageBox(cp866("Ошибка открытия файла"), mfError | mfOKButton);
            break;
        case DumpFileResult::kWritten:
            break;
    }
}

}  // namespace

void bufferSaveDialog(XmsBlock& block, const DumpViewSettings& settings) {
    SaveRecord record{};
    record.kind = 1;
    std::snprintf(record.file, sizeof record.file, "dump");
    std::snprintf(record.start, sizeof record.start, "%x", settings.displayShift);
    // A buffer holds at most 80000h bytes: five hex digits always fit.
    const uint32_t size = std::min<uint32_t>(dumpBytesAfterShift(settings), 0xFFFFF);
    std::snprintf(record.size, sizeof record.size, "%lx", static_cast<unsigned long>(size));
    for (;;) {
        const ushort result = runSaveDialog(record);
        if (result == cmCancel) return;
        if (result != kChooseFile) break;
        if (!chooseFile(record)) return;
    }
    saveRegion(block, settings, record);
}
