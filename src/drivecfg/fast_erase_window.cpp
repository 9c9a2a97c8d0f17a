#include "drivecfg/fast_erase_window.h"

#include "ata/drive_handle.h"
#include "drivecfg/confirm_dialog.h"
#include "drivecfg/erase_password.h"
#include "drivecfg/erase_window.h"
#include "drivecfg/fast_erase.h"
#include "services/report.h"
#include "text/cp866.h"
#include "tv/commands.h"

void fastErase() {
    IdentifyData id;
    if (confirmOnCurrentDrive(&id) == cmCancel) return;
    SecuritySector sector;
    if (!buildSecuritySector(sector, erasePasswordSetting(), PasswordKind::kUser)) {
        reportError(cp866("Недопустимый пароль стирания"));
        return;
    }
    // "Очистка винта" while the drive erases, wider and one row taller than it was for the
    // time line; Esc ends the wait.
    EraseNotice window(TRect(10, 5, 48, 13), cp866("Очистка винта"),
                       {{TRect(3, 2, 27, 3), cp866("Идет запись секторов...")},
                        {TRect(3, 4, 27, 5), cp866("Hажмите ESC для выхода")}},
                       6, securityEraseExpectedMs(id));
    runFastErase(currentDrive(), sector, window);
}
