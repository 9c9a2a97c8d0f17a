// Dialogs and their core controls: buttons (default, normal, broadcast), static texts, labels,
// and message boxes.
#include <gtest/gtest.h>

#include "tv/tv.h"
#include "tv/tv_fixture.h"

namespace {

constexpr ushort cmCustom = 220, cmBroadcastIt = 221;

// A selectable view that takes no keys, to hold the focus.
class Holder : public TView {
  public:
    explicit Holder(const TRect& r) : TView(r) { options |= ofSelectable; }
};

class Dialog : public TvAppTest {
  protected:
    // A gray dialog at the desktop's top-left (screen row 1).
    TDialog* dialog(const char* title = "D") { return new TDialog(TRect(0, 0, 40, 12), title); }
    ushort run(TDialog* d) {
        ushort r = TProgram::deskTop->execView(d);
        TObject::destroy(d);
        return r;
    }
    void key(ushort code) { input().injectKey(code); }
};

TEST_F(Dialog, EscCancelsAndTheDialogEndsOnItsFourResults) {
    TDialog* d = dialog();
    d->insert(new Holder(TRect(1, 1, 5, 2)));
    key(kbEsc);
    EXPECT_EQ(run(d), cmCancel);
    for (ushort command : {cmOK, cmYes, cmNo, cmCancel}) {
        TEvent e{};
        e.what = evCommand;
        e.message.command = command;
        input().inject(e);
        EXPECT_EQ(run(dialog()), command);
    }
}

TEST_F(Dialog, OtherCommandsDoNotEndIt) {
    TDialog* d = dialog();
    d->insert(new TButton(TRect(2, 2, 12, 4), "~G~o", cmCustom, bfNormal));
    key(kbAltG);
    key(kbEsc);
    EXPECT_EQ(run(d), cmCancel);
}

TEST_F(Dialog, EnterPressesTheDefaultButtonAndFocusMovesTheDefault) {
    auto make = [this] {
        TDialog* d = dialog();
        d->insert(new Holder(TRect(1, 1, 5, 2)));
        d->insert(new TButton(TRect(2, 8, 12, 10), "~O~K", cmOK, bfDefault));
        d->insert(new TButton(TRect(14, 8, 24, 10), "~N~o", cmNo, bfNormal));
        d->selectNext(False);  // the holder
        return d;
    };
    key(kbEnter);
    EXPECT_EQ(run(make()), cmOK);
    // Tab to OK, Tab to No: the focused button is the default while it has the focus.
    key(kbTab);
    key(kbTab);
    key(kbEnter);
    EXPECT_EQ(run(make()), cmNo);
    key(kbTab);
    key(kbTab);
    key(kbTab);  // back on the holder: OK is the default again
    key(kbEnter);
    EXPECT_EQ(run(make()), cmOK);
}

TEST_F(Dialog, ButtonIsDrawnWithItsShadowInThePalettesColours) {
    TDialog* d = dialog();
    auto* holder = new Holder(TRect(1, 1, 5, 2));
    auto* ok = new TButton(TRect(2, 2, 12, 4), "~O~K", cmOK, bfDefault);
    auto* cancel = new TButton(TRect(14, 2, 24, 4), "Cancel", cmCancel, bfNormal);
    d->insert(holder);
    d->insert(ok);
    d->insert(cancel);
    TProgram::deskTop->insert(d);
    holder->select();
    // The dialog is on screen row 1, so the buttons' rows are 3 and 4.
    EXPECT_EQ(text(3, 2, 10), "    OK   ▄");
    EXPECT_EQ(text(4, 2, 10), "  ▀▀▀▀▀▀▀▀");
    EXPECT_EQ(attrAt(2, 3), 0x70);   // the first column belongs to the shadow
    EXPECT_EQ(attrAt(3, 3), 0x2B);   // default button text
    EXPECT_EQ(attrAt(6, 3), 0x2E);   // its hot letter
    EXPECT_EQ(attrAt(11, 3), 0x70);  // the shadow
    EXPECT_EQ(attrAt(15, 3), 0x20);  // a normal button
    EXPECT_EQ(text(3, 14, 10), "  Cancel ▄");
    cancel->select();
    EXPECT_EQ(attrAt(15, 3), 0x2F);  // focused
    EXPECT_EQ(attrAt(3, 3), 0x20);   // OK lent the default away
    TView::disableCommand(cmCustom);
    auto* off = new TButton(TRect(26, 2, 36, 4), "Off", cmCustom, bfNormal);
    d->insert(off);
    EXPECT_TRUE(off->getState(sfDisabled));
    EXPECT_EQ(attrAt(28, 3), 0x78);
    TView::enableCommand(cmCustom);
}

TEST_F(Dialog, ButtonAnswersItsHotKeySpaceAndTheMouse) {
    auto make = [this](TView** focusOut = nullptr) {
        TDialog* d = dialog();
        auto* holder = new Holder(TRect(1, 1, 5, 2));
        d->insert(holder);
        d->insert(new TButton(TRect(2, 8, 12, 10), cp866("~Д~а"), cmYes, bfNormal));
        d->insert(new TButton(TRect(14, 8, 24, 10), "~N~o", cmNo, bfNormal));
        d->selectNext(False);
        if (focusOut != nullptr) *focusOut = holder;
        return d;
    };
    key(kbAltN);
    EXPECT_EQ(run(make()), cmNo);
    key(kbAltL);  // Alt with the key of Д
    EXPECT_EQ(run(make()), cmYes);
    input().injectText("д");  // the letter alone, as nothing focused takes letters
    EXPECT_EQ(run(make()), cmYes);
    key(kbTab);
    input().injectText(" ");
    EXPECT_EQ(run(make()), cmYes);
    // A click on the face presses it; the dialog is on screen row 1.
    input().injectMouse(evMouseDown, TPoint{17, 9}, mbLeftButton);
    input().injectMouse(evMouseUp, TPoint{17, 9}, 0);
    EXPECT_EQ(run(make()), cmNo);
    // Released outside: not pressed.
    input().injectMouse(evMouseDown, TPoint{17, 9}, mbLeftButton);
    input().injectMouse(evMouseMove, TPoint{30, 5}, mbLeftButton);
    input().injectMouse(evMouseUp, TPoint{30, 5}, 0);
    key(kbEsc);
    EXPECT_EQ(run(make()), cmCancel);
}

TEST_F(Dialog, BroadcastButtonTellsTheDialogInsteadOfSendingACommand) {
    class Listener : public TView {
      public:
        Listener() : TView(TRect(0, 0, 0, 0)) { eventMask = evBroadcast; }
        void handleEvent(TEvent& e) override {
            if (e.what == evBroadcast && e.message.command == cmBroadcastIt)
                from = e.message.infoPtr;
        }
        void* from = nullptr;
    };
    TDialog* d = dialog();
    auto* listener = new Listener;
    auto* b = new TButton(TRect(2, 2, 12, 4), "~B~", cmBroadcastIt, bfBroadcast);
    d->insert(listener);
    d->insert(b);
    TProgram::deskTop->insert(d);
    input().injectKey(kbAltB);
    runUntilIdle();
    EXPECT_EQ(listener->from, b);
}

TEST_F(Dialog, StaticTextWrapsBreaksAndCentres) {
    TDialog* d = dialog();
    d->insert(new TStaticText(TRect(2, 2, 22, 7),
                              cp866("\x03Центр\nLeft text that wraps around\n\x03two centred "
                                    "lines here")));
    TProgram::deskTop->insert(d);
    EXPECT_EQ(text(3, 2, 20), "       Центр        ");
    EXPECT_EQ(text(4, 2, 20), "Left text that wraps");
    EXPECT_EQ(text(5, 2, 20), "around              ");
    EXPECT_EQ(text(6, 2, 20), " two centred lines  ");
    EXPECT_EQ(text(7, 2, 20), "        here        ");  // a wrapped line stays centred
    EXPECT_EQ(attrAt(2, 3), 0x70);
}

TEST_F(Dialog, ParamTextFormats) {
    TDialog* d = dialog();
    auto* p = new TParamText(TRect(2, 2, 30, 3));
    d->insert(p);
    TProgram::deskTop->insert(d);
    p->setText("%d of %s", 3, "five");
    EXPECT_EQ(text(3, 2, 10), "3 of five ");
}

TEST_F(Dialog, LabelFocusesItsControlAndLightsUpWithIt) {
    TDialog* d = dialog();
    auto* first = new Holder(TRect(12, 2, 20, 3));
    auto* field = new Holder(TRect(12, 4, 20, 5));
    d->insert(first);
    d->insert(new TLabel(TRect(2, 4, 11, 5), "~N~ame", field));
    d->insert(field);
    TProgram::deskTop->insert(d);
    d->selectNext(False);
    ASSERT_EQ(d->current, first);
    EXPECT_EQ(text(5, 2, 6), " Name ");
    EXPECT_EQ(attrAt(3, 5), 0x7E);  // hot letter
    EXPECT_EQ(attrAt(4, 5), 0x70);
    input().injectKey(kbAltN);
    runUntilIdle();
    EXPECT_EQ(d->current, field);
    EXPECT_EQ(attrAt(4, 5), 0x7F);  // lit
    first->select();
    EXPECT_EQ(attrAt(4, 5), 0x70);
    input().injectMouse(evMouseDown, TPoint{5, 5}, mbLeftButton);
    input().injectMouse(evMouseUp, TPoint{5, 5}, 0);
    runUntilIdle();
    EXPECT_EQ(d->current, field);
}

class MessageBox : public TvAppTest {
  protected:
    // Runs a message box; when it waits for input, takes a picture of the screen and gives it
    // the keys.
    template <class F>
    ushort runBox(F showBox, std::vector<ushort> keys) {
        allowInputToRunOut();
        input().setStarvedHandler([this, keys] {
            if (!seen) {
                seen = true;
                for (int y = 0; y < 25; ++y) screen.push_back(text(y));
                if (!needle.empty()) needleAt = find(needle);
            }
            for (ushort k : keys) input().injectKey(k);
        });
        return showBox();
    }
    bool seen = false;
    std::vector<std::string> screen;
    // A text to locate on the screen while the box shows.
    std::string needle;
    TPoint needleAt{-1, -1};
};

TEST_F(MessageBox, ErrorBoxWithOkIsCentredAndEndsWithOk) {
    needle = "Нет диска";
    ushort r =
        runBox([] { return messageBox(cp866("\x03Нет диска"), mfError | mfOKButton); }, {kbEnter});
    EXPECT_EQ(r, cmOK);
    ASSERT_TRUE(seen);
    // 40 by 9 in the middle of the desktop: columns 20..59, screen rows 8..16.
    EXPECT_NE(screen[8].find(" Ошибка "), std::string::npos);
    // The text (03h centres it) in the middle of its 35 columns from column 23.
    EXPECT_EQ(needleAt.y, 10);
    EXPECT_EQ(needleAt.x, 23 + (35 - 9) / 2);
    EXPECT_NE(screen[14].find(" OK "), std::string::npos);
    EXPECT_FALSE(shows("Нет диска"));  // gone again
}

TEST_F(MessageBox, ButtonsComeInOrderAndGiveTheirResults) {
    auto box = [] {
        return messageBox(cp866("Сохранить?"),
                          mfConfirmation | mfYesButton | mfNoButton | mfCancelButton);
    };
    EXPECT_EQ(runBox(box, {kbEnter}), cmYes);
    EXPECT_NE(screen[8].find("Подтверждение"), std::string::npos);
    const std::string& buttons = screen[14];
    size_t yes = buttons.find("Да"), no = buttons.find("Нет"), cancel = buttons.find("Отмена");
    ASSERT_NE(yes, std::string::npos);
    EXPECT_LT(yes, no);
    EXPECT_LT(no, cancel);
    seen = false;
    screen.clear();
    EXPECT_EQ(runBox(box, {kbTab, kbEnter}), cmNo);
    EXPECT_EQ(runBox(box, {kbEsc}), cmCancel);
    EXPECT_EQ(runBox(box, {kbAltY}), cmNo);  // Alt with the key of Н
}

TEST_F(MessageBox, FormattedTextAndTheKindsTitles) {
    EXPECT_EQ(
        runBox([] { return messageBox(mfInformation | mfOKButton, "Value %d", 42); }, {kbEnter}),
        cmOK);
    EXPECT_NE(screen[10].find("Value 42"), std::string::npos);
    EXPECT_NE(screen[8].find("Информация"), std::string::npos);
    seen = false;
    screen.clear();
    runBox([] { return messageBox("w", mfWarning | mfOKButton); }, {kbEnter});
    EXPECT_NE(screen[8].find("Предупреждение"), std::string::npos);
}

}  // namespace
