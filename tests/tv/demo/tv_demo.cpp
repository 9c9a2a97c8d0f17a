// A small program of the framework that the end-to-end tests run in tmux as a user would: a menu,
// a status line with a visible and an invisible key, a dialog with an input line and buttons,
// message boxes, and ways out by exit() and by a crash.
#include <cstdlib>
#include <cstring>

#include "tv/inputline.h"
#include "tv/tv.h"

namespace {

constexpr ushort cmDialog = 200, cmExitSeven = 201, cmCrash = 202;

class DemoApp : public TApplication {
  public:
    DemoApp()
        : TProgInit(&DemoApp::initStatusLine, &DemoApp::initMenuBar, &TProgram::initDeskTop) {}

    static TMenuBar* initMenuBar(TRect r) {
        r.b.y = r.a.y + 1;
        return new TMenuBar(r, *new TSubMenu("~F~ile", kbAltF) +
                                   *new TMenuItem("~D~ialog", cmDialog, kbF2, hcNoContext, "F2") +
                                   *new TMenuItem("~E~xit 7", cmExitSeven, kbNoKey) +
                                   *new TMenuItem("~C~rash", cmCrash, kbNoKey) + newLine() +
                                   *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt-X"));
    }

    static TStatusLine* initStatusLine(TRect r) {
        r.a.y = r.b.y - 1;
        return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
                                      *new TStatusItem(cp866("~Alt-X~ Выход"), kbAltX, cmQuit) +
                                      *new TStatusItem(cp866("~F2~ Диалог"), kbF2, cmDialog) +
                                      *new TStatusItem(nullptr, kbShiftF5, cmDialog) +
                                      *new TStatusItem(nullptr, kbF10, cmMenu));
    }

    void handleEvent(TEvent& e) override {
        TApplication::handleEvent(e);
        if (e.what != evCommand) return;
        switch (e.message.command) {
            case cmDialog:
                runDialog();
                break;
            case cmExitSeven:
                std::exit(7);
            case cmCrash: {
                volatile int* nowhere = nullptr;
                *nowhere = 1;
                break;
            }
            default:
                return;
        }
        clearEvent(e);
    }

  private:
    void runDialog() {
        auto* d = new TDialog(TRect(15, 5, 65, 15), cp866("Привет"));
        d->insert(new TStaticText(TRect(3, 2, 47, 3), cp866("\x03Нажмите OK")));
        auto* line = new TInputLine(TRect(3, 4, 30, 5), 21);
        d->insert(line);
        d->insert(new TButton(TRect(10, 6, 20, 8), "~O~K", cmOK, bfDefault));
        d->insert(new TButton(TRect(24, 6, 36, 8), cp866("Отмена"), cmCancel, bfNormal));
        d->selectNext(False);
        char text[21] = {};
        ushort r = deskTop->execView(d);
        d->getData(text);
        TObject::destroy(d);
        messageBox(mfInformation | mfOKButton, cp866("Результат %d: %s"), r, text);
    }
};

}  // namespace

int main() {
    DemoApp app;
    app.run();
    return 0;
}
