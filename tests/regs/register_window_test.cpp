// The register window on the virtual PC: the exact port accesses of "Послать" and
// "Прочитать", what the window shows, and how it takes the menu's commands.
#include "regs/register_window.h"

#include <gtest/gtest.h>

#include "app/service_app.h"
#include "ata/drive_handle.h"
#include "platform/pc.h"
#include "regs/hex_fields.h"
#include "regs/register_send_values.h"
#include "regs/register_window_commands.h"
#include "regs/register_window_state.h"
#include "regs_fixture.h"
#include "services/commands.h"
#include "services/config.h"
#include "services/exchange_buffer.h"
#include "tv/checkboxes.h"
#include "tv/commands.h"
#include "tv/desktop.h"
#include "tv/program.h"
#include "tv/radiobuttons.h"
#include "tv/window.h"
#include "view_finder.h"

namespace {

using Writes = std::vector<PortWrite>;

// Drives the register window on a simulated machine: a test prepares the global send values,
// settings or drive state, opens the window, then sends a command, key or click and compares the
// recorded port accesses, the global window state and the screen text. The port tests clear the
// record just before the action they measure, so accesses made while opening or preparing do not
// count. Entry i of the send values goes to port 0x1F1 + i, which makes index 5 device/head and
// index 6 the command; the data word is kept apart. registerWindow is null once the window has
// closed.
constexpr uint16_t kDevHead = 0x1F6, kCommandPort = 0x1F7;

class RegisterWindowTest : public RegsFixture {
  protected:
    // Fills the entries from the front; a shorter list leaves the later ones as they were, and
    // more than seven have no place. The tests call it before opening the window.
    void setSendValues(uint16_t data, std::initializer_list<uint16_t> registers) {
        registerSendValues.data = data;
        int i = 0;
        for (uint16_t r : registers) registerSendValues.values[i++] = r;
    }
    // The read column and the entry column of row i as the screen shows them (the window lies
    // on the desktop, one row below the menu bar).
    std::string readColumn(int row) { return screenText(11, 3 + row, 7); }
    // Four characters, right aligned: 0x1234 shows as "  34" while the field is a byte wide and as
    // "1234" when it is a word.
    std::string entryColumn(int row) { return screenText(21, 3 + row, 4); }
    // What the frame's close icon sends: cmClose naming the window.
    void closeByIcon() {
        TEvent event{};
        event.what = evCommand;
        event.message.command = cmClose;
        event.message.infoPtr = registerWindow;
        // putEvent only leaves the event pending; the window closes when pump handles it.
        app_->putEvent(event);
        pump();
    }
    // Check box groups are counted by type: 0 is the automatic read-back, 1 is LBA48 and 2 is
    // "<-->". The ASSERT ends this helper alone, not the test that called it.
    void clickLba48() {
        auto* box = nthView<TCheckBoxes>(registerWindow, 1);
        ASSERT_NE(box, nullptr);
        backend_->injectClick(box->makeGlobal(TPoint{1, 0}));
        pump();
    }
};

// CHECK POWER MODE: harmless, and the drive takes it at once.
constexpr uint16_t kCheckPower = 0xE5;

TEST_F(RegisterWindowTest, SendWithLba48ClearWritesTheDataWordAndSevenBytes) {
    // The two bytes of the first five entries differ, so a send that took the wrong half would
    // show: 0x0102 has to reach 0x1F1 as 0x02.
    setSendValues(0x1234, {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x00E0, kCheckPower});
    openWindow();
    ports_->clear();
    command(cmSendRegisters);
    // The command comes last because writing that register starts the drive, which then works with
    // what the other registers hold.
    EXPECT_EQ(ports_->writes, (Writes{{0x1F0, 0x1234, 16},
                                      {0x1F1, 0x02, 8},
                                      {0x1F2, 0x04, 8},
                                      {0x1F3, 0x06, 8},
                                      {0x1F4, 0x08, 8},
                                      {0x1F5, 0x0A, 8},
                                      {kDevHead, 0xE0, 8},
                                      {kCommandPort, kCheckPower, 8}}));
}

TEST_F(RegisterWindowTest, SendWithLba48SetWritesTheHighBytesFirst) {
    // Set straight in the configuration, so LBA48 is on without a click.
    configRecord.registerLba48 = 1;
    setSendValues(0x0000, {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x00E0, kCheckPower});
    openWindow();
    ports_->clear();
    press('g');  // the letter acts like the button
    // Registers 1 to 5 remember the byte written before the current one, so the high byte goes
    // first: 0x0102 reaches 0x1F1 as 0x01, then 0x02. Device/head and command are single bytes,
    // which gives 1 + 5 + 5 + 2 = 13 writes.
    EXPECT_EQ(ports_->writes, (Writes{{0x1F0, 0x0000, 16},
                                      {0x1F1, 0x01, 8},
                                      {0x1F2, 0x03, 8},
                                      {0x1F3, 0x05, 8},
                                      {0x1F4, 0x07, 8},
                                      {0x1F5, 0x09, 8},
                                      {0x1F1, 0x02, 8},
                                      {0x1F2, 0x04, 8},
                                      {0x1F3, 0x06, 8},
                                      {0x1F4, 0x08, 8},
                                      {0x1F5, 0x0A, 8},
                                      {kDevHead, 0xE0, 8},
                                      {kCommandPort, kCheckPower, 8}}));
}

TEST_F(RegisterWindowTest, DeviceHeadGoesOutAsTypedWithTheSlaveSelected) {
    currentDrive().ports().deviceBit = ata_device::kSlave;
    setSendValues(0, {0, 0, 0, 0, 0, 0xA0, kCheckPower});
    openWindow();
    ports_->clear();
    command(cmSendRegisters);
    ASSERT_EQ(ports_->writes.size(), 8u);
    // Bit 4 of device/head selects the slave. Merging in the current drive would give 0xB0, but
    // the typed 0xA0 has to go out unchanged. Index 6 follows the data word and five registers.
    EXPECT_EQ(ports_->writes[6], (PortWrite{kDevHead, 0xA0, 8}));
}

TEST_F(RegisterWindowTest, DataWordIsNotWrittenWhileTheDriveOffersData) {
    issue(0, 1, 0, 0, 0, 0xE0, 0xEC);  // IDENTIFY: DRQ with 512 bytes waiting
    ASSERT_TRUE(status() & 0x08);
    setSendValues(0xBEEF, {0, 0, 0, 0, 0, 0xE0, kCheckPower});
    openWindow();
    ports_->clear();
    command(cmSendRegisters);
    // One write fewer than the usual eight, and the first port shows that the data word is the one
    // left out.
    ASSERT_EQ(ports_->writes.size(), 7u);
    EXPECT_EQ(ports_->writes[0].port, 0x1F1);
}

TEST_F(RegisterWindowTest, ReadWhileDrqIsSetShowsZeroAndTakesNoWord) {
    openWindow();
    issue(0, 1, 0, 0, 0, 0xE0, 0xEC);
    ports_->clear();
    press('l');
    // Each read of the data port takes a word out of the pending transfer, so one read for display
    // would spoil the 512 bytes.
    EXPECT_EQ(ports_->dataReads, 0u);
    EXPECT_EQ(registerState.readData, 0);
    // Index 6 is read from the command port, which gives the status; 0x08 in it is DRQ.
    EXPECT_TRUE(registerState.readValues[6] & 0x08);
    EXPECT_NE(readColumn(0).find("0000"), std::string::npos) << screenDump();
    // The register reads leave HOB clear.
    EXPECT_EQ(ports_->writes, (Writes{{kControl, 0x08, 8}}));

    // Once the transfer is over the data word is taken.
    for (int i = 0; i < 256; ++i) inport(kBase);
    // 256 words of two bytes have emptied the 512-byte answer, so DRQ is off and reading the data
    // port no longer costs anything.
    ports_->clear();
    command(cmReadRegisters);
    EXPECT_EQ(ports_->dataReads, 1u);
}

TEST_F(RegisterWindowTest, Lba48ReadTakesThePreviousBytesThroughHob) {
    configRecord.registerLba48 = 1;
    openWindow();
    // Each register written twice keeps its first byte as the previous content.
    for (uint16_t reg = 1; reg <= 5; ++reg) {
        outportb(static_cast<uint16_t>(kBase + reg), static_cast<uint8_t>(0x10 + reg));
        outportb(static_cast<uint16_t>(kBase + reg), static_cast<uint8_t>(0x20 + reg));
    }
    ports_->clear();
    command(cmReadRegisters);
    // 0x88 sets HOB, bit 7, which makes the registers give their previous bytes; 0x08 clears it
    // again for the current ones.
    EXPECT_EQ(ports_->writes, (Writes{{kControl, 0x88, 8}, {kControl, 0x08, 8}}));
    // Starts at 2 because register 1 reads back as the error register, not as what was written to
    // it. For register 2 the bytes 0x12 and 0x22 join to 0x1222.
    for (int reg = 2; reg <= 5; ++reg) {
        EXPECT_EQ(registerState.readValues[reg - 1], ((0x10 + reg) << 8) | (0x20 + reg)) << reg;
        char expected[8];
        std::snprintf(expected, sizeof expected, "%02x%02x", 0x10 + reg, 0x20 + reg);
        EXPECT_NE(readColumn(reg).find(expected), std::string::npos) << screenDump();
    }
}

TEST_F(RegisterWindowTest, ToggleLba48SwitchesTheWidthsWithoutReadingTheDrive) {
    setSendValues(0, {0x1234, 0, 0, 0, 0, 0xE0, 0});
    registerState.readValues[0] = 0x0000;
    openWindow();
    EXPECT_EQ(entryColumn(1), "  34");
    const std::string narrowRead = readColumn(1);
    ports_->clear();
    clickLba48();
    EXPECT_EQ(configRecord.registerLba48, 1);
    EXPECT_EQ(entryColumn(1), "1234");
    EXPECT_EQ(entryColumn(6), "  e0");  // device/head stays a byte
    EXPECT_EQ(ports_->dataReads, 0u);
    // A fresh read with LBA48 on would have left two writes to the control port here.
    EXPECT_TRUE(ports_->writes.empty());
    EXPECT_NE(readColumn(1), narrowRead);  // "%02x" became "%04x"
    clickLba48();
    EXPECT_EQ(entryColumn(1), "  34");
    EXPECT_EQ(registerSendValues.values[0], 0x1234);  // the high byte is kept
}

TEST_F(RegisterWindowTest, BufferOneShowsTheSecondBuffersLength) {
    exchangeBuffer.bufferLength[0] = 512;
    exchangeBuffer.bufferLength[1] = 307200;
    openWindow();
    EXPECT_NE(screenText(16, 17, 9).find("   512"), std::string::npos) << screenDump();
    auto* choice = nthView<TRadioButtons>(registerWindow, 0);
    ASSERT_NE(choice, nullptr);
    // The arrow key goes to the selected control, so the radio buttons need the focus before
    // kbRight can move the choice.
    choice->select();
    press(kbRight);
    EXPECT_EQ(registerState.bufferSelect, 1);
    EXPECT_NE(screenText(16, 17, 9).find("307200"), std::string::npos) << screenDump();
}

TEST_F(RegisterWindowTest, MenuCommandsOutsideItsTableDoNothing) {
    openWindow();
    ports_->clear();
    // The checks run after every command, so a failure names the command that caused a port write
    // or a dialog.
    for (ushort c : {cmSmartAttributes, cmAbout, cmVerifySectors, cmSettings}) {
        command(c);
        EXPECT_TRUE(ports_->writes.empty()) << c;
        EXPECT_TRUE(modalScreens().empty()) << c;
    }
    EXPECT_NE(registerWindow, nullptr);
}

TEST_F(RegisterWindowTest, EscDoesNothingTheCloseIconAndAltF3Close) {
    openWindow();
    press(kbEsc);
    pump();
    ASSERT_NE(registerWindow, nullptr);
    // Column 3 of the top frame line is the middle of the close icon.
    backend_->injectClick(registerWindow->makeGlobal(TPoint{3, 0}));
    pump();
    EXPECT_EQ(registerWindow, nullptr);

    // The icon has closed the first window, so Alt-F3 needs one of its own.
    openWindow();
    press(kbEsc);
    pump();
    ASSERT_NE(registerWindow, nullptr);
    press(kbAltF3);
    pump();
    EXPECT_EQ(registerWindow, nullptr);
}

TEST_F(RegisterWindowTest, ReopeningKeepsSendValuesAndLba48ButClearsAuto) {
    openWindow();
    auto* autoBox = nthView<TCheckBoxes>(registerWindow, 0);
    // The group takes its state as a bit mask; bit 0 is its first box.
    ushort on = 1;
    autoBox->setData(&on);
    // Field 0 is the data word, so field 7 belongs to entry 6 of the send values. Typed keys go to
    // the selected field.
    nthView<THexWordField>(registerWindow, 7)->select();
    type("5a");  // the command field (always a byte)
    clickLba48();
    EXPECT_EQ(registerState.autoRead, 1);
    closeByIcon();
    ASSERT_EQ(registerWindow, nullptr);

    openWindow();
    EXPECT_EQ(registerSendValues.values[6] & 0xFF, 0x5A);
    EXPECT_EQ(entryColumn(7), "  5a");
    EXPECT_EQ(registerState.lba48, 1);
    EXPECT_EQ(registerState.autoRead, 0);
}

TEST_F(RegisterWindowTest, SecondRequestBringsTheOpenWindowToTheFront) {
    TRegisterWindow* first = &openWindow();
    // The new window becomes the current one, so the register window has to be brought forward for
    // the later check to hold.
    auto* other = new TWindow(TRect(10, 5, 40, 15), "other", 1);
    TProgram::deskTop->insert(other);
    ASSERT_EQ(TProgram::deskTop->current, other);
    command(cmRegisterWindow);
    EXPECT_EQ(registerWindow, first);
    EXPECT_EQ(TProgram::deskTop->current, first);
    // The pointer alone would not reveal a second register window, so the desktop's views are
    // counted; the cast gives null for other kinds.
    int windows = 0;
    TProgram::deskTop->forEachView(
        [&](TView* v) { windows += dynamic_cast<TRegisterWindow*>(v) != nullptr; });
    EXPECT_EQ(windows, 1);
}

TEST_F(RegisterWindowTest, AutoWaitsForTheDriveAndReadsBack) {
    setSendValues(0, {0, 1, 0, 0, 0, 0xE0, 0xEC});
    openWindow();
    ushort on = 1;
    nthView<TCheckBoxes>(registerWindow, 0)->setData(&on);
    command(cmSendRegisters);
    // IDENTIFY done: the read-back shows DRQ with DRDY, and no word was taken.
    EXPECT_EQ(registerState.readValues[6] & 0x88, 0x08);
    EXPECT_EQ(registerState.readData, 0);
}

TEST_F(RegisterWindowTest, QuitInTheWindowSavesTheSettingsAndGivesTheBuffersBack) {
    setSendValues(0x0042, {0, 1, 0, 0, 0, 0xA0, 0xEC});
    openWindow();
    command(cmQuit);
    const std::string saved = contentOf(file("morv.cfg"));
    ASSERT_EQ(saved.size(), sizeof(ConfigRecord));
    EXPECT_EQ(static_cast<uint8_t>(saved[483]), 0x42);  // registerData
    // 495 = 483 + 2 + 5 * 2: the two-byte data word, then the five two-byte entries before
    // device/head. The low byte is stored first.
    EXPECT_EQ(static_cast<uint8_t>(saved[495]), 0xA0);  // device/head of registerValues
    EXPECT_EQ(exchangeBuffer.blocks[0], nullptr);
    EXPECT_EQ(exchangeBuffer.blocks[1], nullptr);
    EXPECT_EQ(app_->endState, cmQuit);
}

TEST_F(RegisterWindowTest, WithoutTheBufferItSaysSoAndLeavesOutTheBufferControls) {
    destroyExchangeBuffer();
    // Two failures, one for each of the buffer's blocks. They are arranged after the old buffer is
    // given back and before the new one is requested.
    pc_->xms().failNextAllocations(2);
    createExchangeBuffer();
    ASSERT_FALSE(exchangeBufferAvailable());
    // Set up before opening, because the messages appear during openWindow and wait there for
    // Enter.
    reply([this] { backend_->injectKey(kbEnter); });
    openWindow();
    EXPECT_TRUE(modalShowed("Ошибка распределения XMS!"));
    EXPECT_TRUE(modalShowed("Буфер обмена недоступен."));
    EXPECT_EQ(nthView<TCheckBoxes>(registerWindow, 2), nullptr);  // no "<-->"
    EXPECT_FALSE(screenDump().find("Получить") != std::string::npos);
    // Counted after the two messages, so that just a dialog raised by the buffer keys below would
    // change the number.
    const size_t shown = modalScreens().size();
    for (ushort key : {ushort('c'), ushort('r'), ushort('s'), kbF4, kbF5, kbF6}) press(key);
    EXPECT_EQ(modalScreens().size(), shown);
}

}  // namespace
