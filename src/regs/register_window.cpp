#include "regs/register_window.h"

#include <cstdio>
#include <cstring>

#include "regs/hex_fields.h"
#include "regs/register_send_values.h"
#include "regs/register_window_commands.h"
#include "regs/register_window_state.h"
#include "regs/saved_command.h"
#include "regs/saved_command_list.h"
#include "services/commands.h"
#include "services/config.h"
#include "services/exchange_buffer.h"
#include "services/machine_kind.h"
#include "services/notify_clusters.h"
#include "tv/checkboxes.h"
#include "tv/filedialog.h"
#include "tv/inputline.h"
#include "tv/listviewer.h"
#include "tv/radiobuttons.h"
#include "tv/scrollbar.h"
#include "tv/sitem.h"
#include "tv/tv.h"

TRegisterWindow* registerWindow = nullptr;

namespace {

constexpr int kRows = 8;              // data register and registers 1..7
constexpr int kLba48Rows = 5;         // registers 1..5 have a previous byte
constexpr int kReadTextSize = 5;      // four digits
constexpr int kLengthTextSize = 7;    // six digits
constexpr int kDescriptionSize = 50;  // 49 characters

const char* const kRegisterNames[kRows] = {"Data",     "Feature",   "Sec. count", "Sec. #",
                                           "Cyl. low", "Cyl. high", "Dev./head",  "Command"};
const char* const kPortLabels[kRows] = {
    "1x0:", "1x1:", "1x2:", "1x3:", "1x4:", "1x5:", "1x6:", "1x7:"};

// A field that only shows a value: nothing selects it, so Tab and the mouse pass it by.
TInputLine* displayField(const TRect& bounds, int size) {
    auto* field = new TInputLine(bounds, size);
    // Clearing the options removes ofSelectable, which an input line sets for itself.
    field->options = 0;
    return field;
}

// The data register is 16 bits wide in either mode. Registers 1 to 5 gain a second byte with
// LBA48, while 6 and 7 stay at 8 bits.
THexWordField::Kind kindOfRow(int row) {
    if (row == 0) return THexWordField::kAlwaysWide;
    if (row <= kLba48Rows) return THexWordField::kFollowsLba48;
    return THexWordField::kAlwaysNarrow;
}

void setText(TInputLine* field, const char* text) {
    // setData needs a writable record and, as in Turbo Vision, copies the field's full size rather
    // than stopping at the terminator. The local array must therefore be larger than the fields
    // filled through it.
    char copy[64];
    std::snprintf(copy, sizeof copy, "%s", text);
    field->setData(copy);
}

}  // namespace

TRegisterWindow::TRegisterWindow()
    : TWindowInit(&TDialog::initFrame),
      TDialog(TRect(0, 0, 80, 23), titleWithMachineKind(cp866("Регистры винта")).c_str()),
      commands(new TSavedCommandCollection) {
    helpCtx = hcRegisterWindow;
    buildRegisterColumns();
    buildBufferControls(exchangeBufferAvailable());
    buildSavedCommandControls();
}

TRegisterWindow::~TRegisterWindow() {
    // The views are gone with the group already; only the collection is the window's own.
    commands->clear();
    delete commands;
    // The check keeps the destruction of one window from clearing a pointer to another.
    if (registerWindow == this) registerWindow = nullptr;
}

void TRegisterWindow::buildRegisterColumns() {
    insert(new TStaticText(TRect(2, 1, 29, 2), cp866("Регистр   Вывод    Ввод")));
    for (int i = 0; i < kRows; ++i) {
        insert(new TStaticText(TRect(4, 2 + i, 8, 3 + i), kPortLabels[i]));
    }
    for (int i = 0; i < kRows; ++i) {
        readFields[i] = displayField(TRect(11, 2 + i, 18, 3 + i), kReadTextSize);
        insert(readFields[i]);
    }
    // Insertion order is also Tab order: the send fields from top to bottom, then the buttons and
    // boxes.
    for (int i = 0; i < kRows; ++i) {
        sendFields[i] = new THexWordField(TRect(21, 2 + i, 25, 3 + i), kindOfRow(i));
        if (kindOfRow(i) == THexWordField::kFollowsLba48) {
            // The saved setting gives the width at first; showState later sets it from
            // registerState.lba48.
            sendFields[i]->setWide(configRecord.registerLba48 != 0);
        }
        insert(sendFields[i]);
    }
    for (int i = 0; i < kRows; ++i) {
        insert(new TStaticText(TRect(29, 2 + i, 39, 3 + i), kRegisterNames[i]));
    }
    sendButton = new TButton(TRect(3, 11, 14, 13), cp866("Послать"), cmSendRegisters, bfDefault);
    insert(sendButton);
    insert(new TButton(TRect(15, 11, 28, 13), cp866("Прочитать"), cmReadRegisters, bfNormal));
    autoBox = new TCheckBoxes(TRect(29, 11, 39, 12), new TSItem(cp866("Авто"), nullptr));
    insert(autoBox);
    // This box is of the notifying kind because toggling it changes the width of five rows, which
    // must be redrawn at once. The plain box above affects nothing that is displayed.
    lba48Box = new TNotifyCheckBoxes(TRect(29, 12, 39, 13), new TSItem("LBA48", nullptr));
    insert(lba48Box);
}

void TRegisterWindow::buildBufferControls(bool bufferAvailable) {
    insert(new TStaticText(TRect(2, 14, 16, 15), cp866("Буфер обмена:")));
    // Notifies as well, since the length shown below belongs to the chosen buffer.
    bufferChoice =
        new TNotifyRadioButtons(TRect(16, 14, 30, 15), new TSItem("0", new TSItem("1", nullptr)));
    insert(bufferChoice);
    insert(new TStaticText(TRect(2, 16, 16, 17), cp866("Размер буфера:")));
    lengthField = displayField(TRect(16, 16, 25, 17), kLengthTextSize);
    insert(lengthField);
    insert(new TStaticText(TRect(26, 16, 30, 17), cp866("байт")));
    // Without the exchange buffer the buttons are left out and swapBox stays null, so takeControls
    // and showState test it before use. The choice and the length field exist either way.
    if (bufferAvailable) {
        struct BufferButton {
            TRect bounds;
            const char* title;
            ushort command;
        };
        const BufferButton buttons[] = {
            {TRect(2, 18, 14, 20), "Получить", cmReceiveBuffer},
            {TRect(2, 20, 14, 22), "Отправить", cmSendBuffer},
            {TRect(15, 18, 28, 20), "Загрузить", cmLoadBuffer},
            {TRect(15, 20, 28, 22), "Сохранить", cmSaveBuffer},
            {TRect(29, 18, 41, 20), "Создать", cmCreateBuffer},
            {TRect(29, 20, 41, 22), "Просмотр", cmViewBuffer},
        };
        for (const BufferButton& b : buttons) {
            insert(new TButton(b.bounds, cp866(b.title), b.command, bfNormal));
        }
        swapBox = new TCheckBoxes(TRect(31, 16, 40, 17), new TSItem("<-->", nullptr));
        insert(swapBox);
    }
    // Double lines between the register half, the buffer half and the saved commands.
    insert(new TStaticText(TRect(41, 1, 42, 22), cp866("║║║║║║║║║║║║║║║║║║║║║║║║║║║║║║")));
    // Inserted after the vertical line so that it lies on top: its last character falls on column
    // 41 and joins the two.
    insert(
        new TStaticText(TRect(1, 13, 42, 14), cp866("════════════════════════════════════════╣")));
}

void TRegisterWindow::buildSavedCommandControls() {
    insert(new TStaticText(TRect(44, 1, 69, 2), cp866("Сохраненные команды:")));
    auto* vertical = new TScrollBar(TRect(76, 2, 77, 13));
    insert(vertical);
    auto* horizontal = new TScrollBar(TRect(44, 12, 76, 13));
    // A Turbo Vision list viewer sets the range of its vertical bar only, from the item count, so
    // the horizontal one is given here.
    horizontal->setRange(1, 18);
    insert(horizontal);
    commandList = new TSavedCommandList(TRect(44, 2, 76, 12), horizontal, vertical, *commands);
    insert(commandList);
    insert(new TButton(TRect(43, 14, 56, 16), cp866("Загрузить"), cmLoadCommand, bfNormal));
    insert(new TButton(TRect(57, 14, 70, 16), cp866("Выполнить"), cmExecuteCommand, bfNormal));
    insert(new TStaticText(TRect(43, 16, 52, 17), cp866("Описание:")));
    // The field shows fewer characters than it holds, so longer descriptions scroll.
    descriptionField = new TInputLine(TRect(53, 16, 76, 17), kDescriptionSize);
    insert(descriptionField);
    insert(new TButton(TRect(43, 18, 56, 20), cp866("Сохранить"), cmSaveCommand, bfNormal));
    insert(new TButton(TRect(57, 18, 70, 20), cp866("Удалить"), cmDeleteCommand, bfNormal));
    insert(
        new TButton(TRect(46, 20, 70, 22), cp866("Пакетные команды"), cmBatchCommands, bfNormal));
}

void TRegisterWindow::takeControls() {
    for (int i = 0; i < kRows; ++i) {
        uint16_t value = 0;
        // Narrow fields also hand over all 16 bits. A high byte hidden by switching LBA48 off
        // therefore survives and reappears when it is switched on again.
        sendFields[i]->getData(&value);
        if (i == 0) {
            registerSendValues.data = value;
        } else {
            // The values array starts at register 1, so row 7 goes to element 6. showState uses
            // the same offset.
            registerSendValues.values[i - 1] = value;
        }
    }
    ushort flag = 0;
    autoBox->getData(&flag);
    registerState.autoRead = flag;
    flag = 0;
    lba48Box->getData(&flag);
    registerState.lba48 = flag;
    // Kept in the settings too, because buildRegisterColumns reads it from there when a window is
    // built.
    configRecord.registerLba48 = flag;
    flag = 0;
    bufferChoice->getData(&flag);
    registerState.bufferSelect = flag;
    if (swapBox != nullptr) {
        flag = 0;
        swapBox->getData(&flag);
        registerState.swapBytes = flag;
    }
}

void TRegisterWindow::showState() {
    const bool lba48 = registerState.lba48 != 0;
    char text[16];
    std::snprintf(text, sizeof text, "%04x", registerState.readData);
    setText(readFields[0], text);
    for (int i = 1; i < kRows; ++i) {
        // With LBA48 on, a stored 0134h in row 2 shows as "0134", and with it off as "34". Rows 6
        // and 7 show two digits in both cases.
        const bool wide = lba48 && i <= kLba48Rows;
        std::snprintf(
            text, sizeof text, wide ? "%04x" : "%02x",
            wide ? registerState.readValues[i - 1] : registerState.readValues[i - 1] & 0xFF);
        setText(readFields[i], text);
    }
    for (int i = 0; i < kRows; ++i) {
        // A local copy, because setData takes a writable pointer.
        uint16_t value = i == 0 ? registerSendValues.data : registerSendValues.values[i - 1];
        sendFields[i]->setData(&value);
        if (kindOfRow(i) == THexWordField::kFollowsLba48) sendFields[i]->setWide(lba48);
    }
    ushort flag = registerState.autoRead;
    autoBox->setData(&flag);
    flag = registerState.lba48;
    lba48Box->setData(&flag);
    flag = registerState.bufferSelect;
    bufferChoice->setData(&flag);
    if (swapBox != nullptr) {
        flag = registerState.swapBytes;
        swapBox->setData(&flag);
    }
    // The used length right-aligned in six places: "%7lu" without its first character.
    char length[16];
    // 512 is printed as four blanks and "512", and dropping the first blank leaves six characters.
    // A length of up to six digits loses nothing this way.
    std::snprintf(
        length, sizeof length, "%7lu",
        static_cast<unsigned long>(exchangeBuffer.bufferLength[registerState.currentBuffer()]));
    setText(lengthField, length + 1);
}

void TRegisterWindow::focusSendButton() {
    sendButton->select();
}

std::string TRegisterWindow::description() {
    // The array has the size the field was created with, so getData fits in it. Setting the last
    // byte to zero limits the text to 49 characters.
    char text[kDescriptionSize] = {};
    descriptionField->getData(text);
    text[kDescriptionSize - 1] = '\0';
    return text;
}
