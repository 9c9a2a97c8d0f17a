/*
 * Asks for confirmation, builds the password sector and hands it to runFastErase together with a
 * window that follows the erase. runFastErase calls back into EraseWindow when the erase starts
 * and ends, so the dialog exists just for that wait.
 */
#include "drivecfg/fast_erase_window.h"

#include "drivecfg/confirm_dialog.h"
#include "drivecfg/fast_erase.h"
#include "services/dialog_run.h"
#include "services/erase_password.h"
#include "services/report.h"
#include "tv/commands.h"
#include "tv/cp866.h"
#include "tv/dialog.h"
#include "tv/statictext.h"

namespace {

// "Очистка винта" while the drive erases; Esc ends the wait.
class EraseWindow : public SecurityEraseWatch {
  public:
    void eraseStarted() override {
        window_ = new TDialog(TRect(10, 5, 43, 12), cp866("Очистка винта"));
        window_->insert(new TStaticText(TRect(3, 2, 27, 3), cp866("Идет запись секторов...")));
        window_->insert(new TStaticText(TRect(3, 4, 27, 5), cp866("Hажмите ESC для выхода")));
        showNotice(window_);
    }
    void eraseEnded() override {
        // The pointer is cleared along with the window, so it is null whenever no window is up.
        TObject::destroy(window_);
        window_ = nullptr;
    }

  private:
    TDialog* window_ = nullptr;
};

}  // namespace

void fastErase() {
    if (confirmOnCurrentDrive() == cmCancel) return;
    SecuritySector sector;
    // A password that cannot be put into a sector stops here, before the drive has received any
    // security command.
    if (!buildSecuritySector(sector, erasePasswordSetting(), PasswordKind::kUser)) {
        reportError(cp866("Недопустимый пароль стирания"));
        return;
    }
    EraseWindow window;
    // The result is dropped because each outcome has already been reported to the user.
    runFastErase(sector, window);
}
