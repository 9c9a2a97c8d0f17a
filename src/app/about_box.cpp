/*
 * Builds a modal dialog of fixed text lines, one line naming the machine in use and an OK button,
 * runs it on the desktop and frees it before returning.
 */
#include "app/about_box.h"

#include <string>

#include "services/machine_kind.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/program.h"
#include "tv/statictext.h"

void showAbout() {
    TDialog* dialog = new TDialog(TRect(24, 4, 57, 18), cp866("О программе"));
    dialog->insert(new TStaticText(TRect(4, 3, 30, 4), cp866("Программа для насилования")));
    dialog->insert(new TStaticText(TRect(8, 4, 25, 5), cp866("винтов  по логике")));
    dialog->insert(new TStaticText(TRect(10, 5, 27, 6), cp866(" Версия 3.1")));
    // Which PC the commands reach, centred: "виртуальный ПК" or "реальный ПК".
    dialog->insert(new TStaticText(
        TRect(2, 7, 31, 8), (std::string("\x03") + cp866("Машина: ") + machineKindText()).c_str()));
    dialog->insert(new TButton(TRect(12, 11, 22, 13), "~O~K", cmOK, bfNormal));
    TProgram::deskTop->execView(dialog);
    // execView returns only after the box is closed; destroying the dialog also destroys the views
    // inserted into it.
    TObject::destroy(dialog);
}
