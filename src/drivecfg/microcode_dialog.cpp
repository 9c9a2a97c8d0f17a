#include "drivecfg/microcode_dialog.h"

#include <cstdio>
#include <string>

#include "ata/ata_transfer.h"
#include "ata/drive_handle.h"
#include "drivecfg/microcode_download.h"
#include "services/dialog_run.h"
#include "services/progress_bar.h"
#include "services/regular_file_read.h"
#include "services/report.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/checkboxes.h"
#include "tv/commands.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/filedialog.h"
#include "tv/inputline.h"
#include "tv/program.h"
#include "tv/screen.h"
#include "tv/sitem.h"
#include "tv/statictext.h"

namespace {

constexpr uchar kFileHistory = 100;
constexpr char kBarFill = '\xB2';

#pragma pack(push, 1)
struct MicrocodeParams {
    uint16_t onlyToMemory;
    char fileName[1024];  // the file dialog gives full paths, longer than 79 characters too
};
#pragma pack(pop)

TDialog* buildMicrocodeDialog() {
    auto* dialog = new TDialog(TRect(4, 4, 55, 13), cp866("Загрузка микрокода"));
    dialog->insert(new TStaticText(TRect(2, 2, 7, 3), cp866("Файл")));
    dialog->insert(new TButton(TRect(37, 2, 47, 4), cp866("Выбрать"), cmYes, bfNormal));
    dialog->insert(
        new TCheckBoxes(TRect(2, 4, 31, 5), new TSItem(cp866("Только в память"), nullptr)));
    dialog->insert(new TInputLine(TRect(8, 2, 36, 3), sizeof(MicrocodeParams::fileName)));
    dialog->insert(new TButton(TRect(18, 6, 28, 8), cp866("Отмена"), cmCancel, bfNormal));
    dialog->insert(new TButton(TRect(6, 6, 16, 8), "~O~K", cmOK, bfDefault));
    dialog->selectNext(False);
    return dialog;
}

// The file dialog; the chosen name goes into `params` unless it was cancelled.
void chooseFile(MicrocodeParams& params) {
    auto* dialog = static_cast<TFileDialog*>(TProgram::application->validView(
        new TFileDialog("*.ldr", cp866("Выбор файла"), "~N~ame", fdOpenButton, kFileHistory)));
    if (!dialog) return;
    if (TProgram::deskTop->execView(dialog) != cmCancel) {
        std::snprintf(params.fileName, sizeof params.fileName, "%s", dialog->getFileName().c_str());
    }
    TObject::destroy(dialog);
}

// The choice of the file; false when the user cancelled.
bool askParams(MicrocodeParams& params) {
    params = MicrocodeParams{};
    params.onlyToMemory = 1;
    TDialog* dialog = buildMicrocodeDialog();
    for (;;) {
        dialog->setData(&params);
        const ushort result = TProgram::deskTop->execView(dialog);
        if (result == cmYes) {
            // The record is not read back: a change of the box before "Выбрать" is undone.
            chooseFile(params);
            continue;
        }
        if (result == cmOK) dialog->getData(&params);
        TObject::destroy(dialog);
        return result == cmOK;
    }
}

// The "Загрузка" window: the block number and a bar over the blocks.
class DownloadWindow : public MicrocodeWatch {
  public:
    explicit DownloadWindow(uint32_t blocks) {
        window_ = new TDialog(TRect(4, 4, 44, 12), cp866("Загрузка"));
        window_->insert(new TStaticText(TRect(13, 2, 19, 3), cp866("Блок:")));
        number_ = new TInputLine(TRect(20, 2, 27, 3), kNumberSize);
        window_->insert(number_);
        bar_ = new TProgressBar(TRect(2, 4, 38, 5), blocks, kBarFill);
        window_->insert(bar_);
        showNotice(window_);
    }
    ~DownloadWindow() override { TObject::destroy(window_); }
    DownloadWindow(const DownloadWindow&) = delete;
    DownloadWindow& operator=(const DownloadWindow&) = delete;

    void sendingBlock(uint32_t index, uint32_t) override {
        char text[kNumberSize];
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(index));
        bar_->update(index + 1);
        number_->setData(text);
        TScreen::flush();
    }

  private:
    static constexpr int kNumberSize = 6;  // block numbers up to 65534
    TDialog* window_;
    TInputLine* number_;
    TProgressBar* bar_;
};

}  // namespace

void downloadMicrocode() {
    MicrocodeParams params;
    if (!askParams(params)) return;
    params.fileName[sizeof params.fileName - 1] = '\0';
    // Only a regular file: a FIFO would hang the open, a device such as /dev/zero the count.
    FileReadStatus status;
    uint64_t size = 0;
    std::FILE* file = openRegularFile(params.fileName, status, size);
    if (!file) {
        reportError(cp866("Ошибка открытия файла"));
        return;
    }
    // A firmware image is whole blocks: a last piece short of 512 bytes would be dropped and
    // the drive would take a cut image for a whole one.
    if (size % kSectorBytes != 0) {
        std::fclose(file);
        char text[96];
        std::snprintf(text, sizeof text, "%s %llu %s", cp866("Размер файла"),
                      static_cast<unsigned long long>(size),
                      cp866("байт не кратен 512: нужны целые блоки по 512 байт"));
        reportError(text);
        return;
    }
    // A file far too large is refused by its size, before it is read through to be counted.
    const uint32_t blocks =
        size / kSectorBytes > kMaxMicrocodeBlocks ? 0 : microcodeBlockCount(file);
    if (!microcodeSizeAllowed(blocks)) {
        std::fclose(file);
        reportError(cp866("Размер файла не подходит для загрузки: от 512 байт до 32 Мбайт"));
        return;
    }
    MicrocodeResult result;
    {
        DownloadWindow window(blocks);
        result =
            sendMicrocode(currentDrive(), file, blocks, (params.onlyToMemory & 1) != 0, window);
    }
    std::fclose(file);
    switch (result) {
        case MicrocodeResult::kDone:
            reportInformation(cp866("Загрузка окончена"));
            break;
        case MicrocodeResult::kRejected:
            reportError(cp866("Винт отверг команду"));
            break;
        case MicrocodeResult::kFailed:
        case MicrocodeResult::kBadSize:
            reportError(cp866("Ошибка загрузки"));
            break;
    }
}
