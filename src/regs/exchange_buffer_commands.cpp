#include "regs/exchange_buffer_commands.h"

#include <string>

#include "ata/drive_handle.h"
#include "regs/exchange_buffer_transfer.h"
#include "regs/exchange_buffer_view.h"
#include "regs/register_window.h"
#include "regs/register_window_state.h"
#include "services/dialog_run.h"
#include "services/exchange_buffer.h"
#include "services/exchange_buffer_file.h"
#include "tv/checkboxes.h"
#include "tv/filedialog.h"
#include "tv/inputline.h"
#include "tv/listviewer.h"
#include "tv/radiobuttons.h"
#include "tv/scrollbar.h"
#include "tv/sitem.h"
#include "tv/tv.h"

namespace {

constexpr uchar kFileHistory = 100;

void error(const char* utf8) {
    messageBox(cp866(utf8), mfError | mfOKButton);
}

// Looked up on each call, so the result follows the selected buffer; the block pointer for that
// index must not be null.
XmsBlock& currentBlock() {
    return *exchangeBuffer.blocks[registerState.currentBuffer()];
}
uint32_t& currentLength() {
    return exchangeBuffer.bufferLength[registerState.currentBuffer()];
}

// "Ждите" with one line of text, shown on the desktop while a transfer runs.
class WaitNote {
  public:
    WaitNote(const TRect& bounds, const char* text, const TRect& textBounds) {
        dialog = new TDialog(bounds, cp866("Ждите"));
        dialog->insert(new TStaticText(textBounds, cp866(text)));
        showNotice(dialog);
    }
    // The end of the scope takes the note off the desktop on every path. A copy would destroy the
    // same dialog twice, so copying is deleted.
    ~WaitNote() { TObject::destroy(dialog); }
    WaitNote(const WaitNote&) = delete;
    WaitNote& operator=(const WaitNote&) = delete;

  private:
    TDialog* dialog;
};

// The file dialog of the buffer files; false on Cancel.
bool askFileName(const char* title, ushort button, std::string& path) {
    // The array is both the initial mask and the place where the dialog puts the chosen name,
    // hence its size of MAXPATH.
    char name[MAXPATH] = "*.bin";
    auto* dialog = new TFileDialog("*.bin", cp866(title), "~N~ame", button, kFileHistory);
    if (runDialog(dialog, name) == cmCancel) return false;
    path = name;
    return true;
}

}  // namespace

void receiveBuffer() {
    DriveHandle& drive = currentDrive();
    if ((drive.status() & ata_status::kDrq) == 0) {
        error("Hет DRQ");
        return;
    }
    {
        WaitNote note(TRect(14, 10, 54, 15), "Прием буфера...", TRect(12, 2, 30, 3));
        currentLength() = 0;
        const TransferResult result =
            receiveFromDrive(drive, currentBlock(), registerState.swapBytes != 0);
        currentLength() = result.bytes;
        if (result.end == TransferEnd::kBufferFull) error("Буфер переполнен :(");
    }
    refreshRegisterWindow();
}

void sendBuffer() {
    {
        WaitNote note(TRect(14, 10, 64, 15), "Пересылка буфера...", TRect(12, 2, 33, 3));
        sendToDrive(currentDrive(), currentBlock(), currentLength());
    }
    refreshRegisterWindow();
}

void loadBufferFile() {
    std::string path;
    if (!askFileName("Загрузка файла", fdOpenButton, path)) return;
    const BufferLoadResult result = loadBufferFromFile(currentBlock(), path.c_str());
    if (result.notRegular) {
        error("Это не обычный файл");
        return;
    }
    if (!result.opened) {
        error("Файл не найден");
        return;
    }
    // Reached only after a successful open, so a failed load leaves the old length in place.
    currentLength() = result.length;
    // A file longer than the buffer: say that only its first 512 KB were taken.
    if (result.truncated) error("Буфер переполнен :(");
    refreshRegisterWindow();
}

void saveBufferFile() {
    if (currentLength() == 0) {
        error("Буфер пуст");
        return;
    }
    std::string path;
    if (!askFileName("Запись буфера", fdOKButton, path)) return;
    if (!saveBufferToFile(currentBlock(), currentLength(), path.c_str())) {
        error("Ошибка записи файла");
        return;
    }
    refreshRegisterWindow();
}

void viewBuffer() {
    if (currentLength() == 0) {
        error("Буфер пуст");
        return;
    }
    showBufferViewer(currentBlock(), currentLength());
}
