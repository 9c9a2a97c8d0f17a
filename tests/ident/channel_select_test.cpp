// Choosing the channel and device: the presets, the address entry, the controller search, and
// what the choice changes and saves.
#include <gtest/gtest.h>

#include "ata/channel_select_dialog.h"
#include "ata/drive_handle.h"
#include "fake_pc.h"
#include "services/config.h"
#include "support/temp_folder.h"
#include "text/cp866.h"
#include "ui_fixture.h"

namespace {

// The program's channel: the current drive handle's ports.
Channel& ports() {
    return currentDrive().ports();
}

TEST(ChannelIndexFor, PresetsAndTheExternalEntry) {
    struct Case {
        uint16_t base;
        int index;
    };
    // 8C00h, 1E8h and even 0 match no preset, so they fall to index 3, the external entry.
    const Case cases[] = {{0x1F0, 0}, {0x170, 1}, {0x100, 2}, {0x8C00, 3}, {0x1E8, 3}, {0, 3}};
    for (const Case& c : cases) EXPECT_EQ(channelIndexFor(c.base), c.index) << std::hex << c.base;
}

TEST(ChannelPreset, ThePcBoardTakesControlPort10Eh) {
    // Index 3 takes its ports from configRecord, so they must be set before the presets are read.
    configRecord.extBasePort = 0xEC00;
    configRecord.extAltPort = 0xE802;
    struct Case {
        int index;
        uint16_t base, control;
    };
    // Primary and secondary have control = base + 206h (1F0h gives 3F6h); the board breaks this
    // pattern, as 100h would give 306h but takes 10Eh.
    const Case cases[] = {
        {0, 0x1F0, 0x3F6}, {1, 0x170, 0x376}, {2, 0x100, 0x10E}, {3, 0xEC00, 0xE802}};
    for (const Case& c : cases) {
        EXPECT_EQ(channelPreset(c.index).basePort, c.base);
        EXPECT_EQ(channelPreset(c.index).controlPort, c.control);
    }
}

TEST(ExternalEntryText, ShowsThePortsOrThatThereAreNone) {
    EXPECT_EQ(cp866ToUtf8(externalEntryText(0x8C00, 0x9002)), "Внешний:    8c00   9002");
    EXPECT_EQ(cp866ToUtf8(externalEntryText(0x1E8, 0x3EE)), "Внешний:     1e8    3ee");
    // A base of 0 means no controller, whatever the control port holds. The text is CP866, one
    // byte a character, so index 12 is the first letter after the padded label.
    const std::string none = externalEntryText(0, 0x3EE);
    EXPECT_EQ(cp866ToUtf8(none), "Внешний:    Hе определен");
    EXPECT_EQ(none[12], 'H');  // a Latin H
}

TEST(ReadHexPort, ReadsHexadecimalAndLeavesThePortOnBadText) {
    struct Case {
        const char* text;
        bool read;
        uint16_t port;
    };
    const Case cases[] = {
        {"8c00", true, 0x8C00},  {"1F0", true, 0x1F0},  {" 3f6", true, 0x3F6},
        {"e802h", true, 0xE802},  // reading stops at the first other character
        {"", false, 0x1234},     {"zz", false, 0x1234}, {"10000", false, 0x1234},
    };
    for (const Case& c : cases) {
        // A fresh marker value for each case shows whether a failed read left the port alone;
        // "10000" fails since it does not fit in 16 bits.
        uint16_t port = 0x1234;
        EXPECT_EQ(readHexPort(c.text, port), c.read) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

// Starts each test as primary master with default settings, with register blocks on the fake bus
// at 170h and 100h, so that a write to the device/head register can be read back from reg[6]. The
// dialog tests queue input and set a whenInputRunsOut handler before the blocking call, as nothing
// after that call runs until the dialog has ended.
struct ChannelChoiceTest : UiFixture {
    TempFolder folder{TempFolder::kCurrent};
    FakePc pc;
    RegisterBlock secondary{0x170}, board{0x100};

    void SetUp() override {
        UiFixture::SetUp();
        configRecord = defaultConfigRecord();
        ports() = Channel::at(0x1F0, 0x3F6, 0);
        pc.bus().attach(0x170, 8, &secondary);
        pc.bus().attach(0x100, 8, &board);
    }
    // The bus was given pointers to the two blocks, so they are detached before the fixture's
    // members are destroyed.
    void TearDown() override {
        pc.bus().detach(0x170, 8);
        pc.bus().detach(0x100, 8);
        UiFixture::TearDown();
    }
    ConfigRecord savedRecord() {
        ConfigRecord saved = {};
        EXPECT_TRUE(readConfigFile(kConfigFileName, saved));
        return saved;
    }
};

TEST_F(ChannelChoiceTest, ApplyingSetsThePortsTheDeviceBitAndSaves) {
    secondary.reg[6] = 0xE5;  // whatever the device/head register held before
    ASSERT_TRUE(applyChannelChoice(1, 1));
    EXPECT_EQ(ports().base, 0x170);
    EXPECT_EQ(ports().control, 0x376);
    EXPECT_EQ(ports().deviceBit, 0x10);
    EXPECT_EQ(ports().firstRegPort, 0x171);
    EXPECT_EQ(ports().statusPort, 0x177);
    EXPECT_EQ(secondary.reg[6], 0xF5);  // bit 4 set, the rest kept
    const ConfigRecord saved = savedRecord();
    EXPECT_EQ(uint16_t{saved.basePort}, 0x170);
    EXPECT_EQ(uint16_t{saved.controlPort}, 0x376);
    // Back to the master on the PC-3000 board.
    board.reg[6] = 0xF0;
    ASSERT_TRUE(applyChannelChoice(2, 0));
    EXPECT_EQ(ports().base, 0x100);
    EXPECT_EQ(ports().control, 0x10E);
    EXPECT_EQ(ports().deviceBit, 0);
    // F0h with bit 4 cleared is E0h: the master is picked and the other bits stay.
    EXPECT_EQ(board.reg[6], 0xE0);
}

TEST_F(ChannelChoiceTest, AnExternalEntryWithoutAddressChangesNothing) {
    configRecord.extBasePort = 0;
    bool boxShown = false;
    // Runs while the message box waits inside applyChannelChoice; its Enter closes the box so that
    // the call can return.
    whenInputRunsOut([&] {
        boxShown = screenShows("Адреса внешнего контроллера");
        backend->injectKey(kbEnter);
    });
    EXPECT_FALSE(applyChannelChoice(3, 0));
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(ports().base, 0x1F0);
    ConfigRecord saved = {};
    EXPECT_FALSE(readConfigFile(kConfigFileName, saved));  // nothing was written
}

TEST_F(ChannelChoiceTest, TheDialogPreselectsTheCurrentChannelAndAcceptsAnother) {
    ports().base = 0x100;
    // Changing base alone would leave the ports computed from it stale.
    ports().derivePorts();
    std::string shown;
    int starved = 0;
    // The first call finds the dialog drawn and waiting. Later calls send Esc, so a dialog that
    // stays open ends in a failed check, not a hang.
    whenInputRunsOut([&] {
        if (starved++ == 0) {
            shown = screenDump();
            typeKeys({kbUp, kbEnter});  // from PC-3000 up to Secondary, then OK
        } else {
            backend->injectKey(kbEsc);
        }
    });
    selectInterface();
    EXPECT_NE(shown.find("Выбор порта"), std::string::npos) << shown;
    EXPECT_NE(shown.find("(\x07) PC-3000     100    10A"), std::string::npos) << shown;
    EXPECT_EQ(ports().base, 0x170);
    EXPECT_EQ(uint16_t{savedRecord().basePort}, 0x170);
}

TEST_F(ChannelChoiceTest, SlaveByItsHotKey) {
    // Queued before the dialog opens: Alt+L picks the slave and Enter confirms. The channel stays
    // primary, so the device bit is what changes.
    typeKeys({kbAltL, kbEnter});
    whenInputRunsOut([&] { backend->injectKey(kbEsc); });
    selectInterface();
    EXPECT_EQ(ports().base, 0x1F0);
    EXPECT_EQ(ports().deviceBit, 0x10);
}

TEST_F(ChannelChoiceTest, CancelKeepsTheChannelButNotTheTypedAddresses) {
    // "Ввод адреса контроллера" is at (26,10) of the dialog, which sits at (10,4) of the
    // desktop below the menu bar.
    backend->injectClick(TPoint{10 + 30, 1 + 4 + 10});
    typeText("8c00");
    // Tab goes from the base field to the control field; Enter then accepts the entry and brings
    // back the selection, with the external entry marked.
    typeKeys({kbTab});
    typeText("9002");
    typeKeys({kbEnter});
    std::string reopened;
    int starved = 0;
    whenInputRunsOut([&] {
        if (starved++ == 0) {
            reopened = screenDump();
            typeKeys({kbEsc});
        } else {
            backend->injectKey(kbEsc);
        }
    });
    selectInterface();
    EXPECT_NE(reopened.find("(\x07) Внешний:    8c00   9002"), std::string::npos) << reopened;
    // Cancelling drops the channel choice, while the addresses went into configRecord when their
    // entry was accepted.
    EXPECT_EQ(ports().base, 0x1F0);
    EXPECT_EQ(uint16_t{configRecord.extBasePort}, 0x8C00);
    EXPECT_EQ(uint16_t{configRecord.extAltPort}, 0x9002);
}

TEST_F(ChannelChoiceTest, AnEnteredAddressIsChosenAndSavedOnOk) {
    // Known ports beforehand make it visible that the unreadable "zz" keeps 1234h while 9002h
    // replaces 5678h.
    configRecord.extBasePort = 0x1234;
    configRecord.extAltPort = 0x5678;
    backend->injectClick(TPoint{10 + 30, 1 + 4 + 10});
    typeText("zz");  // not hexadecimal: the base stays
    typeKeys({kbTab});
    typeText("9002");
    // The first Enter accepts the addresses, the second confirms the reopened selection.
    typeKeys({kbEnter, kbEnter});
    whenInputRunsOut([&] { backend->injectKey(kbEsc); });
    selectInterface();
    EXPECT_EQ(ports().base, 0x1234);
    EXPECT_EQ(ports().control, 0x9002);
    const ConfigRecord saved = savedRecord();
    EXPECT_EQ(uint16_t{saved.basePort}, 0x1234);
    EXPECT_EQ(uint16_t{saved.controlPort}, 0x9002);
    EXPECT_EQ(uint16_t{saved.extAltPort}, 0x9002);
}

TEST_F(ChannelChoiceTest, TheSearchListsControllersAndItsChoiceBecomesTheExternalChannel) {
    pc.pci.addFunction(0, 4, 0, 0x1095, 0x3112, 0x01, 0x04, 0x0005, 0x02);
    // Bit 0 of a PCI base address register marks I/O space and is not part of the address. BAR 0
    // gives the base EC00h; BAR 1 gives E800h, and the control port lies 2 above it, at E802h.
    // BARs 2 and 3 give the second channel, E400h and E002h, in the same way.
    pc.pci.setBar(0, 4, 0, 0, 0xEC01);
    pc.pci.setBar(0, 4, 0, 1, 0xE801);
    pc.pci.setBar(0, 4, 0, 2, 0xE401);
    pc.pci.setBar(0, 4, 0, 3, 0xE001);
    // "Поиск внешних контроллеров" is at (26,12) of the dialog.
    backend->injectClick(TPoint{10 + 30, 1 + 4 + 12});
    std::string list;
    int starved = 0;
    whenInputRunsOut([&] {
        switch (starved++) {
            case 0:  // the search window
                list = screenDump();
                typeKeys({kbDown, kbEnter});
                break;
            case 1:  // the selection again, with the found ports as the external entry
                typeKeys({kbEnter});
                break;
            default:
                backend->injectKey(kbEsc);
        }
    });
    selectInterface();
    EXPECT_NE(list.find("Поиск IDE-контроллеров"), std::string::npos) << list;
    EXPECT_NE(list.find("SiliconImage Inc     3112    02   RAID   ec00   e802"), std::string::npos)
        << list;
    EXPECT_NE(list.find("SiliconImage Inc     3112    02   RAID   e400   e002"), std::string::npos)
        << list;
    EXPECT_EQ(ports().base, 0xE400);
    EXPECT_EQ(ports().control, 0xE002);
    EXPECT_EQ(uint16_t{savedRecord().extBasePort}, 0xE400);
}

TEST_F(ChannelChoiceTest, ASearchThatFindsNothingEndsTheSelection) {
    backend->injectClick(TPoint{10 + 30, 1 + 4 + 12});
    bool told = false;
    whenInputRunsOut([&] {
        // Stays true once the message is seen, so Enter dismisses it; until then Esc backs out,
        // and a search that never reports still ends and fails the check.
        told = told || screenShows("Устройства не найдены");
        backend->injectKey(told ? kbEnter : kbEsc);
    });
    selectInterface();
    EXPECT_TRUE(told);
    EXPECT_EQ(ports().base, 0x1F0);
}

}  // namespace
