// The machine around the drives: the time-stamp counter, and the drive console at the far end
// of COM1 reached through the UART as the program's terminal reaches it.
#include <chrono>
#include <thread>

#include "sim/drive_console.h"
#include "sim_fixture.h"

namespace simtest {
namespace {

using MachineTest = SimFixture;

TEST_F(MachineTest, TimeStampCounterCountsMachineTimeFromItsPreset) {
    bootOnManualClock(quickDrive());
    const uint64_t wrap = 0xFFFFFFFFFull + 1;       // where (tsc >> 4) leaves 32 bits
    pc().presetTsc(wrap - sim::VirtualPc::kTscHz);  // one second before it
    uint64_t a = rdtsc();
    EXPECT_GE(a, wrap - sim::VirtualPc::kTscHz);
    EXPECT_LT(a, wrap);
    platform::machine().clock().sleepNs(2000000000);  // two machine seconds
    uint64_t b = rdtsc();
    EXPECT_GE(b - a, 2 * sim::VirtualPc::kTscHz);
    EXPECT_LT(b - a, (2'000'000'000 + kSeenWithinNs) * (sim::VirtualPc::kTscHz / 1'000'000'000));
    EXPECT_LT(static_cast<uint32_t>(b >> 4), static_cast<uint32_t>(a >> 4));  // the window wrapped
}

TEST_F(MachineTest, OpenAtaChannelAlwaysSucceeds) {
    bootDefault();
    EXPECT_EQ(pc().openAtaChannel(0x1F0, 0x3F6), "");
    EXPECT_EQ(pc().openAtaChannel(0x1234, 0x5678), "");
}

class ConsoleTest : public SimFixture {
  protected:
    void SetUp() override {
        bootDefault();
        // 2400 baud, 8N1: a byte every 4 ms. The console holds its bytes back while the 16-byte
        // receive FIFO is full, so a polling test that the host leaves waiting loses none.
        outportb(0x3FB, 0x80);
        outportb(0x3F8, 0x30);
        outportb(0x3F9, 0x00);
        outportb(0x3FB, 0x03);
        outportb(0x3FC, 0x0B);
    }
    void send(const std::string& text) {
        for (char c : text) {
            while (!(inportb(0x3FD) & 0x20)) {
            }
            outportb(0x3F8, static_cast<uint8_t>(c));
        }
    }
    // Collects what arrives, polling the receiver as the terminal does, until the console's
    // prompt ends it (or 30 s of host time pass).
    std::string receive() {
        std::string got;
        bool overrun = false;
        const std::string prompt = sim::DriveConsole::kPrompt;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            const uint8_t lineStatus = inportb(0x3FD);  // reading it clears the overrun bit
            overrun = overrun || (lineStatus & 0x02) != 0;
            if (lineStatus & 0x01) {
                got.push_back(static_cast<char>(inportb(0x3F8)));
                if (got.size() >= prompt.size() &&
                    got.compare(got.size() - prompt.size(), prompt.size(), prompt) == 0)
                    break;
            }
        }
        EXPECT_FALSE(overrun || (inportb(0x3FD) & 0x02) != 0) << "receiver overrun";
        return got;
    }
};

TEST_F(ConsoleTest, EchoesAndAnswersWithAPrompt) {
    send("ver\r");
    std::string got = receive();
    EXPECT_EQ(got.substr(0, 3), "ver");
    EXPECT_NE(got.find("\r\nVirtual drive console"), std::string::npos) << got;
    EXPECT_EQ(got.substr(got.size() - 8), "\r\nDIAG> ");
}

TEST_F(ConsoleTest, BackspaceErasesAndUnknownCommandsAreHighlighted) {
    send("vex\bx\r");
    std::string got = receive();
    EXPECT_NE(got.find("\b \b"), std::string::npos);
    EXPECT_NE(got.find("\x1B)Unknown command: \x1B(vex"), std::string::npos) << got;
}

TEST_F(ConsoleTest, AnswersFromTheDrive) {
    send("id\r");
    std::string got = receive();
    EXPECT_NE(got.find("VPC HD500S SATA DISK"), std::string::npos) << got;
    send("cls\r");
    EXPECT_NE(receive().find('\x1A'), std::string::npos);
    send("status\r");
    EXPECT_NE(receive().find("\x1B=!\""), std::string::npos);  // cursor to row 0, column 2
}

TEST_F(ConsoleTest, BytesArriveAtTheProgrammedSpeed) {
    // 300 baud: a byte every 33 ms of machine time.
    outportb(0x3FB, 0x80);
    outportb(0x3F8, 0x80);
    outportb(0x3F9, 0x01);
    outportb(0x3FB, 0x03);
    pc().setTimeScale(1);
    uint64_t start = pc().clock().nowNs();
    send("?");
    while (!(inportb(0x3FD) & 0x01)) std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_GE(pc().clock().nowNs() - start, 30000000u);
    inportb(0x3F8);
}

}  // namespace
}  // namespace simtest
