/*
 * Shows a dialog whose list grows while the PCI buses are scanned, then lets the user pick a
 * channel. The scan runs to its end before the dialog is executed, and each new entry redraws the
 * list through a callback. Rows are formatted on demand from the global controllerTable, and the
 * chosen row's ports go into configRecord.
 */
#include "pci/pci_controller_list_dialog.h"

#include <cstring>
#include <string>

#include "pci/pci_controller_scan.h"
#include "services/config.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/msgbox.h"
#include "tv/program.h"
#include "tv/screen.h"
#include "tv/scrollbar.h"
#include "tv/statictext.h"

void TControllerList::getText(char* dest, int item, int maxLen) {
    dest[0] = '\0';
    if (item < 0 || item >= controllerTable.count || maxLen <= 0) return;
    const std::string line = controllerLineText(controllerTable.entry[item]);
    // strncpy writes no terminator when the line fills maxLen, so the next line adds one; dest
    // must hold maxLen + 1 bytes.
    std::strncpy(dest, line.c_str(), static_cast<size_t>(maxLen));
    dest[maxLen] = '\0';
}

int searchControllers() {
    auto* dialog = new TDialog(TRect(5, 4, 70, 21), cp866("Поиск IDE-контроллеров"));
    dialog->insert(new TStaticText(
        TRect(2, 2, 60, 3), cp866(" Производитель        код   версия тип    база   альт.")));
    auto* scrollBar = new TScrollBar(TRect(60, 3, 61, 13));
    dialog->insert(scrollBar);
    auto* list = new TControllerList(TRect(2, 3, 60, 13), 1, nullptr, scrollBar);
    dialog->insert(list);
    list->setRange(0);
    // Shown, not run, while the scan goes on.
    TProgram::deskTop->insert(dialog);
    TScreen::flush();

    const int found = scanControllers(controllerTable, [list](int count) {
        list->setRange(count);
        list->drawView();
        TScreen::flush();
    });
    if (found == 0) {
        TObject::destroy(dialog);
        messageBox(cp866("Устройства не найдены"), mfError | mfOKButton);
        return 0;
    }
    dialog->insert(new TButton(TRect(8, 14, 18, 16), "OK", cmOK, bfDefault));
    dialog->insert(new TButton(TRect(19, 14, 29, 16), cp866("Отмена"), cmCancel, bfNormal));
    list->select();
    const ushort result = TProgram::deskTop->execView(dialog);
    // Read before the destroy, which takes the list down with its dialog.
    const int chosen = list->focused;
    TObject::destroy(dialog);
    // Row numbers are table indexes, so a focus outside 0..found-1 has no ports to copy.
    if (result == cmCancel || chosen < 0 || chosen >= found) return 0;
    configRecord.extBasePort = controllerTable.entry[chosen].basePort;
    configRecord.extAltPort = controllerTable.entry[chosen].altPort;
    return 1;
}
