#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "editors/edit_line_layout.h"
#include "editors/editors_fixture.h"
#include "editors/sector_edit_view.h"
#include "editors/sector_edit_window.h"
#include "support/temp_folder.h"

namespace {

class SectorEditorTest : public EditorsTest {
  protected:
    // The window is inserted into the desktop, which then owns it; window_ and view_ merely point
    // into it. The sector is read within this call, so a read error box also comes up here.
    void open(uint64_t lba) {
        window_ =
            new TSectorEditWindow(TRect(0, 0, 80, 23), cp866("Редактирование секторв"), 6, lba);
        TProgram::deskTop->insert(window_);
        view_ = window_->view;
    }
    // Goes straight to the medium, past the view's two copies, to see what was really written.
    std::vector<uint8_t> onDisk(uint64_t lba) {
        std::vector<uint8_t> sector(512);
        drive().medium().read(lba, sector.data());
        return sector;
    }
    std::vector<uint8_t> edited() const { return {view_->edited, view_->edited + 512}; }
    std::vector<uint8_t> reference() const { return {view_->reference, view_->reference + 512}; }
    void key(ushort keyCode) { press(window_, keyCode); }
    // getColor maps the entry through the palettes of the view and its owners, giving the
    // attribute that attrOf() finds on the screen.
    uchar colour(int entry) { return static_cast<uchar>(view_->getColor(entry)); }
    // "Hет" of the confirmation: the default "Да" has the focus, Tab goes round to "Hет".
    static std::vector<ushort> no() { return {kbTab, kbSpace}; }

    TSectorEditWindow* window_ = nullptr;
    TSectorEditView* view_ = nullptr;
};

TEST_F(SectorEditorTest, OpensTheSectorWithItsTitle) {
    open(100);
    EXPECT_EQ(rowOf(view_, 0, 5, 26), toCp866("* Сектор 00100  (00064h) *"));
    EXPECT_EQ(edited(), onDisk(100));
    EXPECT_EQ(reference(), onDisk(100));
    EXPECT_EQ(rowOf(view_, 1, 0, 6), "00000:");
    EXPECT_EQ(rowOf(view_, 18, 0, 6), "00110:");
    EXPECT_EQ(view_->cursor.x, 7);
    EXPECT_EQ(view_->cursor.y, 1);
    EXPECT_FALSE(view_->unread);
    EXPECT_TRUE(starvedScreens_.empty());
}

TEST_F(SectorEditorTest, WrittenChangeReturnsToThePlainColour) {
    open(100);
    type(view_, "A5");
    EXPECT_EQ(view_->edited[0], 0xA5);
    EXPECT_EQ(attrOf(view_, 7, 1), colour(edit_colour::kUnsaved));
    // The medium still holds 64h here, the low byte of LBA 100, so A5h can get there only through
    // the write below.
    EXPECT_NE(onDisk(100)[0], 0xA5);

    // Must come before F2: key() returns after the confirmation has been answered and closed.
    answerWhenWaiting({kbEnter});  // "Да"
    key(kbF2);
    ASSERT_EQ(starvedScreens_.size(), 1u);
    EXPECT_TRUE(shows(starvedScreens_[0], "Записать изменения на диск?"));
    EXPECT_EQ(onDisk(100)[0], 0xA5);
    EXPECT_EQ(reference(), edited());
    EXPECT_FALSE(view_->modified);
    EXPECT_EQ(attrOf(view_, 7, 1), colour(edit_colour::kSaved));
}

TEST_F(SectorEditorTest, F2OnAnUnchangedSectorAsksNothing) {
    open(7);
    key(kbF2);
    EXPECT_TRUE(starvedScreens_.empty());
    EXPECT_EQ(onDisk(7), reference());
}

TEST_F(SectorEditorTest, DeclinedWriteKeepsTheChange) {
    open(7);
    type(view_, "00");
    answerWhenWaiting(no());
    key(kbF2);
    EXPECT_TRUE(view_->modified);
    EXPECT_EQ(view_->edited[0], 0x00);
    EXPECT_EQ(onDisk(7)[0], 7);  // the sector's first bytes hold its LBA
}

TEST_F(SectorEditorTest, ChangeInTheLastLineIsDroppedByF4) {
    open(3);
    for (int i = 0; i < 17 + 14 + 5; ++i) key(kbDown);  // row 18, then scrolled to the end
    EXPECT_EQ(view_->first, 14);
    EXPECT_EQ(rowOf(view_, 18, 0, 6), "001f0:");
    type(view_, "ee");
    EXPECT_EQ(view_->edited[0x1F0], 0xEE);
    // F4 copies the reference back over the edited bytes but does not clear the modified flag.
    key(kbF4);
    EXPECT_EQ(edited(), reference());
    EXPECT_TRUE(view_->modified);  // leaving still asks
}

TEST_F(SectorEditorTest, CharacterModeAndRowEndStayOnScreenRow18) {
    open(3);
    key(kbTab);
    key(kbPgDn);  // first 14, cursor on row 18
    key(kbEnd);
    type(view_, "xy");
    EXPECT_EQ(view_->edited[0x1FF], 'x');
    EXPECT_EQ(view_->edited[0x1F0], 'y');  // column 0 of the same row: no scrolling
    EXPECT_EQ(view_->cursor.y, 18);
    EXPECT_EQ(view_->cursor.x, 58);
}

TEST_F(SectorEditorTest, PgUpAtTheTopOfLba0OnlyMovesTheCursor) {
    open(0);
    key(kbDown);
    key(kbDown);
    // There is no sector before LBA 0, so PgUp neither reads nor shows an error.
    key(kbPgUp);
    EXPECT_EQ(view_->lba, 0u);
    EXPECT_EQ(view_->cursor.y, 1);
    EXPECT_TRUE(starvedScreens_.empty());
}

TEST_F(SectorEditorTest, PagingMovesAcrossSectors) {
    open(10);
    key(kbPgDn);
    EXPECT_EQ(view_->first, 14);
    EXPECT_EQ(view_->lba, 10u);
    key(kbPgDn);
    EXPECT_EQ(view_->lba, 11u);
    EXPECT_EQ(view_->first, 0);
    EXPECT_EQ(view_->cursor.y, 1);
    EXPECT_EQ(reference(), onDisk(11));
    key(kbPgUp);
    EXPECT_EQ(view_->lba, 10u);
    EXPECT_EQ(view_->cursor.y, 1);
    EXPECT_TRUE(starvedScreens_.empty());
}

TEST_F(SectorEditorTest, DeclinedWriteOnAMoveLeavesNothingToOfferLater) {
    open(10);
    type(view_, "55");
    answerWhenWaiting(no());
    key(kbPgDn);
    // Declining here gives the change up, unlike declining after F2: the next sector is read over
    // it and the modified flag is cleared.
    key(kbPgDn);  // asks, "Hет", moves on
    ASSERT_EQ(starvedScreens_.size(), 1u);
    EXPECT_EQ(view_->lba, 11u);
    EXPECT_FALSE(view_->modified);
    EXPECT_NE(onDisk(10)[0], 0x55);

    // Two more presses cross sector 11. A flag left over from sector 10 would bring up a second
    // question.
    key(kbPgDn);
    key(kbPgDn);
    EXPECT_EQ(view_->lba, 12u);
    EXPECT_EQ(starvedScreens_.size(), 1u);  // the untouched sector 11 offered nothing
}

TEST_F(SectorEditorTest, F5ReadsTheNewLbaAndKeepsTheCursor) {
    open(10);
    // The cursor leaves its starting place first, so that a reset by F5 would be noticed.
    key(kbDown);
    key(kbRight);
    // The answer to the LBA box is queued before F5 opens it. 1F4h is 500.
    queueText("1f4h");
    queueKey(kbEnter);
    key(kbF5);
    EXPECT_EQ(view_->lba, 500u);
    EXPECT_EQ(reference(), onDisk(500));
    EXPECT_EQ(view_->cursor.y, 2);
    EXPECT_EQ(view_->cursor.x, 8);
}

TEST_F(SectorEditorTest, RejectedWriteKeepsTheChangesUnsaved) {
    open(100);
    const std::vector<uint8_t> before = onDisk(100);
    // The fault is added after open(), because the editor needs one good read of the sector first.
    drive().faults().addSector(100, sim::SectorFault{sim::SectorFaultKind::IdNotFound});
    type(view_, "12");
    answerWhenWaiting({kbEnter});  // "Да"; the error box then waits and Esc closes it
    key(kbF2);
    ASSERT_EQ(starvedScreens_.size(), 2u);
    EXPECT_TRUE(shows(starvedScreens_[1], "Ошибка записи сектора"));
    EXPECT_TRUE(view_->modified);
    // A failed write leaves the reference as it was, so the typed byte still differs from it and
    // keeps the unsaved colour.
    EXPECT_EQ(reference(), before);
    EXPECT_EQ(view_->edited[0], 0x12);
    EXPECT_EQ(attrOf(view_, 7, 1), colour(edit_colour::kUnsaved));
    EXPECT_EQ(onDisk(100), before);

    // A move first tries the write again; when it fails the editor stays on the sector.
    answerWhenWaiting({kbEnter});
    key(kbPgDn);
    key(kbPgDn);
    EXPECT_EQ(view_->lba, 100u);
    EXPECT_TRUE(view_->modified);
}

TEST_F(SectorEditorTest, FailedReadShowsTheLbaAndZeros) {
    // LBAs count from 0, so the number of sectors is the first LBA past the end of the drive.
    const uint64_t beyond = drive().address().sectors;
    open(beyond);
    ASSERT_EQ(starvedScreens_.size(), 1u);
    // The box breaks the line between the two numbers.
    char decimal[64], hex[32];
    std::snprintf(decimal, sizeof decimal, "Ошибка чтения сектора %llu",
                  static_cast<unsigned long long>(beyond));
    std::snprintf(hex, sizeof hex, "(%llxh)", static_cast<unsigned long long>(beyond));
    EXPECT_TRUE(shows(starvedScreens_[0], decimal));
    EXPECT_TRUE(shows(starvedScreens_[0], hex));
    // After a failed read both copies are zeros, so nothing of an earlier sector can be taken for
    // this one's data.
    EXPECT_EQ(reference(), std::vector<uint8_t>(512, 0));
    EXPECT_EQ(edited(), reference());
}

// A sector the drive cannot read: the editor holds zeros, not the sector's data.
class UnreadSectorTest : public SectorEditorTest {
  protected:
    static constexpr uint64_t kBad = 100;
    void SetUp() override {
        SectorEditorTest::SetUp();
        drive().faults().addSector(kBad, sim::SectorFault{sim::SectorFaultKind::Pending});
        open(kBad);  // the read error box waits, and Esc closes it
        ASSERT_EQ(starvedScreens_.size(), 1u);
        forgetWaits();
    }
    void forgetWaits() {
        starvedScreens_.clear();
        answers_.clear();
        nextAnswer_ = 0;
    }
    // Whether the question about the unread sector was the first thing asked.
    bool askedAboutTheUnreadSector() const {
        return shownWhenWaiting("Сектор 100 (64h) не прочитан.") &&
               shownWhenWaiting("Записать изменения на диск?");
    }
};

TEST_F(UnreadSectorTest, IsMarkedInTheTitleRowUntilWritten) {
    EXPECT_TRUE(view_->unread);
    EXPECT_EQ(rowOf(view_, 0, 5, 39), toCp866("* Сектор 00100  (00064h) *  не прочитан"));
    EXPECT_EQ(reference(), std::vector<uint8_t>(512, 0));

    type(view_, "77");
    answerWhenWaiting({kbTab, kbSpace});  // "Да": Enter would decline
    key(kbF2);
    EXPECT_TRUE(askedAboutTheUnreadSector());
    EXPECT_FALSE(view_->unread);
    EXPECT_FALSE(view_->modified);
    EXPECT_EQ(onDisk(kBad)[0], 0x77);
    EXPECT_EQ(rowOf(view_, 0, 5, 39), toCp866("* Сектор 00100  (00064h) *             "));
}

// Every way a write is asked for puts the question about the unread sector, Enter declines
// it, and nothing reaches the disk.
TEST_F(UnreadSectorTest, EveryWriteAsksByTheLbaAndEnterDeclines) {
    const std::vector<uint8_t> before = onDisk(kBad);
    struct Case {
        const char* name;
        std::vector<ushort> keys;  // after the change, ending in the one that writes
    };
    const Case cases[] = {
        {"F2", {kbF2}},
        {"PgDn at the last line", {kbPgDn, kbPgDn}},
        {"PgUp at the first line", {kbPgUp}},
        {"F5", {kbF5}},
    };
    for (const Case& c : cases) {
        forgetWaits();
        type(view_, "5a");
        answerWhenWaiting({kbEnter});  // "Hет", the default
        if (c.keys.back() == kbF5) {
            queueText("200");
            queueKey(kbEnter);
        }
        for (ushort k : c.keys) key(k);
        EXPECT_TRUE(askedAboutTheUnreadSector()) << c.name;
        EXPECT_EQ(onDisk(kBad), before) << c.name;
        if (view_->lba != kBad) {  // the move went on without the write: back to the bad sector
            view_->moveToSector(kBad);
            view_->first = 0;
        }
        ASSERT_EQ(view_->lba, kBad) << c.name;
        ASSERT_TRUE(view_->unread) << c.name;
    }
}

TEST_F(UnreadSectorTest, SaveOnLeavingAsksAndDecliningKeepsTheEditorOpen) {
    const std::vector<uint8_t> before = onDisk(kBad);
    type(view_, "99");
    queueKey(kbEsc);
    answerWhenWaiting({kbEnter});         // "Сохранить"
    answerWhenWaiting({kbEnter});         // "Hет" to the unread sector
    answerWhenWaiting({kbEsc});           // the editor, still open, waits: Esc again
    answerWhenWaiting({kbTab, kbSpace});  // "Hе сохранять"
    EXPECT_EQ(TProgram::deskTop->execView(window_), cmCancel);
    ASSERT_EQ(starvedScreens_.size(), 4u);
    EXPECT_TRUE(shownWhenWaiting("Сектор 100 (64h) не прочитан.", 1));
    EXPECT_TRUE(shownWhenWaiting("F5-новый LBA", 2));
    EXPECT_FALSE(shownWhenWaiting("Hе сохранять", 2));
    EXPECT_TRUE(shownWhenWaiting("Hе сохранять", 3));
    EXPECT_EQ(onDisk(kBad), before);
}

TEST_F(SectorEditorTest, SaveOnLeavingWritesWithoutTheConfirmation) {
    open(20);
    type(view_, "99");
    // Esc is queued first because execView runs the window's own event loop and returns when it is
    // closed. The answer to the leaving question follows when that box waits.
    queueKey(kbEsc);
    answerWhenWaiting({kbEnter});  // "Сохранить"
    EXPECT_EQ(TProgram::deskTop->execView(window_), cmCancel);
    ASSERT_EQ(starvedScreens_.size(), 1u);
    EXPECT_TRUE(shows(starvedScreens_[0], "Выход"));
    EXPECT_EQ(onDisk(20)[0], 0x99);
}

TEST_F(SectorEditorTest, LeavingWithoutSavingWritesNothing) {
    open(20);
    const std::vector<uint8_t> before = onDisk(20);
    type(view_, "99");
    queueKey(kbEsc);
    answerWhenWaiting({kbTab, kbSpace});  // "Hе сохранять"
    // Leaving returns cmCancel whether the change was saved or not; what happened shows on the
    // disk alone.
    EXPECT_EQ(TProgram::deskTop->execView(window_), cmCancel);
    EXPECT_EQ(onDisk(20), before);
}

TEST_F(SectorEditorTest, LbaTypedInHexOrDecimalOpensTheSameSector) {
    for (const char* typed : {"1f4h", "500"}) {
        queueText(typed);
        queueKey(kbEnter);
        // Takes the queued LBA in its box and then opens the window. The last recorded screen is
        // therefore the editor's, whatever was recorded before it.
        openSectorEditor();  // the editor window waits, and the screen is kept, then Esc
        ASSERT_FALSE(starvedScreens_.empty()) << typed;
        EXPECT_TRUE(shows(starvedScreens_.back(), "* Сектор 00500  (001f4h) *")) << typed;
    }
}

// A drive of more than 2^32 sectors on the primary channel: its last sectors have LBAs of ten
// decimal digits (nine hexadecimal ones and the marker).
class LargeDriveSectorEditorTest : public SectorEditorTest {
  protected:
    std::string profilePath() const override {
        const std::string path = folder_.dir() + "large.profile";
        std::ofstream(path) << "[channel primary]\nbase 1F0\ncontrol 3F6\n"
                               "[drive primary master]\nsectors 6000000000\nlba48 yes\n";
        return path;
    }
    TempFolder folder_{TempFolder::kCurrent};
};

TEST_F(LargeDriveSectorEditorTest, LbaAbove32BitsIsTypedWhole) {
    // Makes sure the drive itself was not cut to 32 bits, which would make the checks below fail
    // for another reason.
    ASSERT_GT(drive().address().sectors, 5000000000u);
    // Both texts mean the same sector. Cut to 32 bits it would be 705032704, and the title would
    // show that number.
    for (const char* typed : {"5000000000", "12a05f200h"}) {
        queueText(typed);
        queueKey(kbEnter);
        openSectorEditor();
        ASSERT_FALSE(starvedScreens_.empty()) << typed;
        EXPECT_TRUE(shows(starvedScreens_.back(), "* Сектор 5000000000  (12a05f200h) *")) << typed;
        EXPECT_FALSE(shows(starvedScreens_.back(), "Ошибка чтения сектора")) << typed;
    }
}

TEST_F(LargeDriveSectorEditorTest, F5ReadsASectorAbove32Bits) {
    open(0);
    // The last sector of the drive. Its sum with nothing lost is compared with the medium, as a
    // 32-bit LBA would read sector 1705032703 without an error.
    queueText("5999999999");
    queueKey(kbEnter);
    key(kbF5);
    EXPECT_EQ(view_->lba, 5999999999u);
    EXPECT_EQ(reference(), onDisk(5999999999u));
    EXPECT_TRUE(starvedScreens_.empty());  // read without an error box
}

}  // namespace
