/*
 * Asks for an address in a modal dialog and turns the text into a scroll position. runDialog fills
 * a record from the controls, dumpGotoTarget checks the text against the view, and dumpGoto
 * applies it; cancelling or a target outside the buffer returns before dumpGoto runs.
 */
#include "editors/goto_address_dialog.h"

#include "services/dialog_run.h"
#include "tv/checkboxes.h"
#include "tv/inputline.h"
#include "tv/sitem.h"
#include "tv/tv.h"

namespace {

// The dialog's data record, in the order of its controls.
struct GotoRecord {
    char address[8];  // 7 characters
    ushort makeStart;
};

}  // namespace

std::optional<DumpScroll> askGotoAddress(DumpViewSettings& view) {
    const char* word = cp866(view.blockRelative ? "Блок" : "Адрес");
    auto* dialog = new TDialog(TRect(14, 10, 40, 19), word);
    dialog->insert(new TStaticText(TRect(3, 2, 9, 3), word));
    // Goes in before the check boxes: the record is filled in order of insertion, address first.
    dialog->insert(new TInputLine(TRect(10, 2, 20, 3), sizeof GotoRecord{}.address));
    dialog->insert(
        new TCheckBoxes(TRect(2, 4, 24, 5), new TSItem(cp866("Сделать начальным"), nullptr)));
    dialog->insert(new TButton(TRect(13, 6, 23, 8), cp866("Отмена"), cmCancel, bfNormal));
    dialog->insert(new TButton(TRect(2, 6, 12, 8), "OK", cmOK, bfDefault));
    // The focus starts on the input line, where the address is typed.
    dialog->selectNext(False);
    GotoRecord record{};
    if (runDialog(dialog, &record) == cmCancel) return std::nullopt;

    const auto target = dumpGotoTarget(view, record.address);
    if (!target) {
        messageBox(cp866("Адрес выходит за границы буфера"), mfError | mfOKButton);
        return std::nullopt;
    }
    // Bit 0 stands for the first and only check box.
    return dumpGoto(view, *target, (record.makeStart & 1) != 0);
}
