// "Создание буфера": the current buffer filled with one code, or with numbered 512-byte blocks.
#include <cstdint>
#include <cstdlib>

#include "regs/exchange_buffer_commands.h"
#include "regs/exchange_buffer_fill.h"
#include "regs/register_window.h"
#include "regs/register_window_state.h"
#include "services/dialog_run.h"
#include "services/exchange_buffer.h"
#include "services/parse_number.h"
#include "tv/checkboxes.h"
#include "tv/filedialog.h"
#include "tv/inputline.h"
#include "tv/listviewer.h"
#include "tv/radiobuttons.h"
#include "tv/scrollbar.h"
#include "tv/sitem.h"
#include "tv/tv.h"

namespace {

// These are the item positions of the radio buttons in makeCreateDialog, so reordering the items
// changes what each value selects.
constexpr ushort kFillByCode = 0, kFillByBlocks = 1;
constexpr int kFillCodeSize = 3;  // two characters
constexpr int kSizeTextSize = 9;  // eight characters

#pragma pack(push, 1)
// The dialog copies its values through this record with no names attached. The fields must follow
// the order in which the data-carrying controls are inserted (radio buttons, code, size), and the
// packing keeps padding from shifting them.
struct CreateBufferRecord {
    ushort mode;
    char fillCode[kFillCodeSize];
    char size[kSizeTextSize];
};
#pragma pack(pop)

TDialog* makeCreateDialog() {
    auto* d = new TDialog(TRect(11, 6, 54, 18), cp866("Создание буфера"));
    d->insert(new TRadioButtons(
        TRect(4, 4, 28, 6),
        new TSItem(cp866("Заполнение кодом"), new TSItem(cp866("Заполнение блоками"), nullptr))));
    d->insert(new TStaticText(TRect(2, 7, 19, 8), cp866("Код заполнителя:")));
    d->insert(new TInputLine(TRect(19, 7, 24, 8), kFillCodeSize));
    d->insert(new TButton(TRect(5, 9, 15, 11), "OK", cmOK, bfDefault));
    d->insert(new TButton(TRect(16, 9, 26, 11), cp866("Отмена"), cmCancel, bfNormal));
    d->insert(new TStaticText(TRect(2, 2, 31, 3), cp866("Размер создаваемого буфера:")));
    d->insert(new TInputLine(TRect(30, 2, 41, 3), kSizeTextSize));
    return d;
}

// The fill code as hexadecimal; an empty or unreadable code fills with 0.
uint8_t fillByte(const char* text) {
    // Parsing stops at the first character that is not a hex digit: "F" gives 0Fh, "1G" gives 01h.
    return static_cast<uint8_t>(std::strtoul(text, nullptr, 16) & 0xFF);
}

}  // namespace

void createBuffer() {
    CreateBufferRecord record{kFillByCode, "0", "512"};
    if (runDialog(makeCreateDialog(), &record) == cmCancel) return;

    record.size[kSizeTextSize - 1] = '\0';
    record.fillCode[kFillCodeSize - 1] = '\0';
    uint64_t size = parseNumber(record.size);
    // In block mode the entered number counts blocks: 4 becomes 2048 bytes. The 64-bit product is
    // checked against the capacity before it is narrowed.
    if (record.mode == kFillByBlocks) size *= kFillBlockBytes;
    if (size > ExchangeBuffer::kCapacity) {
        messageBox(cp866("Слишком большой размер"), mfError | mfOKButton);
        return;
    }
    const int current = registerState.currentBuffer();
    XmsBlock& block = *exchangeBuffer.blocks[current];
    const uint8_t fill = fillByte(record.fillCode);
    uint32_t length = static_cast<uint32_t>(size);
    if (record.mode == kFillByBlocks) {
        length = fillBufferWithBlocks(block, length, fill);
    } else {
        fillBufferWithCode(block, length, fill);
    }
    // A size of 0 writes nothing and leaves the buffer empty. With a code fill of 5 bytes, 6 are
    // written but 5 are recorded as used.
    exchangeBuffer.bufferLength[current] = length;
    refreshRegisterWindow();
}
