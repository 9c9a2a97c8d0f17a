/*
 * Drives the buffer editor through its view and checks three things against each other: the view's
 * working copy, the cells drawn on screen, and the shared block. Each test opens a window over a
 * range of the block, then either sends keys straight to the view or, where leaving matters,
 * queues them and runs the window modally. Typing alters only the copy; F2 or the save answer on
 * leaving carries it to the block. In a row, byte n has its hex digits at column 7 + 3n and its
 * character at column 57 + n.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editors/buffer_edit_view.h"
#include "editors/buffer_edit_window.h"
#include "editors/edit_line_layout.h"
#include "editors/editors_fixture.h"

namespace {

// The product is cut to eight bits, so the pattern repeats every 256 bytes: offset 21h gives 63h,
// and offset 100h gives 00h again.
uint8_t offsetPattern(uint32_t offset) {
    return static_cast<uint8_t>(offset * 3);
}

class BufferEditorTest : public EditorsTest {
  protected:
    // Refills the first 1000h bytes of the block on every call, so bytes a test wants changed
    // beforehand must lie above that range or be written after this call.
    TBufferEditWindow* open(uint32_t start, uint32_t count) {
        fillBlock(0x1000, offsetPattern);
        window_ = new TBufferEditWindow(TRect(0, 0, 80, 23), cp866("Редактирование буфера"), 3,
                                        block_, start, count);
        TProgram::deskTop->insert(window_);
        view_ = window_->view;
        return window_;
    }
    ushort runModal() { return TProgram::deskTop->execView(window_); }
    // Maps a palette entry of the view to a screen attribute, the form in which attrOf reads a
    // cell.
    uchar colour(int entry) { return static_cast<uchar>(view_->getColor(entry)); }

    TBufferEditWindow* window_ = nullptr;
    TBufferEditView* view_ = nullptr;
};

TEST_F(BufferEditorTest, TypedDigitsShowUnsavedUntilF2) {
    open(0, 0x130);
    EXPECT_EQ(rowOf(view_, 0, 0, 12), "00000: 00 03");
    type(view_, "41");
    EXPECT_EQ(view_->copy[0], 0x41);
    EXPECT_EQ(block_->readByte(0), 0x00);  // the block changes only on F2
    EXPECT_TRUE(view_->modified);
    // Column 6 is the blank before byte 0, so the three cells are that blank and the two digits.
    EXPECT_EQ(rowOf(view_, 0, 6, 3), " 41");
    EXPECT_EQ(attrOf(view_, 7, 0), colour(edit_colour::kUnsaved));
    // The same byte in the character column: both of its places are marked until it is saved,
    // while byte 1 at column 10 keeps the saved colour.
    EXPECT_EQ(attrOf(view_, 57, 0), colour(edit_colour::kUnsaved));
    EXPECT_EQ(attrOf(view_, 10, 0), colour(edit_colour::kSaved));
    EXPECT_EQ(view_->cursor.x, 7 + 3);  // on the next byte's high digit

    press(view_, kbF2);
    EXPECT_EQ(block_->readByte(0), 0x41);
    EXPECT_EQ(block_->readByte(1), 0x03);
    EXPECT_EQ(attrOf(view_, 7, 0), colour(edit_colour::kSaved));
    EXPECT_TRUE(view_->modified);  // stays set: leaving still asks
}

TEST_F(BufferEditorTest, F4DropsTheChangesButLeavingStillAsks) {
    open(0x100, 0x130);
    type(view_, "ff");
    press(view_, kbF4);
    EXPECT_EQ(view_->copy[0], offsetPattern(0x100));
    EXPECT_EQ(rowOf(view_, 0, 0, 9), "00100: 00");
    EXPECT_TRUE(view_->modified);

    // This Esc opens the dialog. The first answer closes it, so the editor waits again with no
    // dialog on screen, and the second answer has to start with its own Esc.
    queueKey(kbEsc);
    answerWhenWaiting({kbEsc});  // "Отмена" of the "Выход" dialog: back in the editor
    answerWhenWaiting({kbEsc, kbTab, kbSpace});  // then leave with "Hе сохранять"
    // Declining to save also ends with cmOK; cmCancel is the result when nothing was modified.
    EXPECT_EQ(runModal(), cmOK);
    ASSERT_EQ(starvedScreens_.size(), 2u);
    EXPECT_TRUE(shows(starvedScreens_[0], "Hе сохранять"));
    EXPECT_FALSE(shows(starvedScreens_[1], "Hе сохранять"));
    EXPECT_EQ(block_->readByte(0x100), offsetPattern(0x100));
}

TEST_F(BufferEditorTest, LeavingWithChanges) {
    struct Case {
        const char* what;
        std::vector<ushort> answer;
        ushort result;
        uint8_t byteAfter;
    } cases[] = {
        {"Сохранить", {kbEnter}, cmOK, 0x7A},  // Enter: the default button
        {"Hе сохранять", {kbTab, kbSpace}, cmOK, offsetPattern(0)},
    };
    // The first case leaves 7Ah in the block; open refills it, so the second case can expect the
    // pattern's 00h.
    for (const Case& c : cases) {
        open(0, 32);
        type(view_, "7a");
        queueKey(kbEsc);
        answerWhenWaiting(c.answer);
        EXPECT_EQ(runModal(), c.result) << c.what;
        EXPECT_TRUE(shows(starvedScreens_.back(), "Выход")) << c.what;
        EXPECT_EQ(block_->readByte(0), c.byteAfter) << c.what;
        // The window goes before the next pass opens another one on the desktop.
        TObject::destroy(window_);
    }
    window_ = nullptr;
}

TEST_F(BufferEditorTest, LeavingWithoutChangesEndsAtOnce) {
    open(0, 32);
    queueKey(kbEsc);
    EXPECT_EQ(runModal(), cmCancel);
    EXPECT_TRUE(starvedScreens_.empty());  // nothing was asked
}

TEST_F(BufferEditorTest, CharacterModeStoresCodes) {
    open(0, 0x40);
    press(view_, kbTab);
    EXPECT_EQ(view_->cursor.x, 57);
    type(view_, "Hi ж");
    EXPECT_EQ(view_->copy[0], 'H');
    EXPECT_EQ(view_->copy[1], 'i');
    EXPECT_EQ(view_->copy[2], ' ');
    EXPECT_EQ(view_->copy[3], 0xA6);  // "ж" in CP866
    EXPECT_EQ(rowOf(view_, 0, 57, 4), "Hi \xA6");
    EXPECT_EQ(view_->cursor.x, 57 + 4);
    press(view_, kbTab);  // back to hex on the same byte
    // Four characters were entered, so the cursor is on byte 4, whose high digit is at 7 + 4 * 3.
    EXPECT_EQ(view_->cursor.x, 7 + 12);
}

TEST_F(BufferEditorTest, EntryWrapsToTheNextRowAndStaysOnTheLast) {
    open(0, 0x20);  // two lines
    press(view_, kbEnd);
    type(view_, "12");
    EXPECT_EQ(view_->copy[15], 0x12);
    EXPECT_EQ(view_->cursor.y, 1);
    EXPECT_EQ(view_->cursor.x, 7);
    press(view_, kbEnd);
    type(view_, "34");
    EXPECT_EQ(view_->copy[31], 0x34);
    EXPECT_EQ(view_->cursor.y, 1);  // no third row
    EXPECT_EQ(view_->cursor.x, 7);
}

TEST_F(BufferEditorTest, RowKeysStayInsideTheLines) {
    open(0, 0x130);  // 19 lines
    struct Step {
        ushort key;
        int row;
    } steps[] = {{kbUp, 0}, {kbDown, 1}, {kbPgDn, 18}, {kbDown, 18}, {kbPgUp, 0}};
    // The steps build on each other: the row expected after a key depends on where the previous
    // key left the cursor. 130h bytes at 16 a line make rows 0 to 18.
    for (const Step& s : steps) {
        press(view_, s.key);
        EXPECT_EQ(view_->cursor.y, s.row) << s.key;
    }
}

TEST_F(BufferEditorTest, PartialLastLineIsShownAndOnlyItsBytesAreEdited) {
    open(0x10, 20);  // one full line and four bytes
    EXPECT_EQ(view_->lines, 2);
    EXPECT_EQ(rowOf(view_, 1, 0, 18), "00020: 60 63 66 69");
    EXPECT_EQ(rowOf(view_, 1, 18, 6), "      ");
    press(view_, kbDown);
    // In hex mode Right moves by one digit, so two presses make a byte.
    for (int i = 0; i < 4; ++i) press(view_, kbRight);  // byte 2 of the row
    type(view_, "ee");
    press(view_, kbEnd);
    type(view_, "dd");  // byte 15 of the row lies beyond the count
    press(view_, kbF2);
    EXPECT_EQ(blockBytes(0x20, 4), (std::vector<uint8_t>{0x60, 0x63, 0xEE, 0x69}));
    EXPECT_EQ(block_->readByte(0x2F), offsetPattern(0x2F));
    EXPECT_EQ(block_->readByte(0x24), offsetPattern(0x24));  // past the count: untouched
}

TEST_F(BufferEditorTest, EditorAtTheEndOfAFullBlockStaysInsideIt) {
    const uint32_t start = block_->sizeBytes() - 8;
    // These bytes lie far above the 1000h that open refills, so they are still there when the
    // window reads them.
    for (uint32_t i = 0; i < 8; ++i) block_->writeByte(start + i, static_cast<uint8_t>(i));
    open(start, 8);
    EXPECT_EQ(rowOf(view_, 0, 0, 33),
              "7fff8: 00 01 02 03\xB3"
              "04 05 06 07   ");
    press(view_, kbEnd);
    type(view_, "99");  // beyond the block: ignored
    press(view_, kbHome);
    for (int i = 0; i < 14; ++i) press(view_, kbRight);  // byte 7
    // A single digit replaces only the high half of the byte: 07h becomes A7h.
    type(view_, "a");
    press(view_, kbF2);
    EXPECT_EQ(block_->readByte(start + 7), 0xA7);
    EXPECT_EQ(block_->readByte(start), 0x00);
}

}  // namespace
