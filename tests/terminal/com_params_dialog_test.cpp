// "Параметры COMпорта" and the log file choice: their texts and layout, a new port and speed
// reaching the settings and the UART, refused and unreadable speeds, and the log's errors.
#include "terminal/com_params_dialog.h"

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "services/config.h"
#include "terminal/com_params.h"
#include "terminal/uart.h"
#include "terminal_window_fixture.h"
#include "tv/keys.h"

namespace {

// Drives the port dialog and the log file choice through the application's commands, with the
// terminal already open on COM1 at 7200 baud. A command returns only after its dialog has ended,
// so the answers to its waits are queued before it is called, in the order the boxes appear. The
// tests then read back the settings, the UART divisor, the interrupt state and the indicator.
// Tests of the record itself skip the dialog and call comParamsFromConfig() and applyComParams()
// directly.
class ComParamsDialogTest : public TerminalWindowTest {
  protected:
    void SetUp() override {
        TerminalWindowTest::SetUp();
        openTheTerminal();
    }
    // At the next wait: "Другая:" chosen (six down from 7200), the speed typed into the line
    // beside it (two Tabs on), then Enter.
    void answerOtherSpeed(const std::string& typed) {
        // The lambda runs after this method has returned, so the text is captured by value. The
        // six steps reach the last button only from index 2, so the stored speed must be 7200 when
        // the dialog opens.
        answerNextWait({kbEnter}, [this, typed] {
            for (int i = 0; i < 6; ++i) backend_->injectKey(kbDown);
            backend_->injectKey(kbTab);
            backend_->injectKey(kbTab);
            backend_->injectText(typed);
        });
    }
};

TEST_F(ComParamsDialogTest, ShowsItsControlsWhereTheyBelong) {
    std::vector<std::string> shown;  // the screen's rows while the dialog waits, CP866
    answerNextWait({kbEsc}, [&] {
        // In CP866 one cell is one byte, so a column can index the row. In UTF-8 the Cyrillic
        // letters and frame characters take two or three bytes.
        for (int y = 0; y < 25; ++y) shown.push_back(toCp866(text(y)));
    });
    command(cmComParams);
    // Stops here unless the rows were taken exactly once; the lambda below indexes them unchecked.
    ASSERT_EQ(shown.size(), 25u);
    // Screen cells (x, y, UTF-8 text): the dialog's top left corner is at column 10, row 2.
    auto at = [&](int x, int y, const char* utf8) {
        const std::string wanted = toCp866(utf8);
        EXPECT_EQ(shown[static_cast<size_t>(y)].substr(static_cast<size_t>(x), wanted.size()),
                  wanted)
            << utf8 << " at " << x << "," << y << ": " << cp866ToUtf8(shown[y]);
    };
    at(10, 2, "╔");
    at(45, 17, "╝");
    EXPECT_NE(cp866ToUtf8(shown[2]).find(" Параметры COMпорта "), std::string::npos);
    at(13, 4, "Скорость");
    at(30, 4, "Порт");
    const char* speeds[] = {"2400",  "4800",  "7200",   "9600",   "19200",
                            "38400", "57600", "115200", "Другая:"};
    for (int i = 0; i < 9; ++i) {
        at(14, 5 + i, i == 2 ? "(\x07) " : "( ) ");
        at(18, 5 + i, speeds[i]);
    }
    at(29, 5, "(\x07) Com1");
    at(29, 6, "( ) Com2");
    EXPECT_NE(cp866ToUtf8(shown[15]).substr(0, 40).find("OK"), std::string::npos);
    EXPECT_NE(cp866ToUtf8(shown[15]).find("Oтмена"), std::string::npos);
    EXPECT_EQ(configRecord.comBaud, 7200u);  // cancelled
}

TEST_F(ComParamsDialogTest, ANewPortAndSpeedReachTheSettingsTheIndicatorAndTheUart) {
    platform::Pic& pic = platform::machine().pic();
    // Read before the command, because moving to COM2 hooks another vector and may replace the
    // saved one.
    const auto com1Before = savedUartVector;
    answerNextWait({kbDown, kbTab, kbDown, kbEnter});  // 9600, Com2
    command(cmComParams);
    EXPECT_EQ(configRecord.comBaud, 9600u);
    EXPECT_EQ(configRecord.comPort, 0x2F8);
    EXPECT_EQ(indicator(), " COM2   9600      ");
    // 115200 / 9600 = 12.
    EXPECT_EQ(platform::machine().com2().divisor(), 12);
    // COM2 uses IRQ3, vector 0Bh, and COM1 uses IRQ4, vector 0Ch. The move must hook the first and
    // give the second back its earlier handler.
    EXPECT_EQ(pic.getVector(0x0B), uartRxHandler);
    EXPECT_EQ(pic.getVector(0x0C), com1Before);
    // A set mask bit blocks its IRQ: bit 3 (08h) is clear for COM2, bit 4 (10h) is set again for
    // COM1.
    EXPECT_EQ(pic.mask() & 0x18, 0x10);
}

// The terminal is open on COM1; COM2's line cannot be used. Moving to it keeps the terminal
// (the settings say COM2 now) and says at once that nothing will come through.
TEST_F(ComParamsDialogTest, MovingToAPortWhoseLineCannotBeUsedSaysSo) {
    UnusableLine unusable("не удалось открыть /dev/ttyUSB7: No such file or directory");
    platform::SerialLine* wired = platform::machine().com2().line();
    platform::machine().com2().setLine(&unusable);
    answerNextWait({kbDown, kbTab, kbDown, kbEnter});  // 9600, Com2
    answerNextWait({kbEnter});
    command(cmComParams);
    // The UART holds the address of a local object, so the wired line goes back before that object
    // is destroyed.
    platform::machine().com2().setLine(wired);
    EXPECT_EQ(configRecord.comPort, 0x2F8);
    EXPECT_TRUE(screenShowed("COM2: не удалось открыть /dev/ttyUSB7: No such file or directory"));
    EXPECT_NE(terminalView, nullptr);
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(ComParamsDialogTest, AnOtherSpeedTypedBesideItsButtonIsProgrammed) {
    answerOtherSpeed("0x1F40");
    command(cmComParams);
    EXPECT_EQ(unexpectedWaits_, 0);
    EXPECT_EQ(configRecord.comBaud, 8000u);
    // 115200 / 8000 = 14.4, and the divisor drops the fraction.
    EXPECT_EQ(platform::machine().com1().divisor(), 14);
    EXPECT_EQ(indicator(), " COM1   8000      ");

    // Opened again: "Другая:" is chosen and the line beside it holds the speed.
    std::string otherRow;
    answerNextWait({kbEsc}, [&] { otherRow = text(13, 13, 23); });
    command(cmComParams);
    // The mark byte passes through the same conversion as the screen text, otherwise the two would
    // not compare equal.
    EXPECT_NE(otherRow.find(cp866ToUtf8("(\x07) ") + "Другая:"), std::string::npos) << otherRow;
    EXPECT_NE(otherRow.find("8000"), std::string::npos) << otherRow;
}

struct OtherSpeedCase {
    const char* name;
    const char* typed;
    uint32_t stored;
};

class OtherSpeed : public ComParamsDialogTest,
                   public ::testing::WithParamInterface<OtherSpeedCase> {};

// Text that holds no number still returns true: the speed in the settings, 7200 here, simply
// stays.
TEST_P(OtherSpeed, IsStoredAsRead) {
    ComParamsRecord record = comParamsFromConfig();
    record.speedIndex = kOtherSpeedIndex;
    std::snprintf(record.speedText, sizeof record.speedText, "%s", GetParam().typed);
    EXPECT_TRUE(applyComParams(record));
    EXPECT_EQ(configRecord.comBaud, GetParam().stored);
}

// The prefix selects the base: 0x1F40 is 4096 + 3840 + 64 and 017500 is 4096 + 3584 + 320, both
// 8000.
INSTANTIATE_TEST_SUITE_P(Texts, OtherSpeed,
                         ::testing::Values(OtherSpeedCase{"Decimal", "8000", 8000},
                                           OtherSpeedCase{"Hexadecimal", "0x1F40", 8000},
                                           OtherSpeedCase{"Octal", "017500", 8000},
                                           OtherSpeedCase{"NoNumberKeepsTheSpeed", "fast", 7200},
                                           OtherSpeedCase{"Fastest", "115200", 115200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComParamsDialogTest, SpeedsTheUartCannotRunAreRefusedAndTheDialogStaysOpen) {
    // The limits follow from the 16-bit divisor: speed 1 would need 115200, which does not fit,
    // while 2 needs 57600. At 115201 the division gives 0.
    for (const char* typed : {"0", "115201", "-5", "1"}) {
        SCOPED_TRACE(typed);
        answerOtherSpeed(typed);
        answerNextWait({kbEnter});  // the error box
        answerNextWait({kbEsc});    // the dialog is still there: cancel it
        command(cmComParams);
        EXPECT_TRUE(screenShowed("Скорость должна быть от 2 до 115200"));
        EXPECT_EQ(configRecord.comBaud, 7200u);
        EXPECT_EQ(unexpectedWaits_, 0);
        // screenShowed() looks through the screens collected so far, so the message of one speed
        // would otherwise satisfy the check for the next.
        screens_.clear();
    }
}

TEST_F(ComParamsDialogTest, TheRecordStartsFromTheSettings) {
    configRecord.comBaud = 57600;
    configRecord.comPort = 0x2F8;
    ComParamsRecord record = comParamsFromConfig();
    EXPECT_EQ(record.speedIndex, 6);
    EXPECT_EQ(record.portIndex, 1);
    EXPECT_STREQ(record.speedText, "");
    // Above the largest signed 32-bit value, so the text comes out right only if the speed is
    // formatted as unsigned.
    configRecord.comBaud = 4000000000u;
    record = comParamsFromConfig();
    EXPECT_EQ(record.speedIndex, kOtherSpeedIndex);
    EXPECT_STREQ(record.speedText, "4000000000");
}

class LogFileDialogTest : public ComParamsDialogTest {};

TEST_F(LogFileDialogTest, TheChosenFileBecomesTheLog) {
    // The name is typed without moving the focus first, so the dialog must open with its input
    // line active.
    answerNextWait({kbEnter}, [this] { backend_->injectText("session.log"); });
    command(cmLogOpen);
    EXPECT_TRUE(screenShowed("Выбор файла лога"));
    EXPECT_TRUE(terminalLog.isOpen());
    EXPECT_EQ(indicator(), " COM1   7200    L ");
    EXPECT_TRUE(std::filesystem::exists("session.log"));
}

TEST_F(LogFileDialogTest, ASecondLogIsRefused) {
    ASSERT_TRUE(terminalLog.open("first.log"));
    answerNextWait({kbEnter});
    command(cmLogOpen);
    EXPECT_TRUE(screenShowed("Лог уже открыт"));
    EXPECT_FALSE(screenShowed("Выбор файла лога"));
}

TEST_F(LogFileDialogTest, ALogThatCannotBeCreatedIsReported) {
    // No file can be created in /proc, even by root, so the open fails whoever runs the test.
    answerNextWait({kbEnter}, [this] { backend_->injectText("/proc/morv-test.log"); });
    answerNextWait({kbEnter});
    command(cmLogOpen);
    EXPECT_TRUE(screenShowed("Не удалось создать файл лога"))
        << (screens_.empty() ? "" : screens_.back());
    EXPECT_FALSE(terminalLog.isOpen());
    EXPECT_EQ(indicator(), " COM1   7200      ");
}

}  // namespace
