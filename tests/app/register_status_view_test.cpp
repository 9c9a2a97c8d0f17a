#include "ata/register_status_view.h"

#include <gtest/gtest.h>

#include <string>

#include "app/service_app_fixture.h"

namespace {

constexpr int kRow = 24;
constexpr uint8_t kPort = 0x3E, kSpaces = 0x7E, kSet = 0x7A, kErrSet = 0x74, kClear = 0x71,
                  kUnnamedClear = 0x78;

class RegisterStatusLineTest : public ServiceAppTest {
  protected:
    void show(uint8_t status, uint8_t error) {
        drive_.readyStatus = status;
        drive_.out8(0x171, error);  // the fake reads back what was written as the error register
        drive_.writes.clear();
        app_->statusView->drawView();
    }
    // Attributes of `width` cells from column x.
    static std::string attrs(int x, int width) {
        std::string out;
        for (int i = 0; i < width; ++i) out += static_cast<char>(attrAt(x + i, kRow));
        return out;
    }
    static std::string repeat(uint8_t attr, int n) {
        return std::string(n, static_cast<char>(attr));
    }
};

TEST_F(RegisterStatusLineTest, SitsOnTheBottomRowAcrossTheScreen) {
    const TRect bounds = app_->statusView->getBounds();
    EXPECT_EQ(bounds, TRect(0, 24, 80, 25));
    EXPECT_EQ(registerStatusView, app_->statusView);
}

TEST_F(RegisterStatusLineTest, ColumnsAndColoursWithErrorBits) {
    show(0x51, 0x84);  // RDY DSC ERR; BBK ABRT
    EXPECT_EQ(text(kRow),
              " 170h M   BSY RDY DWF DSC DRQ COR INX ERR   |   BBK UNC 0 IDNF 0 ABRT T0NF AMNF ");
    EXPECT_EQ(attrs(0, 7), repeat(kPort, 7));
    EXPECT_EQ(attrs(7, 3), repeat(kSpaces, 3));
    // Status bits from bit 7: BSY clear, RDY set, DWF clear, DSC set, DRQ COR INX clear, ERR.
    EXPECT_EQ(attrs(10, 32), repeat(kClear, 4) + repeat(kSet, 4) + repeat(kClear, 4) +
                                 repeat(kSet, 4) + repeat(kClear, 12) + repeat(kErrSet, 4));
    EXPECT_EQ(attrs(42, 5), repeat(kSpaces, 5));
    // Error bits: BBK set, UNC, "0", IDNF, "0" clear, ABRT set, T0NF, AMNF clear.
    EXPECT_EQ(attrs(47, 33), repeat(kErrSet, 5) + repeat(kClear, 4) + repeat(kUnnamedClear, 2) +
                                 repeat(kClear, 5) + repeat(kUnnamedClear, 2) + repeat(kErrSet, 5) +
                                 repeat(kClear, 10));
}

TEST_F(RegisterStatusLineTest, ErrorHalfIsClearWithoutErr) {
    show(0xF0, 0xFF);  // BSY RDY DWF DSC, ERR clear: the error register does not count
    EXPECT_EQ(attrs(47, 33), repeat(kClear, 9) + repeat(kUnnamedClear, 2) + repeat(kClear, 5) +
                                 repeat(kUnnamedClear, 2) + repeat(kClear, 15));
    EXPECT_EQ(attrs(10, 16), repeat(kSet, 16));
}

TEST_F(RegisterStatusLineTest, PortTextForSlaveAndFourDigitPorts) {
    currentDrive().ports().base = 0x1F0;
    currentDrive().ports().deviceBit = 0x10;
    currentDrive().ports().derivePorts();
    app_->statusView->drawView();
    EXPECT_EQ(text(kRow, 0, 10), " 1f0h S   ");
    currentDrive().ports().base = 0x8C00;
    currentDrive().ports().derivePorts();
    app_->statusView->drawView();
    EXPECT_EQ(text(kRow, 0, 10), " 8c00h    ");  // the spaces at column 7 cover the S
}

TEST_F(RegisterStatusLineTest, IndexPulseCausesNoRedraw) {
    show(0x50, 0);
    app_->statusView->update();  // takes the current status as drawn
    const size_t before = drive_.statusReads;
    for (int i = 0; i < 20; ++i) {
        drive_.readyStatus = (i & 1) ? 0x52 : 0x50;  // INX toggling
        app_->statusView->update();
    }
    EXPECT_EQ(drive_.statusReads - before, 20u);  // one read per update, none for drawing

    drive_.readyStatus = 0x58;  // DRQ rises: one redraw
    app_->statusView->update();
    EXPECT_EQ(drive_.statusReads - before, 22u);
    EXPECT_EQ(app_->statusView->lastStatus, 0x58);
    EXPECT_EQ(attrAt(26, kRow), kSet);
}

TEST_F(RegisterStatusLineTest, FreezeOfOneStopsTheRefreshOnly) {
    show(0x50, 0);
    app_->statusView->update();
    drive_.readyStatus = 0x58;
    statusFreeze = 1;
    const size_t before = drive_.statusReads;
    app_->statusView->update();
    EXPECT_EQ(drive_.statusReads, before);
    EXPECT_EQ(attrAt(26, kRow), kClear);

    statusFreeze = 2;  // a test inside a test: the line is live again
    app_->statusView->update();
    EXPECT_EQ(attrAt(26, kRow), kSet);
    statusFreeze = 0;
}

TEST_F(RegisterStatusLineTest, IdleKeepsTheLineLive) {
    show(0x50, 0);
    app_->idle();
    drive_.readyStatus = 0xD0;
    app_->idle();
    EXPECT_EQ(attrAt(10, kRow), kSet);  // BSY
}

}  // namespace

namespace {

// A drive wait shows each status it polls on the line without reading the register once more:
// one read per poll.
TEST_F(RegisterStatusLineTest, AWaitShowsTheStatusItPolls) {
    show(0x50, 0);
    app_->statusView->lastStatus = 0x80;  // BSY drawn: the polls below redraw nothing
    drive_.busyReads = 5;
    const size_t before = drive_.statusReads;
    EXPECT_EQ(
        currentDrive().wait(DriveCondition::kNotBusy, WaitDeadline::ticks(1000), EscStops::kNo),
        WaitResult::kReady);
    EXPECT_EQ(drive_.statusReads - before, 6u);  // five with BSY, then the ready one
    EXPECT_EQ(app_->statusView->lastStatus, 0x80);
}

}  // namespace
