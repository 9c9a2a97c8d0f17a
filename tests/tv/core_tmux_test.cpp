// The framework in a real terminal: a small program run in tmux, driven by keys as a user would,
// read back from the pane, and left by every way out with the terminal restored.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>

#include "support/tmux_session.h"

namespace {

// Every wait in these tests is bounded by this one deadline, so a program that hangs fails the
// test and doesn't block it.
constexpr auto kDeadline = TmuxSession::kDeadline;

class Terminal : public ::testing::Test {
  protected:
    // A second call replaces the session: the new one is built first, and assigning it then
    // destroys the old one.
    void start(int columns = 80, int rows = 25) {
        session_ = std::make_unique<TmuxSession>(TV_DEMO_BINARY, columns, rows);
        ASSERT_TRUE(session_->started());
    }
    // "Выход" is text of the status line. Waiting for it keeps a test from sending keys before the
    // program has drawn its screen.
    void startAndWait() {
        start();
        ASSERT_TRUE(session_->waitForText("Выход", kDeadline)) << session_->capture();
    }
    // The desktop's pattern is gone: the program's screen was taken away.
    void expectRestored() {
        EXPECT_TRUE(session_->waitForTextGone("░", kDeadline)) << session_->capture();
    }
    std::unique_ptr<TmuxSession> session_;
};

TEST_F(Terminal, DrawsTheScreenAndAltXQuitsWithCodeZero) {
    startAndWait();
    auto rows = session_->lines();
    // In 25 rows the menu bar is row 0, the desktop starts at row 1 and the status line is row 24.
    ASSERT_GE(rows.size(), 25u);
    EXPECT_NE(rows[0].find("File"), std::string::npos);
    EXPECT_NE(rows[1].find("░░░░"), std::string::npos);
    EXPECT_NE(rows[24].find("Alt-X Выход"), std::string::npos);
    session_->sendKey("M-x");
    ASSERT_TRUE(session_->waitForExit(kDeadline));
    EXPECT_EQ(session_->exitCode(), 0);
    expectRestored();
}

TEST_F(Terminal, MenuDialogTypedRussianAndMessageBox) {
    startAndWait();
    session_->sendKey("M-f");
    ASSERT_TRUE(session_->waitForText("Dialog", kDeadline));
    EXPECT_TRUE(session_->shows("┌"));
    // Enter takes the first menu item, Dialog, without moving the bar.
    session_->sendKey("Enter");
    ASSERT_TRUE(session_->waitForText("Нажмите OK", kDeadline)) << session_->capture();
    EXPECT_TRUE(session_->shows("Привет"));
    session_->sendText("диск C");
    ASSERT_TRUE(session_->waitForText("диск C", kDeadline)) << session_->capture();
    // OK is the default button, so Enter presses it from the input line. The box then shows what
    // execView returned (10) and the text getData read.
    session_->sendKey("Enter");
    ASSERT_TRUE(session_->waitForText("Результат 10: диск C", kDeadline)) << session_->capture();
    session_->sendKey("Escape");
    // The message box has to be gone before Alt-X is sent, or the key would go to the modal box.
    ASSERT_TRUE(session_->waitForTextGone("Результат", kDeadline));
    session_->sendKey("M-x");
    ASSERT_TRUE(session_->waitForExit(kDeadline));
    EXPECT_EQ(session_->exitCode(), 0);
}

TEST_F(Terminal, FunctionKeysWithShiftReachTheStatusLine) {
    startAndWait();
    session_->sendKey("S-F5");  // bound by an invisible status item
    ASSERT_TRUE(session_->waitForText("Нажмите OK", kDeadline)) << session_->capture();
    session_->sendKey("Escape");  // the dialog's cancel
    ASSERT_TRUE(session_->waitForText("Результат 11", kDeadline)) << session_->capture();
    session_->sendKey("Enter");
    session_->sendKey("F2");
    ASSERT_TRUE(session_->waitForText("Нажмите OK", kDeadline));
    // The dialog opens with its input line focused, so the first Tab reaches OK and the second the
    // cancel button.
    session_->sendKey("Tab");
    session_->sendKey("Tab");  // to Отмена
    session_->sendKey("Enter");
    ASSERT_TRUE(session_->waitForText("Результат 11", kDeadline)) << session_->capture();
}

TEST_F(Terminal, ExitWithAnyCodeRestoresTheTerminal) {
    startAndWait();
    // The menu item calls std::exit(7) from inside the event handler. That never unwinds main, so
    // its local application object isn't destroyed, and the terminal must be restored by another
    // route.
    session_->sendKeys({"M-f", "e"});
    ASSERT_TRUE(session_->waitForExit(kDeadline));
    EXPECT_EQ(session_->exitCode(), 7);
    expectRestored();
}

TEST_F(Terminal, FatalSignalsRestoreTheTerminal) {
    for (int sig : {SIGTERM, SIGINT}) {
        startAndWait();
        // kill() with pid 0 would signal the test's own process group, so the pid is checked
        // first.
        ASSERT_GT(session_->commandPid(), 0);
        kill(session_->commandPid(), sig);
        ASSERT_TRUE(session_->waitForExit(kDeadline));
        // Death by a signal is expected as 128 plus its number: 143 for SIGTERM (15), 130 for
        // SIGINT (2).
        EXPECT_EQ(session_->exitCode(), 128 + sig);
        expectRestored();
    }
    startAndWait();
    session_->sendKeys({"M-f", "c"});  // a crash
    ASSERT_TRUE(session_->waitForExit(kDeadline));
    EXPECT_EQ(session_->exitCode(), 128 + SIGSEGV);
    expectRestored();
}

TEST_F(Terminal, SmallTerminalGetsAMessageUntilItGrows) {
    // Uses start() alone, because the status line that startAndWait() looks for isn't drawn at
    // this size.
    start(60, 20);
    ASSERT_TRUE(session_->waitForText("too small", kDeadline)) << session_->capture();
    EXPECT_FALSE(session_->shows("░"));
    // The same process goes on running, so it has to notice the new size and draw the whole screen
    // by itself.
    session_->resize(80, 25);
    ASSERT_TRUE(session_->waitForText("Выход", kDeadline)) << session_->capture();
    EXPECT_FALSE(session_->shows("too small"));
}

}  // namespace
