// A small program of the framework that the end-to-end tests run in tmux as a user would: a menu,
// a status line with a visible and an invisible key, a dialog with an input line and buttons,
// message boxes, and ways out by exit() and by a crash. Started as "tv_demo keys", it shows the
// code of every key and mouse press it gets above an input line, for the tests of what each
// terminal's keys become.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tv/inputline.h"
#include "tv/tv.h"

namespace {

constexpr ushort cmDialog = 200, cmExitSeven = 201, cmCrash = 202;

bool keysMode = false;

// The last key or mouse press the program got: "key 5F00 shift 0004 #3", "mouse 39 7 #4".
class InputEcho : public TView {
  public:
    explicit InputEcho(const TRect& r) : TView(r) {}
    void note(const TEvent& e) {
        ++count_;
        if (e.what == evKeyDown)
            std::snprintf(text_, sizeof text_, "key %04X shift %04X #%d", e.keyDown.keyCode,
                          e.keyDown.controlKeyState, count_);
        else
            std::snprintf(text_, sizeof text_, "mouse %d %d #%d", e.mouse.where.x, e.mouse.where.y,
                          count_);
        drawView();
    }
    void draw() override {
        TDrawBuffer b;
        b.moveChar(0, ' ', 0x1F, static_cast<ushort>(size.x));
        b.moveStr(0, text_, 0x1F);
        writeLine(0, 0, static_cast<short>(size.x), 1, b);
    }

  private:
    char text_[64] = "ready";
    int count_ = 0;
};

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
        if (keysMode)  // every other key reaches the echo
            return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
                                          *new TStatusItem(cp866("~Alt-X~ Выход"), kbAltX, cmQuit));
        return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
                                      *new TStatusItem(cp866("~Alt-X~ Выход"), kbAltX, cmQuit) +
                                      *new TStatusItem(cp866("~F2~ Диалог"), kbF2, cmDialog) +
                                      *new TStatusItem(nullptr, kbShiftF5, cmDialog) +
                                      *new TStatusItem(nullptr, kbF10, cmMenu));
    }

    void openEcho() {
        auto* w = new TWindow(TRect(10, 4, 70, 12), "Keys", 1);
        echo_ = new InputEcho(TRect(2, 2, 56, 3));
        w->insert(echo_);
        w->insert(new TInputLine(TRect(2, 4, 40, 5), 30));
        deskTop->insert(w);
        w->selectNext(False);
    }

    void getEvent(TEvent& e) override {
        TApplication::getEvent(e);
        if (echo_ != nullptr && (e.what == evKeyDown || e.what == evMouseDown)) echo_->note(e);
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
    InputEcho* echo_ = nullptr;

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

int main(int argc, char** argv) {
    keysMode = argc > 1 && std::strcmp(argv[1], "keys") == 0;
    DemoApp app;
    if (keysMode) app.openEcho();
    app.run();
    return 0;
}
