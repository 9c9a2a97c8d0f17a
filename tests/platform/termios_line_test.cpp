// The host's serial line on a pseudo-terminal: bytes both ways through the UART model, speeds
// that no Bxxxx constant names, a device that is opened only when the UART is programmed, and
// the program's own terminal, which is never taken as a line.
#include "platform/host/termios_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/pic.h"
#include "platform/uart16550.h"
#include "platform_fixtures.h"

namespace {

using platform::TermiosLine;
using platform::Uart16550;
using platform_test::eventually;

// The test holds the master side of a pseudo-terminal and TermiosLine opens the slave side by its
// path, with the UART model on top. Bytes written to the UART ports come out at master_, and bytes
// written to master_ turn up in the UART's receiver.
class PtyLine : public ::testing::Test {
  protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        // The slave cannot be opened until grantpt and unlockpt have both succeeded.
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slavePath_ = ptsname(master_);
        line_ = std::make_unique<TermiosLine>(slavePath_);
        uart_.setLine(line_.get());
    }
    void TearDown() override {
        // The UART is given a null line first, so it never holds a pointer to the destroyed one.
        uart_.setLine(nullptr);
        line_.reset();
        if (master_ >= 0) close(master_);
    }
    // Bit 7 of 3FBh turns 3F8h and 3F9h into the divisor latch; writing 03h turns them back and
    // sets 8 data bits, no parity, 1 stop bit. The speed is 115200 / divisor, so 16 gives 7200.
    void programUart(uint16_t divisor) {
        uart_.out8(0x3FB, 0x80);
        uart_.out8(0x3F8, static_cast<uint8_t>(divisor));
        uart_.out8(0x3F9, static_cast<uint8_t>(divisor >> 8));
        uart_.out8(0x3FB, 0x03);
    }
    // Returns what it has after five seconds of silence or a failed read, so lost bytes fail the
    // comparison instead of hanging the test.
    std::string readMaster(size_t count) {
        std::string got;
        while (got.size() < count) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) break;
            char buffer[64];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, n);
        }
        return got;
    }

    int master_ = -1;
    std::string slavePath_;
    platform::Pic pic_;
    // The UART takes pic_ by name here, so pic_ has to be declared before it.
    Uart16550 uart_{0x3F8, 4, pic_};
    std::unique_ptr<TermiosLine> line_;
};

TEST_F(PtyLine, OpensOnlyWhenTheUartIsProgrammed) {
    EXPECT_FALSE(line_->isOpen());
    uart_.out8(0x3FC, 0x0B);
    EXPECT_FALSE(line_->isOpen());
    programUart(16);
    EXPECT_TRUE(line_->isOpen()) << line_->lastError();
    EXPECT_EQ(line_->lastError(), "");
}

TEST_F(PtyLine, NonStandardSpeedReachesTheDevice) {
    programUart(16);  // 7200
    EXPECT_EQ(line_->deviceSpeed(), 7200u);
    programUart(12);
    EXPECT_EQ(line_->deviceSpeed(), 9600u);
    programUart(5);  // 23040
    EXPECT_EQ(line_->deviceSpeed(), 23040u);
}

TEST_F(PtyLine, TransmittedBytesArriveUnchanged) {
    programUart(1);
    // The length is explicit because the text contains a zero byte.
    const std::string sent = std::string("AT\r\n\x00\xFF\x11\x13", 8);
    for (char c : sent) uart_.out8(0x3F8, static_cast<uint8_t>(c));
    EXPECT_EQ(readMaster(sent.size()), sent);  // raw: no CR/LF mapping, no XON/XOFF
}

TEST_F(PtyLine, ReceivedBytesEnterTheFifoWithoutOverrunningIt) {
    programUart(1);
    std::string sent;
    // A hundred bytes are far more than the 16-byte FIFO holds. Multiples of 7 do not repeat
    // within 256 steps, so a lost or swapped byte shows.
    for (int i = 0; i < 100; ++i) sent += static_cast<char>(i * 7);
    ASSERT_EQ(write(master_, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    std::string got;
    // Bit 0 of 3FDh says a received byte is waiting; reading 3F8h takes it out and makes room for
    // more.
    ASSERT_TRUE(eventually([&] {
        while (uart_.in8(0x3FD) & 0x01) got += static_cast<char>(uart_.in8(0x3F8));
        return got.size() >= sent.size();
    }));
    EXPECT_EQ(got, sent);
    EXPECT_EQ(uart_.overruns(), 0u);  // the line waits for room instead of losing bytes
}

TEST_F(PtyLine, DeviceThatCannotBeOpenedLeavesNothingOnTheLine) {
    TermiosLine missing("/nonexistent/ttyMORV");
    // Setting the speed is what triggers the attempt to open the device.
    missing.setSpeed(9600);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_NE(missing.lastError().find("/nonexistent/ttyMORV"), std::string::npos);
    missing.transmit('x');  // dropped
    EXPECT_EQ(missing.deviceSpeed(), 0u);
}

// The terminal the program runs on is refused before any mode or speed is set on it, however
// it is named; a terminal of someone else's opens. Each case runs in a child process of its
// own session, where the pseudo-terminal can become standard input or the controlling terminal.
TEST(OwnTerminal, IsNeverOpenedAsALine) {
    enum class Own { kNone, kStandardInput, kControlling };
    struct Case {
        const char* name;
        Own own;
        bool byDevTty;  // the line is named /dev/tty, not the pty's own name
        bool refused;
    };
    const Case cases[] = {
        {"standard input", Own::kStandardInput, false, true},
        {"controlling terminal", Own::kControlling, false, true},
        {"/dev/tty", Own::kControlling, true, true},
        {"another terminal", Own::kNone, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setsid();  // no controlling terminal until a terminal is opened below
            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(10);
            const std::string slavePath = ptsname(master);
            // Without O_NOCTTY the first terminal a session leader opens becomes its own.
            const int slave =
                open(slavePath.c_str(), O_RDWR | (c.own == Own::kControlling ? 0 : O_NOCTTY));
            if (slave < 0) _exit(11);
            if (c.own == Own::kStandardInput && dup2(slave, STDIN_FILENO) < 0) _exit(12);
            termios before{};
            tcgetattr(slave, &before);
            std::string why;
            bool open = false;
            {
                TermiosLine line(c.byDevTty ? "/dev/tty" : slavePath);
                why = line.unusableReason();
                open = line.isOpen();
            }
            termios after{};
            tcgetattr(slave, &after);
            if (c.refused) {
                if (open || why.find("терминал") == std::string::npos) _exit(1);
                // Untouched: still canonical, still at the speed it had.
                if (!(after.c_lflag & ICANON) || cfgetospeed(&after) != cfgetospeed(&before))
                    _exit(2);
            } else if (!why.empty()) {
                _exit(3);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

}  // namespace
