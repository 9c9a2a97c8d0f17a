// The terminal window on the headless screen: opening it, keys out to the drive console and its
// answers back, colours, the 79th cell, scrolling, the commands of the terminal menu, the close
// paths, and the port indicator on the top row.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <fstream>
#include <sstream>

#include "platform/machine.h"
#include "services/config.h"
#include "terminal/uart.h"
#include "terminal_window_fixture.h"
#include "tv/desktop.h"

namespace {

// Runs the whole application with the terminal window on a headless screen and compares the screen
// text, colours, interrupt state and log files with what is expected. Typed keys leave through the
// UART to the drive console, whose answers come back into the ring buffer; receive() puts bytes
// there directly. Idle calls then move them one at a time into the view's screen. The terminal
// must be opened before a test uses the view or the ring. A log row is 79 characters plus CR LF,
// 81 bytes, and a whole screen is 21 rows.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The default width is that of a log row; rows read from the display are 78 wide. A text longer
// than the width would make the unsigned subtraction wrap.
std::string padded(const std::string& text, size_t width = 79) {
    return text + std::string(width - text.size(), ' ');
}

// Files written while it lives may grow to `bytes`; a write past that fails (no signal).
class FileSizeLimit {
  public:
    // By default SIGXFSZ ends the process; ignored, it lets the write return an error that the log
    // can handle.
    explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        rlimit small = before_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges. The limit holds for every file the process writes, so
        // the object should live only around the command under test.
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        // Restored after the limit, so no write can meet the small limit with the signal active
        // again.
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would put the limit and the handler back a second time, while the original is still
    // in use.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit before_{};
    void (*oldHandler_)(int);
};

TEST_F(TerminalWindowTest, OpensOneWindowFillingTheDesktopAndTheIndicatorShowsThePort) {
    EXPECT_EQ(indicator(), std::string(18, ' '));
    openTheTerminal();
    EXPECT_EQ(desktopTitles(), std::vector<std::string>{"Терминал"});
    EXPECT_EQ(terminalWindow->origin.x, 0);
    EXPECT_EQ(terminalWindow->size.x, 80);
    EXPECT_EQ(terminalWindow->size.y, 23);
    EXPECT_EQ(terminalWindow->number, 5);
    EXPECT_EQ(terminalView->size.x, 78);
    EXPECT_EQ(terminalView->size.y, 21);
    // The screen is one cell wider than the view: the 79th column exists and is logged, but is not
    // displayed.
    EXPECT_EQ(terminalView->screen().width(), 79);
    EXPECT_EQ(terminalView->screen().lastRow(), 20);
    EXPECT_NE(text(1).find("Терминал"), std::string::npos) << text(1);
    EXPECT_EQ(indicator(), " COM1   7200      ");
    EXPECT_EQ(attrAt(62, 0), static_cast<uint8_t>(comIndicator->getColor(49)));
    // Columns 62 and 79 are the two ends of the 18-cell indicator, so its colour must cover the
    // whole field.
    EXPECT_EQ(attrAt(79, 0), static_cast<uint8_t>(comIndicator->getColor(49)));

    TTerminalView* first = terminalView;
    command(cmTerminal);  // already open: nothing
    EXPECT_EQ(terminalView, first);
    EXPECT_EQ(desktopTitles().size(), 1u);
}

// The line behind the chosen port cannot be used: the box says which port and why, and no
// terminal opens (no window, no hooked interrupt, nothing on the indicator) to take the keys.
TEST_F(TerminalWindowTest, ALineThatCannotBeUsedIsReportedAndNoTerminalOpens) {
    struct Case {
        uint16_t port;
        const char* why;
        const char* shown;
    };
    const Case cases[] = {
        {0x3F8, "не удалось открыть /dev/ttyS3: No such file or directory",
         "COM1: не удалось открыть /dev/ttyS3: No such file or directory"},
        {0x2F8, "/dev/ttyS0 - терминал, на котором работает MORV",
         "COM2: /dev/ttyS0 - терминал, на котором работает MORV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        configRecord.comPort = c.port;
        platform::Uart16550& uart =
            c.port == 0x2F8 ? platform::machine().com2() : platform::machine().com1();
        // Kept to be put back within the same pass, since the replacement is a local object that
        // ends with it.
        platform::SerialLine* wired = uart.line();
        UnusableLine unusable(c.why);
        uart.setLine(&unusable);
        // Read just before the command, so the later comparison shows that the refused port's
        // interrupt was not left hooked.
        const auto vectorBefore = platform::machine().pic().getVector(uartVector(c.port));
        answerNextWait({kbEnter});
        command(cmTerminal);
        uart.setLine(wired);
        EXPECT_TRUE(screenShowed(c.shown)) << (screens_.empty() ? "" : screens_.back());
        EXPECT_FALSE(terminalOpen);
        EXPECT_EQ(terminalView, nullptr);
        EXPECT_TRUE(desktopTitles().empty());
        EXPECT_EQ(indicator(), std::string(18, ' '));
        EXPECT_EQ(platform::machine().pic().getVector(uartVector(c.port)), vectorBefore);
        EXPECT_EQ(unusable.transmitted, 0);
    }
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(TerminalWindowTest, TypedKeysGoToTheDriveConsoleAndItsAnswerIsShown) {
    openTheTerminal();
    typeText("ver");
    press(kbEnter);
    // Waits for the end of the answer rather than its start: "DIAG> " is six characters, so column
    // 6 of row 2 means the prompt is complete.
    ASSERT_TRUE(idleUntil([&] {
        return terminalView->screen().y() == 2 && terminalView->screen().x() == 6;
    })) << wholeScreen();
    EXPECT_EQ(terminalRow(0), padded("ver", 78));
    EXPECT_EQ(terminalRow(1), padded("Virtual drive console 1.2 (c) virtual PC", 78));
    EXPECT_EQ(terminalRow(2), padded("DIAG> ", 78));
    EXPECT_EQ(terminalView->screen().x(), 6);
    EXPECT_EQ(terminalView->cursor.x, 6);
    EXPECT_EQ(terminalView->cursor.y, 2);
}

TEST_F(TerminalWindowTest, EscAndTheCloseCommandSendEscAndTheWindowStaysOpen) {
    openTheTerminal();
    typeText("abc");
    // The text must be on the screen before Esc goes out, so that the rows checked below come in a
    // fixed order.
    ASSERT_TRUE(idleUntil([&] { return terminalShows("abc"); }));
    press(kbEsc);  // the console drops its line and prompts
    ASSERT_TRUE(idleUntil([&] { return terminalShows("DIAG>"); })) << wholeScreen();
    command(cmClose);  // Alt-F3 and the close box
    // The event was consumed, so nothing further along can act on it and close the window.
    EXPECT_EQ(lastEventWhat_, evNothing);
    // The first prompt was waited for above; another one at the start of row 2 shows that the
    // close command sent an Esc of its own.
    ASSERT_TRUE(idleUntil([&] { return terminalRow(2).find("DIAG>") == 0; })) << wholeScreen();
    EXPECT_NE(terminalWindow, nullptr);
    EXPECT_EQ(desktopTitles(), std::vector<std::string>{"Терминал"});
}

TEST_F(TerminalWindowTest, CellsAreDrawnInTheColoursOfTheirIndexesAndThe79thCellIsNotShown) {
    openTheTerminal();
    // X is highlighted, Y normal, the tab shows as ")" in the control colour, and the escaped Q
    // takes the error colour.
    receive("\x1B)X\x1B(Y\t\x1BQ");
    const uint8_t normal = static_cast<uint8_t>(terminalView->getColor(1));
    EXPECT_EQ(terminalRow(0).substr(0, 4), "XY)Q");
    // The view starts at screen column 1, row 2, so cell (0, 0) is read at (1, 2).
    EXPECT_EQ(attrAt(1, 2), static_cast<uint8_t>(terminalView->getColor(3)));
    EXPECT_EQ(attrAt(2, 2), normal);
    EXPECT_EQ(attrAt(3, 2), static_cast<uint8_t>(terminalView->getColor(2)));
    // The error colour comes from errorAttr and not from the palette like the others.
    EXPECT_EQ(attrAt(4, 2), static_cast<uint8_t>(terminalView->errorAttr));
    EXPECT_EQ(attrAt(5, 2), normal);

    // The position bytes 22h and 20h give row 34 - 33 = 1 and column 32 - 32 = 0. Without wrap the
    // 79 letters stay on that row.
    receive("\x1B=\x22 " + std::string(79, 'w'));  // row 1 filled to its last cell
    EXPECT_EQ(terminalRow(1), std::string(78, 'w'));
    EXPECT_EQ(text(3, 79, 1), "║");  // the frame, not the 79th cell
    EXPECT_EQ(terminalView->screen().cell(1, 78) & 0xFF, 'w');
}

TEST_F(TerminalWindowTest, ScrollingMovesTheRowsUpOnTheScreen) {
    openTheTerminal();
    std::string lines;
    for (int i = 0; i < 22; ++i) lines += "line " + std::to_string(i) + "\r\n";
    receive(lines);
    // Twenty-two line ends on 21 rows: two rows went off the top.
    EXPECT_EQ(terminalRow(0), padded("line 2", 78));
    EXPECT_EQ(terminalRow(19), padded("line 21", 78));
    EXPECT_EQ(terminalRow(20), std::string(78, ' '));
    EXPECT_EQ(terminalView->cursor.y, 20);
}

TEST_F(TerminalWindowTest, ClearCommandLogsTheScreenAndBlanksIt) {
    openTheTerminal();
    ASSERT_TRUE(terminalLog.open("clear.log"));
    receive("one\r\ntwo");
    command(cmTerminalClear);
    EXPECT_EQ(lastEventWhat_, evNothing);
    EXPECT_FALSE(terminalShows("one"));
    const std::string log = fileText("clear.log");
    // The log takes rows in screen order, with all 79 cells, including the one the window does not
    // show.
    EXPECT_EQ(log.substr(0, 2 * 81), padded("one") + "\r\n" + padded("two") + "\r\n");
    EXPECT_EQ(log.size(), 21u * 81u);
}

// The disk takes two rows and a half: the log keeps two whole rows, closes, and says so.
TEST_F(TerminalWindowTest, LogTheDiskCannotTakeKeepsWholeRowsClosesAndSaysSo) {
    openTheTerminal();
    ASSERT_TRUE(terminalLog.open("full.log"));
    // The log was opened directly, not by its command, so the indicator has to be refreshed by
    // hand. Otherwise the later check that the "L" has gone would pass without proving anything.
    updateComIndicator();
    receive("one\r\ntwo\r\nthree");
    {
        // 2 * 81 + 40 = 202 bytes: two rows fit and the third breaks off after 40. The braces end
        // the limit before the file is read back.
        FileSizeLimit limit(2 * 81 + 40);
        answerNextWait({kbEnter});
        command(cmTerminalClear);
    }
    // 162 bytes: the 40 that fitted of the third row must not remain.
    EXPECT_EQ(fileText("full.log"), padded("one") + "\r\n" + padded("two") + "\r\n");
    EXPECT_FALSE(terminalLog.isOpen());
    EXPECT_TRUE(screenShowed("Ошибка записи лога, лог закрыт"));
    EXPECT_EQ(indicator(), " COM1   7200      ");
    receive("four\r\n");  // nothing more is written, nothing more is said
    command(cmTerminalClear);
    EXPECT_EQ(fileText("full.log").size(), 2u * 81u);
}

// The rows still on the screen are in no log yet: closing the log writes them after the rows
// that scrolled off, and leaves the screen as it was.
TEST_F(TerminalWindowTest, ClosingTheLogWritesTheRowsOnTheScreen) {
    openTheTerminal();
    ASSERT_TRUE(terminalLog.open("close.log"));
    updateComIndicator();
    std::string lines;
    for (int i = 0; i < 22; ++i) lines += "line " + std::to_string(i) + "\r\n";
    receive(lines + "DIAG> status");
    command(cmLogClose);
    EXPECT_EQ(lastEventWhat_, evNothing);
    EXPECT_FALSE(terminalLog.isOpen());
    EXPECT_EQ(indicator(), " COM1   7200      ");
    EXPECT_EQ(terminalRow(0), padded("line 2", 78));
    EXPECT_EQ(terminalRow(20), padded("DIAG> status", 78));

    std::string expected;
    for (int i = 0; i < 22; ++i) expected += padded("line " + std::to_string(i)) + "\r\n";
    expected += padded("DIAG> status") + "\r\n";
    EXPECT_EQ(fileText("close.log"), expected);

    receive("\r\nmore\r\n");  // neither later rows nor the last screen reach the closed log
    closeTerminalIfOpen();
    EXPECT_EQ(fileText("close.log"), expected);
}

TEST_F(TerminalWindowTest, ClosingTheLogOnAFullDiskKeepsWholeRowsAndSaysSo) {
    openTheTerminal();
    ASSERT_TRUE(terminalLog.open("closefull.log"));
    receive("one\r\ntwo");
    {
        // 81 + 40 = 121 bytes: one row fits and the second breaks off.
        FileSizeLimit limit(81 + 40);
        answerNextWait({kbEnter});
        command(cmLogClose);
    }
    EXPECT_FALSE(terminalLog.isOpen());
    EXPECT_TRUE(screenShowed("Ошибка записи лога, лог закрыт"));
    EXPECT_EQ(fileText("closefull.log"), padded("one") + "\r\n");
    // A failed write must not cost the screen its text.
    EXPECT_TRUE(terminalShows("two"));
}

TEST_F(TerminalWindowTest, WrapAndLogCommandsShowOnTheIndicator) {
    openTheTerminal();
    command(cmTerminalWrap);
    EXPECT_TRUE(terminalWrapOn());
    EXPECT_EQ(indicator(), " COM1   7200  W   ");
    ASSERT_TRUE(terminalLog.open("wrap.log"));
    updateComIndicator();
    // Wrap and log have their own places, so each letter can come and go without moving the other.
    EXPECT_EQ(indicator(), " COM1   7200  W L ");
    command(cmLogClose);
    EXPECT_FALSE(terminalLog.isOpen());
    command(cmTerminalWrap);
    EXPECT_EQ(indicator(), " COM1   7200      ");
}

TEST_F(TerminalWindowTest, ClosingLogsTheLastScreenOnceAndRestoresTheInterrupt) {
    platform::Pic& pic = platform::machine().pic();
    // Taken before the terminal opens, as the value that closing has to put back. 0Ch is the
    // vector of IRQ4, COM1's line.
    const auto before = pic.getVector(0x0C);
    openTheTerminal();
    EXPECT_EQ(pic.getVector(0x0C), uartRxHandler);
    // Bit 4 clear means IRQ4 is let through; after the close bits 3 and 4 must both be set again.
    EXPECT_EQ(pic.mask() & 0x10, 0);
    ASSERT_TRUE(terminalLog.open("last.log"));
    receive("last words");

    closeTerminalIfOpen();
    EXPECT_FALSE(terminalOpen);
    EXPECT_EQ(terminalView, nullptr);
    EXPECT_EQ(terminalWindow, nullptr);
    EXPECT_TRUE(desktopTitles().empty());
    EXPECT_EQ(pic.getVector(0x0C), before);
    EXPECT_EQ(pic.mask() & 0x18, 0x18);
    EXPECT_FALSE(terminalLog.isOpen());
    EXPECT_EQ(indicator(), std::string(18, ' '));
    const std::string log = fileText("last.log");
    // 21 rows of 81 bytes are one screen; logging it twice would double the size.
    EXPECT_EQ(log.size(), 21u * 81u);
    EXPECT_EQ(log.substr(0, 81), padded("last words") + "\r\n");
}

TEST_F(TerminalWindowTest, QuitWhileTheTerminalHasTheFocusLogsTheScreenOnce) {
    openTheTerminal();
    ASSERT_TRUE(terminalLog.open("quit.log"));
    receive("bye");
    command(cmQuit);
    // Quitting has logged the screen and released its block while the view still exists. The close
    // that follows finds no block and must add nothing to the file.
    EXPECT_FALSE(terminalView->screen().hasBlock());
    closeTerminalIfOpen();
    EXPECT_EQ(fileText("quit.log").size(), 21u * 81u);
}

TEST_F(TerminalWindowTest, IdleHandsOverOneByteAndKeepsTheLoopAwakeWhileBytesWait) {
    openTheTerminal();
    // Takes in whatever the console sent on opening, so that the counts below concern only the
    // three test bytes.
    ASSERT_TRUE(idleUntil([] { return !terminalInputPending(); }));
    bool slept = false;
    // Runs when a wait finds neither input nor a wake-up; waking at once keeps the 30-second waits
    // below from really lasting that long.
    backend_->setStarvedHandler([&] {
        slept = true;
        backend_->wake();  // ends the wait at once
    });
    backend_->waitForInput(0);  // forget any earlier wake
    // The wait that used up the old wake-up may itself have run the handler, so the flag is
    // cleared after it.
    slept = false;

    for (char c : std::string("abc")) terminalRing()->put(static_cast<uint8_t>(c));
    app_->idle();
    // One idle call takes one byte: three were put in, two remain.
    EXPECT_EQ(terminalRing()->count(), 2);
    backend_->waitForInput(30000);
    EXPECT_FALSE(slept) << "the loop would wait for input with bytes in the ring buffer";

    app_->idle();
    app_->idle();
    EXPECT_EQ(terminalRing()->count(), 0);
    // Uses up the wake-up left by the earlier idle calls; otherwise the last wait would return at
    // once and hide that the loop can sleep.
    backend_->waitForInput(0);
    slept = false;
    app_->idle();  // nothing left: the loop may sleep
    backend_->waitForInput(30000);
    EXPECT_TRUE(slept);
    EXPECT_EQ(terminalRow(0).substr(0, 3), "abc");
}

struct IndicatorCase {
    uint16_t port;
    uint32_t baud;
    bool wrap, log;
    const char* text;
};

class IndicatorText : public TerminalWindowTest,
                      public ::testing::WithParamInterface<IndicatorCase> {};

TEST_P(IndicatorText, FormatsPortSpeedWrapAndLog) {
    const IndicatorCase& c = GetParam();
    configRecord.comPort = c.port;
    configRecord.comBaud = c.baud;
    // The wrap state is passed as an argument, but the log state is read from the global log, so a
    // file must really be open.
    if (c.log) {
        ASSERT_TRUE(terminalLog.open("indicator.log"));
    }
    EXPECT_EQ(comIndicatorText(c.wrap), c.text);
    terminalLog.close();
}

// The speed is right-aligned in six places and the text is normally 17 characters long. A
// ten-digit speed is not cut but widens it to 21.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndicatorText,
    ::testing::Values(IndicatorCase{0x3F8, 7200, false, false, " COM1   7200     "},
                      IndicatorCase{0x2F8, 115200, true, true, " COM2 115200  W L"},
                      IndicatorCase{0x3F8, 2400, false, true, " COM1   2400    L"},
                      IndicatorCase{0x2F8, 4000000000u, true, false, " COM2 4000000000  W  "}));

}  // namespace

namespace {

using TerminalWindowDeathTest = TerminalWindowTest;

TEST_F(TerminalWindowDeathTest, NoXmsForTheScreenIsReportedAndEndsTheProgramWithCode8) {
    // In this style the child process starts the test program again and repeats the test up to the
    // checked statement, so it sets up its own machine and fills the registry itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Every registry slot taken: the screen block gets no memory.
    while (true) {
        auto* block = new XmsBlock(1);
        // Blocks that got memory are deliberately kept, since deleting one would free its slot.
        // Only the first that got none is deleted, and it ends the loop.
        if (!block->allocated) {
            delete block;
            break;
        }
    }
    // The box the program shows before it ends, as the child process saw it.
    answerNextWait({kbEnter}, [this] { std::fprintf(stderr, "%s", words(wholeScreen()).c_str()); });
    // The command runs in the child, so the answer queued above prints the box to the child's
    // error stream, where the message is looked for. If the command returns, the child goes on
    // without exit code 8 and the test fails.
    EXPECT_EXIT(
        {
            command(cmTerminal);
            std::fprintf(stderr, "still running\n");
        },
        ::testing::ExitedWithCode(8), "Ошибка распределения XMS");
}

}  // namespace
