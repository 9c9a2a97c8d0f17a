#include "regs/batch_window.h"

#include <cstring>

#include "ata/drive_handle.h"
#include "regs/batch_window_send.h"
#include "regs/hex_fields.h"
#include "services/commands.h"
#include "services/config.h"
#include "services/dialog_run.h"
#include "services/notify_clusters.h"
#include "tv/checkboxes.h"
#include "tv/filedialog.h"
#include "tv/inputline.h"
#include "tv/listviewer.h"
#include "tv/radiobuttons.h"
#include "tv/scrollbar.h"
#include "tv/sitem.h"
#include "tv/tv.h"

int currentBatchPacket = 0;

namespace {

constexpr int kPackets = ConfigRecord::kBatchPackets;
constexpr int kNoteSize = ConfigRecord::kNoteBytes;  // 29 characters
constexpr int kPacketBytes = ConfigRecord::kPacketBytes;

#pragma pack(push, 1)
// getData and setData copy this as raw bytes, control by control in the order of insertion, so the
// fields must follow the order in the constructor with no padding between them.
struct BatchRecord {
    ushort packet;
    char notes[kPackets][kNoteSize];
    uint8_t row[kPacketBytes];
};
#pragma pack(pop)

TSItem* packetNumbers() {
    static const char* const digits[kPackets] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    TSItem* items = nullptr;
    // Each item takes its successor, so building from the last digit down makes the list read 0 to
    // 9.
    for (int i = kPackets - 1; i >= 0; --i) items = new TSItem(digits[i], items);
    return items;
}

int validPacket(int n) {
    return n >= 0 && n < kPackets ? n : 0;
}

void loadRecord(BatchRecord& record) {
    record.packet = static_cast<ushort>(validPacket(currentBatchPacket));
    for (int i = 0; i < kPackets; ++i) {
        std::memcpy(record.notes[i], configRecord.batchNotes[i], kNoteSize);
        record.notes[i][kNoteSize - 1] = '\0';
    }
    std::memcpy(record.row, configRecord.batchPackets[record.packet], kPacketBytes);
}

}  // namespace

TBatchWindow::TBatchWindow()
    : TWindowInit(&TDialog::initFrame), TDialog(TRect(2, 2, 60, 21), cp866("Пакетные команды")) {
    insert(new TStaticText(TRect(1, 1, 40, 2), cp866("  #           Описание")));
    insert(new TNotifyRadioButtons(TRect(1, 2, 8, 12), packetNumbers()));
    for (int i = 0; i < kPackets; ++i)
        insert(new TInputLine(TRect(9, 2 + i, 41, 3 + i), kNoteSize));
    insert(new THexByteRow(TRect(4, 13, 52, 14)));
    insert(new TStaticText(TRect(4, 14, 55, 15), "0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F"));
    insert(new TButton(TRect(17, 16, 27, 18), cp866("Отмена"), cmCancel, bfNormal));
    insert(new TButton(TRect(4, 16, 15, 18), cp866("Послать"), cmOK, bfDefault));
}

void TBatchWindow::handleEvent(TEvent& event) {
    TDialog::handleEvent(event);
    if (event.what != evCommand || event.message.command != cmValueChanged) return;
    BatchRecord record;
    getData(&record);
    // The row still holds the old packet's bytes, so it is stored before the index changes. Going
    // from 2 to 5 writes the row to packet 2, then shows packet 5; after a typed digit the index
    // stays and the row comes back unchanged.
    std::memcpy(configRecord.batchPackets[validPacket(currentBatchPacket)], record.row,
                kPacketBytes);
    currentBatchPacket = validPacket(record.packet);
    std::memcpy(record.row, configRecord.batchPackets[currentBatchPacket], kPacketBytes);
    setData(&record);
    clearEvent(event);
}

void openBatchCommands() {
    BatchRecord record;
    loadRecord(record);
    const ushort result = runDialog(new TBatchWindow, &record);

    currentBatchPacket = validPacket(record.packet);
    for (int i = 0; i < kPackets; ++i) {
        record.notes[i][kNoteSize - 1] = '\0';
        std::memcpy(configRecord.batchNotes[i], record.notes[i], kNoteSize);
    }
    std::memcpy(configRecord.batchPackets[currentBatchPacket], record.row, kPacketBytes);
    saveConfig();
    if (result != cmOK) return;

    const uint8_t* packet = configRecord.batchPackets[currentBatchPacket];
    if (sendBatchPacket(currentDrive(), packet, configRecord.packetLength) ==
        BatchSendResult::kNoDrq) {
        messageBox(cp866("Винт не поднял DRQ"), mfError | mfOKButton);
    }
}
