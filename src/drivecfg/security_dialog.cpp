#include "drivecfg/security_dialog.h"

#include "ata/drive_handle.h"
#include "ata/identify_queries.h"
#include "drivecfg/confirm_dialog.h"
#include "drivecfg/drive_identity.h"
#include "drivecfg/erase_window.h"
#include "drivecfg/masked_input_view.h"
#include "drivecfg/security_commands.h"
#include "services/dialog_run.h"
#include "services/notify_clusters.h"
#include "services/report.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/sitem.h"
#include "tv/statictext.h"

namespace {

#pragma pack(push, 1)
// The fields follow the insertion order of the controls that hold data: check box, password type,
// level, password. Moving a control without its field would mix up the values, and padding would
// shift them.
struct SecurityRecord {
    uint16_t removePassword;
    uint16_t kind;   // 0 User, 1 Master
    uint16_t level;  // 0 high, 1 maximum
    char password[33];
};
#pragma pack(pop)

void insertStateLines(TDialog* dialog, uint16_t word128) {
    const SecurityStateTexts texts = securityStateTexts(word128);
    dialog->insert(new TStaticText(TRect(3, 11, 21, 12), cp866("Текущее состояние:")));
    dialog->insert(new TStaticText(TRect(22, 11, 60, 12), texts.state));
    if (!texts.level) return;
    dialog->insert(new TStaticText(TRect(3, 12, 26, 13), cp866("Текущий уровень защиты: ")));
    // The width follows the text: 15 columns for the 12 letters of "максимальный", 10 for the 7 of
    // "высокий".
    const bool maximum = (word128 >> idbit::kSecurityLevelMaximum) & 1;
    dialog->insert(new TStaticText(TRect(27, 12, maximum ? 42 : 37, 13), texts.level));
}

TDialog* buildSecurityDialog(uint16_t word128) {
    auto* dialog = new TDialog(TRect(2, 3, 75, 20), cp866("Управление парольной защитой"));
    // The action buttons borrow cmOK, cmYes and cmNo because a dialog closes by itself on these
    // commands. runAction maps them back to the actions, so both places must change together.
    dialog->insert(new TButton(TRect(2, 2, 25, 4), cp866("Разблокировать винт"), cmOK, bfNormal));
    dialog->insert(new TButton(TRect(2, 5, 25, 7), cp866("Стирание данных"), cmYes, bfNormal));
    dialog->insert(new TButton(TRect(2, 8, 25, 10), cp866("Установить пароль"), cmNo, bfNormal));
    dialog->insert(
        new TNotifyCheckBoxes(TRect(27, 2, 45, 3), new TSItem(cp866("Снять пароль"), nullptr)));
    dialog->insert(new TNotifyRadioButtons(TRect(28, 8, 45, 10),
                                           new TSItem("User", new TSItem("Master", nullptr))));
    dialog->insert(new TStaticText(TRect(28, 7, 46, 8), cp866("Тип пароля:")));
    dialog->insert(new TNotifyRadioButtons(
        TRect(50, 8, 67, 10),
        new TSItem(cp866("Высокий"), new TSItem(cp866("Максимальный"), nullptr))));
    dialog->insert(new TStaticText(TRect(50, 7, 68, 8), cp866("Уровень:")));
    dialog->insert(new TStaticText(TRect(45, 4, 55, 5), cp866("Пароль:")));
    dialog->insert(new TMaskedInputLine(TRect(31, 5, 66, 6), sizeof(SecurityRecord::password)));
    // As the default button, this makes Enter cancel while the focus is on a control that is not a
    // button.
    dialog->insert(new TButton(TRect(30, 14, 40, 16), cp866("Отмена"), cmCancel, bfDefault));
    insertStateLines(dialog, word128);
    dialog->selectNext(False);
    return dialog;
}

// The action the user chose; kDone also when there was nothing to send.
SecurityResult runAction(DriveHandle& drive, ushort action, const SecurityRecord& record,
                         const IdentifyData& id, bool& cancelled) {
    const auto kind = record.kind == 1 ? PasswordKind::kMaster : PasswordKind::kUser;
    SecuritySector sector;
    switch (action) {
        case cmOK:
            buildSecuritySector(sector, record.password, kind);
            return securityUnlock(drive, sector, (record.removePassword & 1) != 0);
        case cmYes: {
            if (confirmDestructiveAction(driveIdentityLine(id)) == cmCancel) break;
            buildSecuritySector(sector, record.password, kind);
            // "Очистка винта" for as long as the erase wait lasts, wider and one row taller
            // than it was for the time line.
            EraseNotice notice(TRect(10, 5, 48, 11), cp866("Очистка винта"),
                               {{TRect(3, 2, 27, 3), cp866("Идет удаление данных...")}}, 4,
                               securityEraseExpectedMs(id));
            return securityErase(drive, sector, notice);
        }
        case cmNo: {
            if (confirmAction() == cmCancel) break;
            const auto level = record.level == 1 ? SecurityLevel::kMaximum : SecurityLevel::kHigh;
            buildSecuritySector(sector, record.password, kind, level);
            return securitySetPassword(drive, sector);
        }
        default:
            break;
    }
    cancelled = true;
    return SecurityResult::kDone;
}

}  // namespace

void manageSecurity() {
    DriveHandle& drive = currentDrive();
    IdentifyData id;
    if (!readIdentifyOrReport(drive, id)) return;
    if (identifySectors(id) == 0) return;
    SecurityRecord record{};  // always opens cleared, whatever was chosen the last time
    const ushort action = runDialog(buildSecurityDialog(identifySecurityStatus(id)), &record);
    if (action == cmCancel) return;
    record.password[sizeof record.password - 1] = '\0';
    if (!validPassword(record.password)) {
        reportError(cp866("Недопустимый пароль"));
        return;
    }
    bool cancelled = false;
    switch (runAction(drive, action, record, id, cancelled)) {
        case SecurityResult::kDone:
            if (!cancelled) reportInformation(cp866("Команда выполнена успешно"));
            break;
        case SecurityResult::kRejected:
            reportError(cp866("Винт отверг команду"));
            break;
        case SecurityResult::kUnfinished:
            reportError(
                cp866("Стирание не завершено: винт еще занят. Программный сброс (Alt-R) прервет "
                      "стирание, пароль останется"));
            break;
    }
}
