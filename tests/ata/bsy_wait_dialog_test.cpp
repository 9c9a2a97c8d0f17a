// The "Ожидание BSY" dialog and its three ways on, with a drive that stays busy.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/service_app_fixture.h"
#include "ata/ata_operations.h"
#include "ata/ata_wait.h"
#include "ata/bsy_wait_dialog.h"
#include "ata/spindle_stop_window.h"
#include "platform/pc.h"
#include "services/terminal_link.h"
#include "tv/keys.h"

namespace {

// The dialog comes after the time-out: on the manual clock that is the second of machine time
// the settings name, however busy the host is.
class BsyWaitTest : public ServiceAppTest {
  protected:
    BsyWaitTest() : ServiceAppTest(AtaTestMachine::OnManualClock{}) {}
    void SetUp() override {
        ServiceAppTest::SetUp();
        configRecord.bsyTimeout = 1;
        drive_.busyReads = FakeAtaChannel::kEndless;
    }
};

TEST_F(BsyWaitTest, DialogShowsTheTimeAndTheThreeWays) {
    // The dialog comes when the second has run out: 17 ticks of the BIOS count.
    const uint32_t start = biosTicks();
    uint32_t ticksAtDialog = 0;
    answerNextWait({kbEnter}, [&] { ticksAtDialog = ticksSince(start); });
    EXPECT_EQ(ataWaitNotBusy(), 0);  // "Прервать" is preset
    EXPECT_EQ(ticksAtDialog, 17u);
    ASSERT_EQ(screens_.size(), 1u);
    const std::string& screen = screens_[0];
    for (const char* text :
         {"Ожидание BSY", "Винт не освободился за 1 секунд", "Продолжить ожидание",
          "Прервать выполнение команды", "Аварийный выход из программы", "OK"}) {
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    }
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(BsyWaitTest, EscTakesTheChosenItemToo) {
    answerNextWait({kbEsc});
    EXPECT_EQ(ataWaitNotBusy(), 0);
    // "Продолжить ожидание" chosen, then closed with Esc: the program waits on, and the drive
    // becomes ready meanwhile.
    drive_.busyReads = FakeAtaChannel::kEndless;
    answerNextWait({kbUp, kbEsc}, [this] { drive_.busyReads = 3; });
    EXPECT_EQ(ataWaitNotBusy(), 1);
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(BsyWaitTest, WaitOnUntilTheDriveIsReady) {
    answerNextWait({kbUp, kbEnter}, [this] { drive_.busyReads = 1000; });
    EXPECT_EQ(ataWaitNotBusy(), 1);
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(BsyWaitTest, WaitOnUntilEscAbandons) {
    // The drive never becomes ready: Esc in the key poll ends the wait, as a failure.
    answerNextWait({kbUp, kbEnter, kbEsc});
    EXPECT_EQ(ataWaitNotBusy(), 0);
}

TEST_F(BsyWaitTest, ZeroSecondsAsksAtOnceEvenWhenReady) {
    configRecord.bsyTimeout = 0;
    drive_.busyReads = 0;
    answerNextWait({kbEnter});
    EXPECT_EQ(ataWaitNotBusy(), 0);
    EXPECT_TRUE(screenShowed("Винт не освободился за 0 секунд"));
}

TEST_F(BsyWaitTest, DrqThatNeverComesIsBoundedByTheSameDialog) {
    drive_.busyReads = 0;  // ready, but no data
    answerNextWait({kbEnter});
    EXPECT_EQ(ataWaitDrq(), 0);
    EXPECT_TRUE(screenShowed("Ожидание BSY"));
}

// The dialog names what the drive has not done: a ready drive without DRQ is not "busy".
TEST_F(BsyWaitTest, DialogSaysWhatTheDriveHasNotDone) {
    struct Case {
        size_t busyReads;
        int (*wait)();
        const char* says;
        const char* never;
    };
    const Case cases[] = {
        {0, ataWaitDrq, "Винт не выставил DRQ за 1 секунд", "не освободился"},
        {FakeAtaChannel::kEndless, ataWaitDrq, "Винт не освободился за 1 секунд", "выставил DRQ"},
        {FakeAtaChannel::kEndless, ataWaitNotBusy, "Винт не освободился за 1 секунд",
         "выставил DRQ"},
    };
    for (const Case& c : cases) {
        screens_.clear();
        drive_.busyReads = c.busyReads;
        answerNextWait({kbEnter});
        EXPECT_EQ(c.wait(), 0);
        EXPECT_TRUE(screenShowed(c.says)) << c.says;
        EXPECT_FALSE(screenShowed(c.never)) << c.says;
    }
}

// With the longest time-out the settings record can hold (FFFFh seconds, some 18 hours), Esc
// still brings the dialog up at once; the dialog says how long it has waited.
TEST_F(BsyWaitTest, EscDuringTheWaitAsksAtOnceWhateverTheTimeOut) {
    configRecord.bsyTimeout = 0xFFFF;
    for (int (*wait)() : {ataWaitNotBusy, ataWaitDrq}) {
        screens_.clear();
        backend_->injectKey(kbEsc);
        answerNextWait({kbEnter});  // "Прервать выполнение команды"
        EXPECT_EQ(wait(), 0);
        ASSERT_EQ(screens_.size(), 1u);
        EXPECT_TRUE(screenShowed("Винт не освободился за 0 секунд")) << screens_[0];
        EXPECT_EQ(unexpectedWaits_, 0);
    }
    // "Продолжить ожидание" after Esc waits on, and the drive finishes meanwhile.
    backend_->injectKey(kbEsc);
    answerNextWait({kbUp, kbEnter}, [this] { drive_.busyReads = 5; });
    EXPECT_EQ(ataWaitNotBusy(), 1);
}

// A key typed while the drive works is left for the program (only Esc belongs to the wait).
TEST_F(BsyWaitTest, KeysTypedAheadSurviveTheWait) {
    drive_.busyReads = 50;
    backend_->injectKey('r');
    EXPECT_EQ(ataWaitNotBusy(), 1);
    ASSERT_TRUE(kbhit());
    EXPECT_EQ(getch(), 'r');
    EXPECT_TRUE(screens_.empty());
}

// The longest text fits its line: nothing of "секунд" is cut off.
TEST_F(BsyWaitTest, LongestTextFitsTheDialog) {
    for (DriveWaitFor what : {DriveWaitFor::kBsyClear, DriveWaitFor::kDataRequest}) {
        screens_.clear();
        answerNextWait({kbEnter});
        askBsyWait(65535, what);
        EXPECT_TRUE(screenShowed("за 65535 секунд"));
    }
}

TEST_F(BsyWaitTest, AbandonedReadFailsAndLeavesZeros) {
    std::vector<uint8_t> buffer(512, 0xEE);
    answerNextWait({kbEnter});
    EXPECT_EQ(ataReadSectors(5, buffer.data(), 1), 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(512, 0));
}

TEST_F(BsyWaitTest, AbandonedSpindleStopIsAnError) {
    std::vector<std::string> titlesDuringWait;
    answerNextWait({kbEnter}, [&] { titlesDuringWait = desktopTitles(); });  // abandon
    answerNextWait({kbEnter});                                               // the result box
    ataSpindleStop();
    EXPECT_EQ(titlesDuringWait, (std::vector<std::string>{"Ожидание BSY", "Стоп шпинделя"}));
    ASSERT_EQ(screens_.size(), 2u);
    EXPECT_NE(screens_[1].find("Ошибка остановки шпинделя"), std::string::npos) << screens_[1];
    EXPECT_EQ(screens_[1].find("Шпиндель остановлен"), std::string::npos);
    EXPECT_TRUE(desktopTitles().empty());  // the window is gone
}

// The emergency exit ends the process: it runs in a child, which leaves its traces in files.
const char* gTraceFolder = nullptr;
void recordTerminalClosed() {
    std::ofstream(std::string(gTraceFolder) + "/terminal-closed");
}

using BsyWaitDeathTest = BsyWaitTest;

TEST_F(BsyWaitDeathTest, EmergencyExitEndsWithCodeEightWithoutSaving) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the test again from the start: it takes the folder its parent made, whose
    // name it inherits in the environment. A folder of its own per run keeps runs of this test
    // side by side apart.
    constexpr const char* kFolderVariable = "MORV_BSY_EXIT_FOLDER";
    std::string folderText;
    if (const char* inherited = std::getenv(kFolderVariable)) {
        folderText = inherited;
    } else {
        folderText = (std::filesystem::temp_directory_path() / "morv-bsy-exit-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folderText.data()), nullptr);
        ::setenv(kFolderVariable, folderText.c_str(), 1);
    }
    const std::filesystem::path folder = folderText;
    gTraceFolder = folderText.c_str();

    EXPECT_EXIT(
        {
            std::filesystem::current_path(folder);
            setOpenTerminal(recordTerminalClosed, nullptr);
            answerNextWait({kbDown, kbEnter});
            ataWaitNotBusy();
        },
        ::testing::ExitedWithCode(8), "");
    EXPECT_TRUE(std::filesystem::exists(folder / "terminal-closed"));
    EXPECT_FALSE(std::filesystem::exists(folder / "morv.cfg"));
    ::unsetenv(kFolderVariable);
    std::filesystem::remove_all(folder);
}

}  // namespace
