/*
 * Runs a small modal dialog through runDialog with prepared keys and checks the returned command
 * and the caller's record. The keys must be queued with answerNextWait before the call, because
 * runDialog returns only when the dialog has ended.
 */
#include "services/dialog_run.h"

#include <gtest/gtest.h>

#include "app/service_app_fixture.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/keys.h"
#include "tv/radiobuttons.h"
#include "tv/sitem.h"

namespace {

// Builds a new dialog for each run, since runDialog destroys the one it is given.
TDialog* choiceDialog() {
    auto* dialog = new TDialog(TRect(10, 5, 40, 12), "Choice");
    dialog->insert(new TRadioButtons(
        TRect(2, 2, 20, 5), new TSItem("One", new TSItem("Two", new TSItem("Three", nullptr)))));
    // As the default button it answers Enter while the radio buttons have the focus.
    dialog->insert(new TButton(TRect(20, 4, 28, 6), "OK", cmOK, bfDefault));
    dialog->selectNext(False);  // the radio buttons
    return dialog;
}

// The record is read back whatever ended the dialog; the caller decides what the result means.
TEST_F(ServiceAppTest, RecordComesBackEvenWhenCancelled) {
    ushort choice = 0;
    answerNextWait({kbDown, kbDown, kbEsc});
    EXPECT_EQ(runDialog(choiceDialog(), &choice), cmCancel);
    EXPECT_EQ(choice, 2);
    EXPECT_TRUE(desktopTitles().empty());  // destroyed after use

    // The choice of 2 from the first run goes in as the starting value, so one step up gives 1;
    // starting from 0 would not.
    answerNextWait({kbUp, kbEnter});
    EXPECT_EQ(runDialog(choiceDialog(), &choice), cmOK);
    EXPECT_EQ(choice, 1);
}

TEST_F(ServiceAppTest, DialogWithoutARecord) {
    answerNextWait({kbEsc});
    EXPECT_EQ(runDialog(choiceDialog(), nullptr), cmCancel);
    EXPECT_EQ(unexpectedWaits_, 0);
}

}  // namespace
