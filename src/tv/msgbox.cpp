/*
 * Builds a modal dialog from a text and an options word, runs it on the desktop and returns the
 * command that ended it. The printf-style overloads first format into a local buffer, and
 * messageBox supplies a standard rectangle, so each call ends in the messageBoxRect that takes a
 * ready text. There the low two bits of the options choose the title and higher bits choose the
 * buttons.
 */
#include "tv/msgbox.h"

#include <cstdarg>
#include <cstdio>

#include "text/cp866.h"
#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/program.h"
#include "tv/statictext.h"

namespace {

const char* titleOf(ushort kind) {
    // The mask drops the button flags: 0x0402 gives 2, mfInformation. Zero, mfWarning, falls to
    // the default.
    switch (kind & 0x03) {
        case mfError:
            return cp866("Ошибка");
        case mfInformation:
            return cp866("Информация");
        case mfConfirmation:
            return cp866("Подтверждение");
        default:
            return cp866("Предупреждение");
    }
}

struct ButtonKind {
    ushort flag;
    const char* utf8Title;
    ushort command;
};

// Table order is the left-to-right order on screen; `buttons` in messageBoxRect needs a slot for
// each row.
constexpr ButtonKind kButtons[] = {{mfYesButton, "~Д~а", cmYes},
                                   {mfNoButton, "~Н~ет", cmNo},
                                   {mfOKButton, "~O~K", cmOK},
                                   {mfCancelButton, "Отмена", cmCancel}};

}  // namespace

ushort messageBoxRect(const TRect& r, const char* msg, ushort aOptions) {
    if (TProgram::deskTop == nullptr) return cmCancel;
    auto* dialog = new TDialog(r, titleOf(aOptions));
    dialog->insert(new TStaticText(TRect(3, 2, dialog->size.x - 2, dialog->size.y - 3), msg));
    // The buttons side by side, two cells apart, centred on the row above the bottom frame.
    TButton* buttons[4];
    // Starting at -2 cancels the gap counted after the last button: two 10-cell buttons give 22,
    // so in a 40-cell dialog x starts at 9.
    int count = 0, width = -2;
    for (const ButtonKind& k : kButtons) {
        if (!(aOptions & k.flag)) continue;
        buttons[count] = new TButton(TRect(0, 0, 10, 2), cp866(k.utf8Title), k.command, bfNormal);
        width += buttons[count]->size.x + 2;
        ++count;
    }
    int x = (dialog->size.x - width) / 2;
    for (int i = 0; i < count; ++i) {
        dialog->insert(buttons[i]);
        buttons[i]->moveTo(x, dialog->size.y - 3);
        x += buttons[i]->size.x + 2;
    }
    dialog->selectNext(False);
    ushort result = TProgram::deskTop->execView(dialog);
    TObject::destroy(dialog);
    return result;
}

ushort messageBoxRect(const TRect& r, ushort aOptions, const char* fmt, ...) {
    char msg[256];
    va_list ap;
    va_start(ap, fmt);
    // Longer text is cut to 255 characters plus the terminator.
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    return messageBoxRect(r, msg, aOptions);
}

namespace {

// The standard box: 40 by 9 cells in the middle of the desktop.
TRect standardRect() {
    TRect r(0, 0, 40, 9);
    if (TProgram::deskTop != nullptr) {
        TPoint d = TProgram::deskTop->size;
        // With `a` at 0,0, r.b is still the size: an 80 by 23 desktop moves the box by 20, 7.
        r.move((d.x - r.b.x) / 2, (d.y - r.b.y) / 2);
    }
    return r;
}

}  // namespace

ushort messageBox(const char* msg, ushort aOptions) {
    return messageBoxRect(standardRect(), msg, aOptions);
}

ushort messageBox(ushort aOptions, const char* fmt, ...) {
    char msg[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    return messageBoxRect(standardRect(), msg, aOptions);
}
