/*
 * Tests TInputLine as a user meets it: typing, editing keys, selection, scrolling and the mouse,
 * then its data record and its stream form. The fixture puts a focused line into a dialog, and
 * events are mostly sent to the dialog so that they travel the usual way to the line. Two facts
 * explain many of the numbers: setData selects the whole text and puts the cursor at its end, and
 * the text starts in column 1 because the outer columns are kept for the scroll arrows.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "tv/controls_fixture.h"
#include "tv/inputline.h"

namespace {

class InputLine : public ControlsTest {
  protected:
    // A line of the given width and buffer size at (2,2) of a dialog, focused.
    TInputLine* makeLine(int width, int bufferSize) {
        dialog = makeDialog();
        line = new TInputLine(TRect(2, 2, 2 + width, 3), bufferSize);
        dialog->insert(line);
        line->select();
        return line;
    }
    // The buffer is larger than that of any line here, so the cut to the line's length is made by
    // setData and not by this helper.
    void setText(const char* text) {
        char buf[256] = {};
        std::strncpy(buf, text, sizeof buf - 1);
        line->setData(buf);
    }
    std::string text() const { return line->data; }

    TDialog* dialog = nullptr;
    TInputLine* line = nullptr;
};

TEST_F(InputLine, BufferOfSizeNTakesNMinusOneCharacters) {
    makeLine(20, 5);
    EXPECT_EQ(line->maxLen, 4);
    EXPECT_EQ(line->dataSize(), 5);
    type(dialog, "123456");
    EXPECT_EQ(text(), "1234");

    char rec[5];
    // Filled beforehand so that the fifth byte proves that getData wrote the NUL; the comparison
    // takes the length explicitly to include it.
    std::memset(rec, 'x', sizeof rec);
    line->getData(rec);
    EXPECT_EQ(std::string(rec, 5), std::string("1234\0", 5));
}

TEST_F(InputLine, SetDataCutsTheTextToTheBufferAndSelectsIt) {
    // A buffer of 4 holds three characters and the NUL, hence "abc" and a selection from 0 to 3.
    makeLine(20, 4);
    setText("abcdef");
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(line->selStart, 0);
    EXPECT_EQ(line->selEnd, 3);
    EXPECT_EQ(line->curPos, 3);
}

TEST_F(InputLine, DrawsTextSelectionAndCursorInItsColours) {
    makeLine(10, 20);
    setText("abc");
    line->drawView();
    EXPECT_EQ(rowOf(line, 0), " abc      ");
    EXPECT_EQ(attrOf(line, 0, 0), grayDialog::inputNormal);
    for (int x = 1; x <= 3; ++x) EXPECT_EQ(attrOf(line, x, 0), grayDialog::inputSelected) << x;
    EXPECT_EQ(attrOf(line, 4, 0), grayDialog::inputNormal);
    // The cursor position 3 plus the arrow column gives 4.
    EXPECT_EQ(line->cursor.x, 4);

    press(dialog, kbHome);
    EXPECT_EQ(attrOf(line, 1, 0), grayDialog::inputNormal);  // a move drops the selection
    EXPECT_EQ(line->cursor.x, 1);
}

TEST_F(InputLine, FirstTypedCharacterReplacesTheSelectedText) {
    makeLine(20, 20);
    setText("old text");
    type(dialog, "N");
    EXPECT_EQ(text(), "N");
    // The selection went with the first character, so these are appended.
    type(dialog, "ew");
    EXPECT_EQ(text(), "New");
}

TEST_F(InputLine, TypedCyrillicIsKeptAsCp866) {
    makeLine(20, 20);
    type(dialog, "Диск 1");
    // The text is typed as UTF-8 but stored with one byte per character.
    EXPECT_EQ(text(), toCp866("Диск 1"));
}

struct EditCase {
    const char* name;
    const char* start;
    std::vector<ushort> keys;  // key codes; a value below 0x100 is typed as that character
    const char* expected;
};

// InputLine is already a gtest fixture, so the parameter is added through the interface class
// alone, and makeLine and setText stay usable.
class InputLineEditing : public InputLine, public ::testing::WithParamInterface<EditCase> {};

TEST_P(InputLineEditing, Keys) {
    const EditCase& c = GetParam();
    // A buffer of 10 takes nine characters, so "123456789" is exactly full.
    makeLine(20, 10);
    setText(c.start);
    for (ushort k : c.keys) {
        if (k < 0x100)
            send(dialog, charEvent(static_cast<uchar>(k)));
        else
            press(dialog, k);
    }
    EXPECT_EQ(text(), c.expected);
}

// The text starts out fully selected, so a case without a leading Home or End works on the
// selection: one Backspace empties "hello". Home and End drop it first. In WordStarKeys the cursor
// goes from 3 to 2 with Ctrl+S, and Ctrl+G then deletes the "c" under it.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputLineEditing,
    ::testing::Values(EditCase{"HomeDel", "hello", {kbHome, kbDel}, "ello"},
                      EditCase{"EndBackspace", "hello", {kbEnd, kbBack}, "hell"},
                      EditCase{"BackspaceOnSelectionDeletesAll", "hello", {kbBack}, ""},
                      EditCase{"DelOnSelectionDeletesAll", "hello", {kbDel}, ""},
                      EditCase{"InsertInTheMiddle", "hello", {kbHome, kbRight, 'Z'}, "hZello"},
                      EditCase{"BackspaceAtStartDoesNothing", "ab", {kbHome, kbBack}, "ab"},
                      EditCase{"DelAtEndDoesNothing", "ab", {kbEnd, kbDel}, "ab"},
                      EditCase{"CtrlYClears", "hello", {kbEnd, kbCtrlY, 'x'}, "x"},
                      EditCase{"OverwriteAfterIns", "abc", {kbHome, kbIns, 'X', 'Y'}, "XYc"},
                      EditCase{"OverwriteAtEndAppends", "abc", {kbEnd, kbIns, 'd'}, "abcd"},
                      EditCase{"InsertStopsWhenFull", "123456789", {kbHome, 'x'}, "123456789"},
                      EditCase{
                          "OverwriteWorksWhenFull", "123456789", {kbHome, kbIns, 'x'}, "x23456789"},
                      EditCase{"WordStarKeys", "abc", {kbEnd, kbCtrlS, kbCtrlG}, "ab"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST_F(InputLine, ShiftArrowsExtendTheSelection) {
    makeLine(20, 20);
    setText("hello");
    press(dialog, kbEnd);
    // End drops the selection and leaves the cursor at 5, which becomes the fixed end; two steps
    // left give 3 to 5. Backspace then removes both characters at once.
    press(dialog, kbLeft, kbLeftShift);
    press(dialog, kbLeft, kbLeftShift);
    EXPECT_EQ(line->selStart, 3);
    EXPECT_EQ(line->selEnd, 5);
    press(dialog, kbBack);
    EXPECT_EQ(text(), "hel");

    press(dialog, kbHome, kbRightShift);  // from the end back to the start: all of it
    EXPECT_EQ(line->selStart, 0);
    EXPECT_EQ(line->selEnd, 3);
    type(dialog, "Q");
    EXPECT_EQ(text(), "Q");
}

TEST_F(InputLine, InsKeySwitchesTheCursorToOverwrite) {
    makeLine(20, 20);
    // A new line starts in insert mode; the state flag is set while overwriting.
    EXPECT_FALSE(line->getState(sfCursorIns));
    press(dialog, kbIns);
    EXPECT_TRUE(line->getState(sfCursorIns));
    press(dialog, kbIns);
    EXPECT_FALSE(line->getState(sfCursorIns));
}

TEST_F(InputLine, KeysItDoesNotEditGoOnToTheDialog) {
    makeLine(20, 20);
    TEvent e = keyEvent(kbF1);
    // The event is passed to the line itself, so that its fate can be read from what: a handled
    // event is turned into evNothing, and an unhandled one stays evKeyDown for the dialog to use.
    line->handleEvent(e);
    EXPECT_EQ(e.what, evKeyDown);
    e = keyEvent(kbAltX);
    line->handleEvent(e);
    EXPECT_EQ(e.what, evKeyDown);
    e = keyEvent(kbUp);
    line->handleEvent(e);
    EXPECT_EQ(e.what, evKeyDown);
    e = keyEvent(kbLeft);
    line->handleEvent(e);
    EXPECT_EQ(e.what, evNothing);
}

TEST_F(InputLine, LongTextScrollsAndShowsArrowsAtTheEnds) {
    makeLine(8, 30);  // six cells of text between the arrow columns
    type(dialog, "abcdefghij");
    // The cursor stands at 10, behind the last character, and six cells are visible, so the text
    // begins at 10 - 6 = 4. On screen the cursor is at 10 - 4 + 1 = 7.
    EXPECT_EQ(line->firstPos, 4);
    EXPECT_EQ(rowOf(line, 0, 1, 6), "efghij");
    EXPECT_EQ(charOf(line, 0, 0), 0x11);  // more on the left
    EXPECT_EQ(attrOf(line, 0, 0), grayDialog::inputArrows);
    EXPECT_EQ(charOf(line, 7, 0), ' ');
    EXPECT_EQ(line->cursor.x, 7);

    press(dialog, kbHome);
    EXPECT_EQ(line->firstPos, 0);
    EXPECT_EQ(rowOf(line, 0, 1, 6), "abcdef");
    EXPECT_EQ(charOf(line, 0, 0), ' ');
    EXPECT_EQ(charOf(line, 7, 0), 0x10);  // more on the right
    EXPECT_EQ(attrOf(line, 7, 0), grayDialog::inputArrows);

    for (int i = 0; i < 6; ++i) press(dialog, kbRight);
    EXPECT_EQ(line->firstPos, 0);  // the cursor may stand on the arrow's cell
    EXPECT_EQ(line->cursor.x, 7);
    press(dialog, kbRight);
    EXPECT_EQ(line->curPos, 7);
    EXPECT_EQ(line->firstPos, 1);  // one more pushes the text one cell left
    EXPECT_EQ(rowOf(line, 0, 1, 6), "bcdefg");
}

TEST_F(InputLine, ClickPlacesTheCursorAndDoubleClickSelectsAll) {
    makeLine(20, 20);
    setText("hello world");
    click(dialog, line, TPoint{4, 0});
    // Column 4 less the arrow column is position 3, so the next character lands between "hel" and
    // "lo".
    EXPECT_EQ(line->curPos, 3);
    EXPECT_EQ(line->selStart, line->selEnd);
    type(dialog, "_");
    EXPECT_EQ(text(), "hel_lo world");

    click(dialog, line, TPoint{2, 0}, true);
    EXPECT_EQ(line->selStart, 0);
    // The inserted underscore has made the text 12 characters long.
    EXPECT_EQ(line->selEnd, 12);
}

TEST_F(InputLine, DragSelectsAndClickPastTheTextGoesToItsEnd) {
    makeLine(20, 20);
    setText("hello world");
    // Columns 1 and 6 are positions 0 and 5, which covers "hello" and leaves the space.
    drag(dialog, line, TPoint{1, 0}, TPoint{6, 0});
    EXPECT_EQ(line->selStart, 0);
    EXPECT_EQ(line->selEnd, 5);
    type(dialog, "bye");
    EXPECT_EQ(text(), "bye world");

    click(dialog, line, TPoint{18, 0});
    // Column 18 would be position 17, but "bye world" ends at 9 and the cursor stops there.
    EXPECT_EQ(line->curPos, 9);
}

TEST_F(InputLine, ClickOnAnArrowScrolls) {
    makeLine(8, 30);
    type(dialog, "abcdefghij");
    ASSERT_EQ(line->firstPos, 4);
    // Column 0 shows the left arrow at this point, so the click moves the view one cell instead of
    // placing the cursor in the text.
    click(dialog, line, TPoint{0, 0});
    EXPECT_EQ(line->firstPos, 3);
    EXPECT_EQ(rowOf(line, 0, 1, 6), "defghi");
}

TEST_F(InputLine, OptionsZeroMakeItDisplayOnly) {
    dialog = makeDialog();
    TInputLine* shown = new TInputLine(TRect(2, 2, 14, 3), 11);
    TInputLine* editable = new TInputLine(TRect(2, 4, 14, 5), 11);
    dialog->insert(shown);
    dialog->insert(editable);
    char lba[11] = "12345";
    shown->setData(lba);
    // Clearing the options makes the line unselectable: select has no effect on it, and selectNext
    // passes over it however often it is called.
    shown->options = 0;
    shown->select();
    EXPECT_FALSE(shown->getState(sfFocused));
    dialog->selectNext(False);
    dialog->selectNext(False);
    EXPECT_EQ(dialog->current, editable);

    type(dialog, "9");
    EXPECT_STREQ(shown->data, "12345");
    EXPECT_STREQ(editable->data, "9");
    dialog->drawView();
    EXPECT_EQ(rowOf(shown, 0, 0, 7), " 12345 ");
    EXPECT_EQ(attrOf(shown, 1, 0), grayDialog::inputNormal);  // never shown as selected
}

TEST_F(InputLine, DialogRecordHoldsEachLineWithItsNul) {
    dialog = makeDialog();
    dialog->insert(new TInputLine(TRect(2, 2, 12, 3), 5));
    dialog->insert(new TInputLine(TRect(2, 4, 12, 5), 3));
    // 5 + 3 bytes: the first line has offsets 0 to 4 and the second 5 to 7, in the order of
    // insertion.
    EXPECT_EQ(dialog->dataSize(), 8);
    char in[8] = {'1', '2', '3', '4', '\0', 'a', 'b', '\0'};
    dialog->setData(in);
    char out[8];
    std::memset(out, 'x', sizeof out);
    dialog->getData(out);
    // Compares all eight bytes, as a plain string comparison would stop at the first NUL.
    EXPECT_EQ(std::string(out, 8), std::string(in, 8));
}

TEST_F(InputLine, StreamsItsTextAndLimits) {
    makeLine(12, 9);
    setText("saved");
    std::stringbuf buf;
    opstream out(&buf);
    out << static_cast<const TStreamable*>(line);
    ASSERT_TRUE(out.good());

    ipstream in(&buf);
    TInputLine* copy = nullptr;
    in >> copy;
    ASSERT_NE(copy, nullptr);
    // The limit is stored apart from the text, so the copy still takes eight characters although
    // "saved" has five.
    EXPECT_EQ(copy->maxLen, 8);
    EXPECT_STREQ(copy->data, "saved");
    EXPECT_EQ(copy->size.x, 12);
    EXPECT_EQ(copy->dataSize(), 9);
    // The copy belongs to no dialog, so it is destroyed here.
    TObject::destroy(copy);
}

}  // namespace
