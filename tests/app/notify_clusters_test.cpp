/*
 * Sends keys and clicks to check boxes and radio buttons in a dialog and counts the cmValueChanged
 * commands that the dialog gets back. The fixture calls the dialog's handleEvent directly, without
 * an event loop, so a notification counts only if it arrives before that call returns. Each test
 * therefore checks three things together: whether the event was taken, how many notifications came
 * and what the cluster's value is.
 */
#include "services/notify_clusters.h"

#include <gtest/gtest.h>

#include "app/service_app_fixture.h"
#include "services/commands.h"
#include "tv/dialog.h"
#include "tv/keys.h"
#include "tv/sitem.h"

namespace {

// A dialog that counts the notifications its controls send it.
class CountingDialog : public TDialog {
  public:
    CountingDialog() : TDialog(TRect(0, 0, 40, 12), "test") {}
    // The base class goes first, so the controls see the event before this code does. Their
    // notification enters here as a nested call with an event of its own.
    void handleEvent(TEvent& event) override {
        TDialog::handleEvent(event);
        if (event.what == evCommand && event.message.command == cmValueChanged) {
            ++changes;
            // Copied before clearEvent, which overwrites infoPtr.
            lastInfo = event.message.infoPtr;
            clearEvent(event);
        }
    }
    int changes = 0;
    void* lastInfo = nullptr;
};

class NotifyClustersTest : public ServiceAppTest {
  protected:
    // The base fixture has to run first, as it sets up the desktop that takes the dialog.
    void SetUp() override {
        ServiceAppTest::SetUp();
        dialog_ = new CountingDialog;
        TProgram::deskTop->insert(dialog_);
    }
    // A key handed to the dialog as the event loop would; whether something took it.
    bool key(ushort keyCode, uchar charCode = 0) {
        TEvent event{};
        event.what = evKeyDown;
        event.keyDown.keyCode = keyCode;
        // charScan shares its storage with keyCode, so for a character the two halves written here
        // replace the key code passed in. Keys without a character, such as kbAltB, keep theirs.
        if (charCode) {
            event.keyDown.charScan.charCode = charCode;
            event.keyDown.charScan.scanCode = scanCodeOfChar(charCode);
        }
        dialog_->handleEvent(event);
        return event.what == evNothing;
    }
    // Takes a point in the view's own coordinates and converts it, since mouse events carry screen
    // coordinates.
    bool click(TView* view, TPoint local) {
        const TPoint where = view->makeGlobal(local);
        // The release is queued before the press is handled: a cluster follows the mouse until the
        // button goes up and would otherwise wait for more input.
        backend_->injectMouse(evMouseUp, where, 0);
        TEvent event{};
        event.what = evMouseDown;
        event.mouse.where = where;
        event.mouse.buttons = mbLeftButton;
        dialog_->handleEvent(event);
        return event.what == evNothing;
    }
    // Owned by the desktop once inserted, so the fixture does not delete it.
    CountingDialog* dialog_ = nullptr;
};

TEST_F(NotifyClustersTest, CheckBoxesReportEachToggle) {
    auto* boxes = new TNotifyCheckBoxes(TRect(2, 2, 20, 4),
                                        new TSItem("~A~lpha", new TSItem("~B~eta", nullptr)));
    dialog_->insert(boxes);
    boxes->select();

    // The value is a bit mask with the first item in bit 0. Space sets bit 0 (1), Alt-B adds bit 1
    // (3), and the click on the first row clears bit 0 again (2).
    EXPECT_TRUE(key(kbSpace, ' '));
    EXPECT_EQ(dialog_->changes, 1);
    EXPECT_EQ(boxes->value, 1);
    EXPECT_EQ(dialog_->lastInfo, boxes);  // the cluster that took the event

    EXPECT_FALSE(key(0x2C7A, 'z'));  // a key no item answers
    EXPECT_EQ(dialog_->changes, 1);

    EXPECT_TRUE(key(kbAltB));  // the hot key of the second item
    EXPECT_EQ(dialog_->changes, 2);
    EXPECT_EQ(boxes->value, 3);

    EXPECT_TRUE(click(boxes, TPoint{2, 0}));
    EXPECT_EQ(dialog_->changes, 3);
    EXPECT_EQ(boxes->value, 2);
}

// Here the value is the index of the selected item, not a mask: two steps down from 0 give 1 and
// then 2.
TEST_F(NotifyClustersTest, RadioButtonsReportMovesOfTheSelection) {
    auto* radios = new TNotifyRadioButtons(
        TRect(2, 2, 20, 5), new TSItem("One", new TSItem("Two", new TSItem("Three", nullptr))));
    dialog_->insert(radios);
    radios->select();

    EXPECT_TRUE(key(kbDown));
    EXPECT_EQ(dialog_->changes, 1);
    EXPECT_EQ(radios->value, 1);
    EXPECT_TRUE(key(kbDown));
    EXPECT_EQ(dialog_->changes, 2);
    EXPECT_EQ(radios->value, 2);
    // A key that the cluster does not use is neither taken nor reported.
    EXPECT_FALSE(key(kbF5));
    EXPECT_EQ(dialog_->changes, 2);
}

// The standard class changes its value in the same way but sends nothing, so the notification
// comes from the TNotify classes and not from the dialog.
TEST_F(NotifyClustersTest, PlainClustersStaySilent) {
    auto* boxes = new TCheckBoxes(TRect(2, 2, 20, 3), new TSItem("~A~lpha", nullptr));
    dialog_->insert(boxes);
    boxes->select();
    EXPECT_TRUE(key(kbSpace, ' '));
    EXPECT_EQ(boxes->value, 1);
    EXPECT_EQ(dialog_->changes, 0);
}

}  // namespace
