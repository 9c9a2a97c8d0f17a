/*
 * Lets the user lower or restore the highest LBA the drive accepts. setMaxLba reads IDENTIFY,
 * makes sure the drive answers the native maximum read, and has askMaxLba repeat the dialog until
 * there is a value or a cancel. The text is then parsed and checked against the command's width
 * before setMaxAddress sends it. Only a permanent limit is confirmed a second time.
 */
#include "drivecfg/max_lba_dialog.h"

#include <cstdio>

#include "ata/drive_handle.h"
#include "ata/identify_queries.h"
#include "drivecfg/confirm_dialog.h"
#include "drivecfg/drive_identity.h"
#include "drivecfg/max_lba.h"
#include "services/dialog_run.h"
#include "services/notify_clusters.h"
#include "services/parse_number.h"
#include "services/report.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/inputline.h"
#include "tv/sitem.h"
#include "tv/statictext.h"

namespace {

#pragma pack(push, 1)
// Packed because the dialog exchanges it as raw bytes: 2 for the check box, then 16 for the input
// line.
struct MaxLbaRecord {
    uint16_t temporary;
    char lba[16];  // a 48-bit LBA in decimal has up to 15 digits
};
#pragma pack(pop)

// Bit 0 of the cluster's word, which belongs to its single item.
constexpr uint16_t kTemporaryMarked = 1;

TDialog* buildMaxLbaDialog(uint64_t nativeMax) {
    auto* dialog = new TDialog(TRect(17, 8, 63, 18), cp866("Установка Max. LBA"));
    char factory[64];
    std::snprintf(factory, sizeof factory, "%s%llu", cp866("Заводской макс. LBA: "),
                  static_cast<unsigned long long>(nativeMax));
    dialog->insert(new TStaticText(TRect(2, 2, 44, 3), factory));
    // Inserted before the input line because `temporary` comes before `lba` in the record.
    dialog->insert(
        new TNotifyCheckBoxes(TRect(21, 4, 35, 5), new TSItem(cp866("Временно"), nullptr)));
    dialog->insert(new TStaticText(TRect(3, 4, 7, 5), "LBA: "));
    // The limit counts the NUL: 16 allows 15 typed digits and makes the line exchange exactly the
    // 16 bytes of the field.
    dialog->insert(new TInputLine(TRect(8, 4, 20, 5), sizeof(MaxLbaRecord::lba)));
    dialog->insert(new TButton(TRect(2, 7, 16, 9), cp866("Установить"), cmOK, bfNormal));
    // cmNo does not leave for good: askMaxLba answers it by opening the dialog again with the
    // native maximum in the LBA field.
    dialog->insert(new TButton(TRect(17, 7, 33, 9), cp866("По умолчанию"), cmNo, bfNormal));
    dialog->insert(new TButton(TRect(34, 7, 44, 9), cp866("Отмена"), cmCancel, bfDefault));
    dialog->selectNext(False);
    return dialog;
}

// Runs the dialog until the user sets a value or cancels; false on cancel.
bool askMaxLba(DriveHandle& drive, bool lba48, uint64_t offered, MaxLbaRecord& record) {
    for (;;) {
        // Filled anew on each pass, so after "По умолчанию" the typed text is gone and "Временно"
        // is marked again.
        record = MaxLbaRecord{};
        record.temporary = kTemporaryMarked;
        std::snprintf(record.lba, sizeof record.lba, "%llu",
                      static_cast<unsigned long long>(offered));
        // The native maximum is read again for the dialog: a drive that no longer answers is
        // an error, not a maximum of 0.
        const uint64_t native = readNativeMaxFor(drive, lba48);
        if (native == 0) {
            reportError(cp866("Винт не поддерживает HPA"));
            return false;
        }
        const ushort result = runDialog(buildMaxLbaDialog(native), &record);
        if (result == cmCancel) return false;
        // cmCancel and cmNo are the two special results; whatever else ends the dialog counts as
        // setting the value.
        if (result != cmNo) return true;
        // A read given up or refused is the command's end, whatever the next read would give.
        offered = readNativeMaxFor(drive, lba48);
        if (offered == 0) {
            reportError(cp866("Винт не поддерживает HPA"));
            return false;
        }
    }
}

}  // namespace

void setMaxLba() {
    DriveHandle& drive = currentDrive();
    IdentifyData id;
    if (!readIdentifyOrReport(drive, id)) return;
    const bool lba48 = identifyHas48Bit(id);
    if (readNativeMaxFor(drive, lba48) == 0) {
        reportError(cp866("Винт не поддерживает HPA"));
        return;
    }
    MaxLbaRecord record{};
    const uint64_t capacity = identifyCapacity(id);
    // The capacity is a count and the limit an address, so 1000 sectors are offered as 999. A
    // capacity of 0 stays 0, since subtracting 1 would wrap to the largest 64-bit number.
    if (!askMaxLba(drive, lba48, capacity == 0 ? 0 : capacity - 1, record)) return;
    // The text came back as raw bytes, so its end is made certain before it is parsed.
    record.lba[sizeof record.lba - 1] = '\0';
    uint64_t maxLba = 0;
    if (!parseWholeNumber(record.lba, &maxLba)) {
        reportError(cp866("Недопустимое значение LBA"));
        return;
    }
    // setMaxAddress refuses such a value too, but its result would end in the general HPA message
    // below; the test here can name the width.
    if (maxLba > maxLbaLimit(lba48)) {
        reportError(lba48 ? cp866("LBA не умещается в 48 бит")
                          : cp866("LBA не умещается в 28 бит"));
        return;
    }
    // The box says temporary and the command wants permanent, so the sense is turned round: an
    // unmarked box gives true and sets the VV bit.
    const bool permanent = (record.temporary & kTemporaryMarked) == 0;
    if (permanent && confirmDestructiveAction(driveIdentityLine(id)) == cmCancel) return;
    if (setMaxAddress(drive, maxLba, permanent, lba48) == SetMaxResult::kDone) {
        reportInformation(cp866("Предел LBA успешно установлен"));
    } else {
        reportError(cp866("Ошибка установки HPA"));
    }
}
