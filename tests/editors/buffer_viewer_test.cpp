#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editors/buffer_viewer.h"
#include "editors/dump_file.h"
#include "editors/dump_window.h"
#include "editors/editors_fixture.h"
#include "regs/exchange_buffer_fill.h"
#include "support/temp_folder.h"
#include "tv/filedialog.h"
#include "tv/fileinputline.h"
#include "tv/scrollbar.h"

namespace {

constexpr uint32_t kBlockBytes = 524288;

uint8_t counting(uint32_t offset) {
    return static_cast<uint8_t>(offset);
}

std::string fileText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class BufferViewerTest : public EditorsTest {
  protected:
    void open(uint32_t length) {
        window_ = new TDumpWindow(TRect(0, 0, 80, 23), cp866("Дамп буфера"), 2, block_, length);
        TProgram::deskTop->insert(window_);
        viewer_ = window_->viewer;
    }
    std::string row(int y, int width = 12) { return rowOf(viewer_, y, 0, width); }
    // Arrows and page keys reach the scroll bars through the window, as in the event loop.
    void pressTimes(ushort key, int times) {
        for (int i = 0; i < times; ++i) press(window_, key);
    }
    void typeTimes(const char* text, int times) {
        for (int i = 0; i < times; ++i) type(viewer_, text);
    }

    TDumpWindow* window_ = nullptr;
    TBufferViewer* viewer_ = nullptr;
};

TEST_F(BufferViewerTest, NumberedBlocksShowTheirHeaders) {
    const uint32_t length = fillBufferWithBlocks(*block_, 1024, 0xFF);
    open(length);
    EXPECT_EQ(viewer_->size.y, 20);
    EXPECT_EQ(row(0), toCp866(" * Блок 0000"));
    EXPECT_EQ(row(1, 30),
              "00000: 00 00 00 00\xB3"
              "ff ff ff ff");
    EXPECT_EQ(rowOf(viewer_, 2, 57, 8), "* MORV *");
    EXPECT_EQ(viewer_->vScrollBar->maxVal, 65 - 20);

    pressTimes(kbDown, 0x20);
    EXPECT_EQ(row(0), toCp866(" * Блок 0001"));
    EXPECT_EQ(row(1, 13), "00200: 01 00 ");
}

TEST_F(BufferViewerTest, F8ShowsAddressesInsideTheBlock) {
    fillBlock(1024, counting);
    open(1024);
    press(viewer_, kbF8);
    pressTimes(kbDown, 0x21);
    EXPECT_EQ(row(0, 6), "00010:");
    press(viewer_, kbF8);
    EXPECT_EQ(row(0, 6), "00210:");
}

TEST_F(BufferViewerTest, WiderLinesScrollSideways) {
    fillBlock(1024, counting);
    open(1024);
    typeTimes("+", 8);
    EXPECT_EQ(viewer_->settings.bytesPerLine, 24);
    EXPECT_EQ(viewer_->vScrollBar->maxVal, 1024 / 24 + 1 - 20);
    EXPECT_EQ(row(2, 12), "00018: 18 19");
    pressTimes(kbRight, 8);
    EXPECT_EQ(rowOf(viewer_, 2, 0, 12), "00018: 20 21");
    pressTimes(kbRight, 2);
    EXPECT_EQ(rowOf(viewer_, 2, 45, 9), " 2f      ");
    typeTimes("-", 30);
    EXPECT_EQ(viewer_->settings.bytesPerLine, 2);
}

TEST_F(BufferViewerTest, ShiftMovesEveryLineStart) {
    fillBlock(1024, counting);
    open(1024);
    typeTimes("*", 3);
    EXPECT_EQ(row(0, 9), "00003: 03");
    type(viewer_, "/");
    EXPECT_EQ(row(0, 9), "00002: 02");
}

TEST_F(BufferViewerTest, ShiftIsRefusedInATinyBuffer) {
    fillBlock(4, counting);
    open(3);
    typeTimes("*", 5);
    EXPECT_EQ(viewer_->settings.displayShift, 0);
}

TEST_F(BufferViewerTest, GotoInBlockModeAndOutOfRange) {
    fillBlock(1024, counting);
    open(1024);
    press(viewer_, kbF8);
    queueText("1");
    queueKey(kbEnter);
    press(viewer_, kbF5);
    EXPECT_EQ(viewer_->delta.y, 0x20);
    EXPECT_EQ(row(1, 6), "00000:");  // the block header, then offset 200h shown relative
    EXPECT_TRUE(starvedScreens_.empty());

    queueText("2");  // block 2 starts at 400h: beyond the buffer
    queueKey(kbEnter);
    press(viewer_, kbF5);
    ASSERT_EQ(starvedScreens_.size(), 1u);
    EXPECT_TRUE(shows(starvedScreens_[0], "Адрес выходит за границы буфера"));
    EXPECT_EQ(viewer_->delta.y, 0x20);
}

TEST_F(BufferViewerTest, GotoMakeStartBeginsTheDisplayAtTheAddress) {
    fillBlock(0x1000, counting);
    open(0x1000);
    queueText("123");
    queueKey(kbTab);
    queueKey(kbSpace);  // "Сделать начальным"
    queueKey(kbEnter);
    press(viewer_, kbF5);
    EXPECT_EQ(viewer_->settings.displayShift, 0x123);
    EXPECT_EQ(row(0, 9), "00123: 23");
}

TEST_F(BufferViewerTest, EditorOpensOnTheFirstLineShown) {
    fillBlock(kBlockBytes, counting);
    open(kBlockBytes);
    viewer_->scrollToLine(0x1000, 0);  // offset 10000h, far beyond 32 KB
    queueText("ab");
    queueKey(kbEsc);
    answerWhenWaiting({kbEnter});  // "Сохранить"
    press(viewer_, kbF4);
    EXPECT_EQ(block_->readByte(0x10000), 0xAB);
    EXPECT_EQ(block_->readByte(0xFFFF), 0xFF);
    EXPECT_EQ(block_->readByte(0x10001), 0x01);
    EXPECT_TRUE(viewer_->edited);

    queueKey(kbEsc);
    EXPECT_EQ(TProgram::deskTop->execView(window_), cmOK);
}

TEST_F(BufferViewerTest, LeavingWithoutEditingIsCancel) {
    fillBlock(64, counting);
    open(64);
    queueKey(kbEsc);
    EXPECT_EQ(TProgram::deskTop->execView(window_), cmCancel);
}

TEST_F(BufferViewerTest, SaveDialogWritesTheOfferedRegion) {
    TempFolder folder(TempFolder::kCurrent);
    fillBlock(0x40, counting);
    open(0x40);
    typeTimes("*", 2);
    queueKey(kbEnter);  // the defaults: formatted, "dump", from the shift to the end
    press(viewer_, kbF2);
    const ByteReader reader = [](uint32_t offset) { return counting(offset); };
    EXPECT_EQ(fileText("dump"), formattedDump(reader, {2, 0x3E}, 16, 0, 0x40));
}

TEST_F(BufferViewerTest, SaveDialogRefusesARegionBeyondTheBuffer) {
    TempFolder folder(TempFolder::kCurrent);
    fillBlock(0x40, counting);
    open(0x40);
    for (int i = 0; i < 6; ++i) queueKey(kbTab);  // to "Размер области:"
    queueText("41");
    queueKey(kbEnter);
    press(viewer_, kbF2);
    ASSERT_EQ(starvedScreens_.size(), 1u);
    EXPECT_TRUE(shows(starvedScreens_[0], "Адрес выходит за границу буфера"));
    EXPECT_FALSE(std::filesystem::exists("dump"));
}

TEST_F(BufferViewerTest, ChosenFileNameTooLongForTheLineIsRefused) {
    TempFolder folder(TempFolder::kCurrent);
    fillBlock(0x40, counting);
    open(0x40);
    for (int i = 0; i < 3; ++i) queueKey(kbTab);  // to "Выбрать"
    queueKey(kbSpace);
    queueText(std::string(80, 'n').c_str());
    queueKey(kbEnter);
    answerWhenWaiting({kbEnter});  // the message box
    answerWhenWaiting({kbEnter});  // the save dialog again, with its name as it was
    press(viewer_, kbF2);
    ASSERT_GE(starvedScreens_.size(), 2u);
    EXPECT_TRUE(shows(starvedScreens_[0], "Имя файла длиннее 79 символов"));
    EXPECT_TRUE(shows(starvedScreens_[1], "Сохранение буфера"));
    EXPECT_TRUE(std::filesystem::exists("dump"));
    EXPECT_FALSE(std::filesystem::exists(std::string(80, 'n')));
}

TEST_F(BufferViewerTest, ExternalHandlerSwapsTheBufferInPlace) {
    TempFolder folder(TempFolder::kCurrent);
    fillBlock(0x100, counting);
    open(0x100);
    queueText(SWAP_PAIRS_PROGRAM);
    queueKey(kbEnter);
    press(viewer_, kbF6);
    EXPECT_TRUE(starvedScreens_.empty());
    EXPECT_EQ(blockBytes(0, 4), (std::vector<uint8_t>{1, 0, 3, 2}));
    EXPECT_EQ(block_->readByte(0xFF), 0xFE);
    EXPECT_EQ(row(1, 15), "00000: 01 00 03");
    EXPECT_TRUE(std::filesystem::exists("extlog"));
}

TEST_F(BufferViewerTest, ExternalHandlerThatCannotStartLeavesTheBuffer) {
    TempFolder folder(TempFolder::kCurrent);
    fillBlock(0x100, counting);
    open(0x100);
    queueText((folder.dir() + "missing-handler").c_str());
    queueKey(kbEnter);
    press(viewer_, kbF6);
    ASSERT_EQ(starvedScreens_.size(), 1u);
    EXPECT_TRUE(shows(starvedScreens_[0], "Обработчик не запущен:"));
    EXPECT_EQ(blockBytes(0, 4), (std::vector<uint8_t>{0, 1, 2, 3}));
}

// The start failure quotes the program's name with characters the screen has: nothing on it
// is a "?" (the buffer holds letters only, so its dump shows none either).
TEST_F(BufferViewerTest, StartFailureQuotesTheNameWithCharactersTheScreenHas) {
    TempFolder folder(TempFolder::kCurrent);
    fillBlock(0x100, [](uint32_t) -> uint8_t { return 'A'; });
    open(0x100);
    queueText((folder.dir() + "missing-handler").c_str());
    queueKey(kbEnter);
    press(viewer_, kbF6);
    ASSERT_EQ(starvedScreens_.size(), 1u);
    const std::string& shown = starvedScreens_[0];
    EXPECT_TRUE(shows(shown, "не удалось запустить программу")) << shown;
    EXPECT_EQ(shown.find('?'), std::string::npos) << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '"'), 2) << shown;
}

// The file dialogs of F6 (the handler) and of "Выбрать" in F2 (the dump file) open with their
// masks in the name line.
TEST_F(BufferViewerTest, FileDialogsOpenWithTheirMasks) {
    TempFolder folder(TempFolder::kCurrent);
    fillBlock(0x40, counting);
    open(0x40);
    struct Case {
        ushort key;
        std::vector<ushort> toTheFileDialog;
        const char* mask;
    };
    const Case cases[] = {
        {kbF6, {}, "*.exe"},
        {kbF2, {kbTab, kbTab, kbTab, kbSpace}, "*.*"},  // to "Выбрать" and press it
    };
    for (const Case& c : cases) {
        std::string nameLine = "(no file dialog)";
        backend_->setStarvedHandler([&] {
            if (auto* dialog = dynamic_cast<TFileDialog*>(TProgram::deskTop->current)) {
                nameLine = dialog->fileName->data;
            }
            backend_->injectKey(kbEsc);  // Cancel there ends the whole operation
        });
        for (ushort key : c.toTheFileDialog) queueKey(key);
        press(viewer_, c.key);
        EXPECT_EQ(nameLine, c.mask);
    }
}

// After F6 the viewer is the window the user works in again, whether the handler ran or could
// not start: active frame, scroll bars shown, the keys scroll it. The window runs modally, as
// the register window runs it.
TEST_F(BufferViewerTest, ViewerIsActiveAgainAfterTheExternalHandler) {
    TempFolder folder(TempFolder::kCurrent);
    fillBlock(0x1000, counting);
    struct Case {
        std::string program;
        bool starts;
    };
    for (const Case& c :
         {Case{SWAP_PAIRS_PROGRAM, true}, Case{folder.dir() + "missing-handler", false}}) {
        SCOPED_TRACE(c.program);
        starvedScreens_.clear();
        answers_.clear();
        nextAnswer_ = 0;
        open(0x1000);
        TProgram::deskTop->remove(window_);
        queueKey(kbF6);
        queueText(c.program.c_str());
        queueKey(kbEnter);
        if (!c.starts) answerWhenWaiting({kbEnter});  // "Обработчик не запущен:"
        answerWhenWaiting({kbDown, kbPgDn});
        // The next wait gets Esc, which ends the window.
        EXPECT_EQ(TProgram::deskTop->execView(window_), cmCancel);

        const std::string& shown = starvedScreens_.back();
        const auto cell = [&](int x, int y) {
            return static_cast<uchar>(shown[static_cast<size_t>(y * 81 + x)]);
        };
        EXPECT_EQ(cell(0, 1), 0xC9) << shown;   // the double line of an active frame
        EXPECT_EQ(cell(79, 2), 0x1E) << shown;  // the vertical scroll bar's arrow
        EXPECT_EQ(cell(79, 22), 0x1F) << shown;
        EXPECT_EQ(viewer_->delta.y, 1 + viewer_->size.y - 1);  // Down, then a page
        TObject::destroy(window_);
    }
}

}  // namespace
