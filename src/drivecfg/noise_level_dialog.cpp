#include "drivecfg/noise_level_dialog.h"

#include "ata/drive_handle.h"
#include "ata/identify_queries.h"
#include "drivecfg/acoustic_level.h"
#include "services/dialog_run.h"
#include "services/notify_clusters.h"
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
// Packed because the controls' data is copied as raw bytes in insertion order: two for the radio
// buttons, then three for the input line, which hold two characters and a NUL.
struct NoiseRecord {
    uint16_t choice;
    char level[3];
};
#pragma pack(pop)

TDialog* buildNoiseDialog() {
    auto* dialog = new TDialog(TRect(12, 8, 46, 17), cp866("Установка уровня шума"));
    dialog->insert(new TNotifyRadioButtons(
        TRect(3, 2, 20, 5),
        new TSItem(cp866("Максимальный"),
                   new TSItem(cp866("Средний ----"), new TSItem(cp866("Минимальный"), nullptr)))));
    dialog->insert(new TStaticText(TRect(20, 3, 22, 4), "->"));
    dialog->insert(new TInputLine(TRect(23, 3, 28, 4), sizeof(NoiseRecord::level)));
    dialog->insert(new TButton(TRect(5, 6, 15, 8), "OK", cmOK, bfDefault));
    dialog->insert(new TButton(TRect(16, 6, 26, 8), cp866("Отмена"), cmCancel, bfNormal));
    // Moves the focus from the control inserted last round to the first one, the radio buttons.
    dialog->selectNext(False);
    return dialog;
}

}  // namespace

void setNoiseLevel() {
    const uint16_t value = readIdentifyAamValue();
    if (!acousticLevelUsable(value)) {
        reportError(cp866("Винт не поддерживает AAM"));
        return;
    }
    NoiseRecord record{};
    uint16_t choice = 0;
    initialAcousticChoice(value, choice, record.level);
    record.choice = choice;
    if (runDialog(buildNoiseDialog(), &record) == cmCancel) return;
    record.level[sizeof record.level - 1] = '\0';
    uint8_t level = 0;
    if (!acousticLevelOf(record.choice, record.level, level)) {
        reportError(cp866("Недопустимый уровень шума"));
        return;
    }
    if (sendAcousticLevel(currentDrive(), level)) {
        reportInformation(cp866("Уровень шума успешно установлен"));
    } else {
        reportError(cp866("Ошибка переключения режима"));
    }
}
