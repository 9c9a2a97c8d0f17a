// The gate of terminal output: open while the terminal is the program's, shut for good once an
// emergency way out has given the terminal back, and held open output delays that way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tv/backends/terminal_restore.h"

namespace {

class TerminalOutputGate : public ::testing::Test {
  protected:
    void SetUp() override {
        // A pseudo-terminal stands for the program's terminal; its master side reads what the
        // restore writes.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal_, 0);
        tv::armTerminalRestore(terminal_, "RESET");
    }
    void TearDown() override {
        tv::disarmTerminalRestore();
        if (terminal_ >= 0) close(terminal_);
        if (master_ >= 0) close(master_);
    }
    // What reached the terminal so far (waiting a little for it, never blocking for good).
    std::string written() {
        std::string out;
        pollfd ready{master_, POLLIN, 0};
        while (poll(&ready, 1, out.empty() ? 5000 : 50) > 0) {
            char buffer[64];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    int master_ = -1;
    int terminal_ = -1;
};

TEST_F(TerminalOutputGate, OpenUntilTheTerminalIsGivenBackThenShut) {
    EXPECT_TRUE(tv::TerminalOutput().open());
    tv::restoreTerminalNow();
    EXPECT_EQ(written(), "RESET");
    EXPECT_FALSE(tv::TerminalOutput().open());
    tv::restoreTerminalNow();  // a second way out has nothing left to do
    EXPECT_FALSE(tv::TerminalOutput().open());
    tv::armTerminalRestore(terminal_, "RESET");  // a new screen
    EXPECT_TRUE(tv::TerminalOutput().open());
}

TEST_F(TerminalOutputGate, OutputUnderWayIsWaitedForBeforeTheReset) {
    std::atomic<bool> inside{false}, left{false};
    std::thread presenter([&] {
        const tv::TerminalOutput output;
        ASSERT_TRUE(output.open());
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = true;
    });
    while (!inside) std::this_thread::yield();
    tv::restoreTerminalNow();
    // The reset came after the frame: the presenter had left (or the wait for it ran out,
    // which takes far longer than the frame).
    EXPECT_TRUE(left);
    presenter.join();
    EXPECT_EQ(written(), "RESET");
}

}  // namespace
