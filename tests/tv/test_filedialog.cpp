/*
 * Drives a TFileDialog over a real temporary folder and checks the closing command, the chosen
 * path, the directory and the list. Most tests follow one order: make() builds the dialog, keys
 * are queued, and run() lets the modal loop consume them. When the queue is empty the starved
 * handler presses Esc, so a dialog that no choice has closed ends with cmCancel. A few tests skip
 * the modal loop and call the dialog or its views directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tv/button.h"
#include "tv/controls_fixture.h"
#include "tv/filedialog.h"
#include "tv/fileinfopane.h"
#include "tv/fileinputline.h"
#include "tv/filelist.h"
#include "tv/historylist.h"

namespace {

constexpr uchar kHistoryId = 100;

class FileDialog : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        initHistory();
        ASSERT_TRUE(tmp.ok());
        // The expected lists in the tests depend on these names. The five bytes of A.INI are the
        // size read back from the info pane, and .hidden.ini is there to prove that it is not
        // listed.
        tmp.write("b.ini", "bb");
        tmp.write("A.INI", "12345");
        tmp.write("c.txt");
        tmp.write(".hidden.ini");
        tmp.write("Makefile");
        tmp.write("sub/inner.ini");
        // Whatever a test leaves waiting ends with Esc, so no modal loop waits for ever.
        backend_->setStarvedHandler([this] {
            // The test's own hook runs before the Esc, while a message the dialog has put up can
            // still be read from the screen.
            if (onStarved) onStarved();
            backend_->injectKey(kbEsc);
        });
    }
    // Undoes SetUp in reverse: the dialog goes first, while the application still exists, and the
    // history goes last.
    void TearDown() override {
        if (dialog != nullptr) TObject::destroy(dialog);
        ControlsTest::TearDown();
        doneHistory();
    }

    // Overwrites the dialog pointer without destroying the earlier dialog, so a test that calls
    // this twice must destroy the first one itself.
    TFileDialog* make(const std::string& wildcard, ushort options = fdOpenButton) {
        dialog = new TFileDialog((tmp.dir() + wildcard).c_str(), cp866("Выбор файла"), "~N~ame",
                                 options, kHistoryId);
        return dialog;
    }
    ushort run() { return TProgram::deskTop->execView(dialog); }
    void typeLine(const char* utf8) {
        backend_->injectText(utf8);
        backend_->injectKey(kbEnter);
    }
    // The list's entries as the user sees them, in CP866. The length passed to getText leaves one
    // byte of the buffer for the terminating zero.
    std::vector<std::string> shown() {
        std::vector<std::string> names;
        for (int i = 0; i < dialog->fileList->range; ++i) {
            char text[300];
            dialog->fileList->getText(text, i, sizeof text - 1);
            names.emplace_back(text);
        }
        return names;
    }
    // Drops the closing slash, then cuts after the last one left: "/tmp/x/" becomes "/tmp/x" and
    // then "/tmp/".
    std::string parentOfTmp() {
        std::string d = tmp.dir();
        d.pop_back();
        return d.substr(0, d.rfind('/') + 1);
    }
    // Joins the rows without a separator and searches the result, so the text must be given in
    // CP866, as the cells hold it.
    bool screenHas(const std::string& cp866Text) {
        std::string all;
        for (int y = 0; y < TScreen::screenHeight; ++y)
            for (int x = 0; x < TScreen::screenWidth; ++x) all += static_cast<char>(charAt(x, y));
        return all.find(cp866Text) != std::string::npos;
    }

    TempFolder tmp;
    TFileDialog* dialog = nullptr;
    // Called each time the input runs out. It stays empty unless a test sets it.
    std::function<void()> onStarved;
};

TEST_F(FileDialog, ListsMatchingFilesThenDirectoriesThenParent) {
    make("*.ini");
    EXPECT_EQ(dialog->directory, tmp.dir());
    EXPECT_STREQ(dialog->wildCard, "*.ini");
    EXPECT_EQ(shown(), (std::vector<std::string>{"A.INI", "b.ini", "sub/", "../"}));
    EXPECT_STREQ(dialog->fileName->data, "*.ini");
    EXPECT_EQ(dialog->current, dialog->fileName);
}

TEST_F(FileDialog, ButtonsFollowTheOptionsAndTheFirstIsTheDefault) {
    make("*.ini", fdOpenButton | fdOKButton | fdReplaceButton | fdClearButton | fdHelpButton);
    std::vector<std::pair<std::string, ushort>> buttons;
    std::vector<int> tops;
    TButton* first = nullptr;
    // The views come in the reverse of the expected order, so each button is put at the front. For
    // the same reason "first" is overwritten until it holds the last button visited, which is the
    // top one.
    dialog->forEachView([&](TView* v) {
        if (auto* b = dynamic_cast<TButton*>(v)) {
            buttons.insert(buttons.begin(), {b->title, b->command});
            tops.insert(tops.begin(), b->origin.y);
            first = b;
        }
    });
    // Open and OK send the same command. Cancel has no option flag and appears anyway.
    EXPECT_EQ(buttons, (std::vector<std::pair<std::string, ushort>>{{"~O~pen", cmFileOpen},
                                                                    {"O~K~", cmFileOpen},
                                                                    {"~R~eplace", cmFileReplace},
                                                                    {"~C~lear", cmFileClear},
                                                                    {"Cancel", cmCancel},
                                                                    {"~H~elp", cmHelp}}));
    // The buttons stand three rows apart with no gaps, from row 3 to row 18.
    EXPECT_EQ(tops, (std::vector<int>{3, 6, 9, 12, 15, 18}));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->amDefault);
    EXPECT_EQ(fdOKButton, 0x0001);
    EXPECT_EQ(fdOpenButton, 0x0002);
    EXPECT_EQ(fdReplaceButton, 0x0004);
    EXPECT_EQ(fdClearButton, 0x0008);
    EXPECT_EQ(fdHelpButton, 0x0010);
}

TEST_F(FileDialog, TypedNameEndsWithAFullPath) {
    make("*.ini");
    typeLine("b.ini");
    EXPECT_EQ(run(), cmFileOpen);
    EXPECT_EQ(dialog->getFileName(), tmp.dir() + "b.ini");
    // The record is dataSize() bytes long, which is MAXPATH, so a smaller buffer would not do.
    char rec[MAXPATH];
    dialog->getData(rec);
    EXPECT_EQ(std::string(rec), tmp.dir() + "b.ini");
    EXPECT_EQ(dialog->dataSize(), MAXPATH);
    // What was typed is kept in the history list of the dialog.
    ASSERT_GE(historyCount(kHistoryId), 1);
    EXPECT_STREQ(historyStr(kHistoryId, historyCount(kHistoryId) - 1), "b.ini");
}

TEST_F(FileDialog, NameWithoutExtensionTakesTheWildcardsOne) {
    make("*.ini");
    // No file called "new" exists, so the extension of "*.ini" is added. Makefile in the next test
    // does exist and is taken as typed.
    typeLine("new");
    EXPECT_EQ(run(), cmFileOpen);
    EXPECT_EQ(dialog->getFileName(), tmp.dir() + "new.ini");
}

TEST_F(FileDialog, ExistingFileWithoutExtensionKeepsItsName) {
    make("*.ini");
    typeLine("Makefile");
    EXPECT_EQ(run(), cmFileOpen);
    EXPECT_EQ(dialog->getFileName(), tmp.dir() + "Makefile");
}

TEST_F(FileDialog, DotDotGoesUpAndTheListFollows) {
    make("*.ini");
    typeLine("..");
    EXPECT_EQ(run(), cmCancel);  // the directory changed; Esc ended the dialog afterwards
    EXPECT_EQ(dialog->directory, parentOfTmp());
    // Removing the parent's path leaves the folder's own name with its slash, the form in which
    // shown() gives a directory.
    std::string tmpName = tmp.dir().substr(parentOfTmp().size());
    std::vector<std::string> names = shown();
    EXPECT_NE(std::find(names.begin(), names.end(), tmpName), names.end()) << tmpName;
}

TEST_F(FileDialog, TypedWildcardListsThroughIt) {
    make("*.ini");
    typeLine("*.txt");
    // A wildcard changes the list but does not close the dialog. The Esc from the starved handler
    // ends the run, so its result says nothing here.
    run();
    EXPECT_STREQ(dialog->wildCard, "*.txt");
    EXPECT_EQ(dialog->directory, tmp.dir());
    EXPECT_EQ(shown(), (std::vector<std::string>{"c.txt", "sub/", "../"}));
}

TEST_F(FileDialog, TypedDirectoryWithWildcardChangesBoth) {
    make("*.ini");
    typeLine((tmp.dir() + "sub/*.*").c_str());
    run();
    EXPECT_EQ(dialog->directory, tmp.dir() + "sub/");
    EXPECT_STREQ(dialog->wildCard, "*.*");
    EXPECT_EQ(shown(), (std::vector<std::string>{"inner.ini", "../"}));
}

TEST_F(FileDialog, TypedFullPathOfAFileIsTheResult) {
    make("*.ini");
    typeLine((tmp.dir() + "sub/inner.ini").c_str());
    EXPECT_EQ(run(), cmFileOpen);
    EXPECT_EQ(dialog->getFileName(), tmp.dir() + "sub/inner.ini");
}

TEST_F(FileDialog, PathsLongerThan79CharactersWork) {
    // The three folders add 100 characters and "deep.ini" another 8, so the full path passes 120
    // when the temporary folder's path is longer than 12.
    std::string deep =
        "a_directory_with_a_rather_long_name/another_directory_with_a_long_name/"
        "and_a_third_level_to_be_sure/";
    tmp.write(deep + "deep.ini", "x");
    std::string full = tmp.dir() + deep + "deep.ini";
    ASSERT_GT(full.size(), 120u);

    make("*.ini");
    typeLine((tmp.dir() + deep).c_str());  // a directory: the dialog changes to it
    typeLine((tmp.dir() + deep + "deep.ini").c_str());
    // After the change the list has the focus; Alt+N goes back to the name line.
    backend_->injectKey(kbAltN);
    typeLine(full.c_str());
    EXPECT_EQ(run(), cmFileOpen);
    EXPECT_EQ(dialog->directory, tmp.dir() + deep);
    EXPECT_EQ(dialog->getFileName(), full);
    char rec[MAXPATH];
    dialog->getData(rec);
    EXPECT_EQ(std::string(rec), full);
}

TEST_F(FileDialog, ChoosingADirectoryInTheListEntersIt) {
    make("*.ini");
    backend_->injectKey(kbTab);    // to the file list
    backend_->injectKey(kbDown);   // b.ini
    backend_->injectKey(kbDown);   // sub/
    backend_->injectKey(kbEnter);  // the name line holds "sub/*.ini": list it
    backend_->injectKey(kbEnter);  // the name line now holds inner.ini: take it
    EXPECT_EQ(run(), cmFileOpen);
    EXPECT_EQ(dialog->directory, tmp.dir() + "sub/");
    EXPECT_EQ(dialog->getFileName(), tmp.dir() + "sub/inner.ini");
}

TEST_F(FileDialog, FocusedEntryFillsTheNameLineAndTheInfoPane) {
    make("*.ini");
    TProgram::deskTop->insert(dialog);
    dialog->fileList->select();
    dialog->fileList->focusItem(0);
    EXPECT_STREQ(dialog->fileName->data, "A.INI");
    dialog->fileList->focusItem(2);
    // A directory is joined with the current wildcard, so that Enter on the name line lists it
    // with the same filter.
    EXPECT_STREQ(dialog->fileName->data, "sub/*.ini");

    dialog->fileList->focusItem(0);
    TFileInfoPane* pane = nullptr;
    dialog->forEachView([&](TView* v) {
        if (auto* p = dynamic_cast<TFileInfoPane*>(v)) pane = p;
    });
    ASSERT_NE(pane, nullptr);
    dialog->drawView();
    std::string path = tmp.dir() + "*.ini";
    EXPECT_EQ(rowOf(pane, 0, 1, static_cast<int>(path.size())), path);
    EXPECT_EQ(rowOf(pane, 1, 1, 5), "A.INI");
    // The size starts at column 14, and the four blanks show that no other digit follows it.
    EXPECT_EQ(rowOf(pane, 1, 14, 5), "5    ");
    EXPECT_EQ(attrOf(pane, 1, 1), grayDialog::infoPane);
    // The dialog was inserted by hand rather than by execView, so it is taken out again before
    // TearDown destroys it.
    TProgram::deskTop->remove(dialog);
}

TEST_F(FileDialog, SpaceOnAFileInTheListChoosesIt) {
    make("*.ini");
    backend_->injectKey(kbTab);
    backend_->injectKey(kbDown);
    backend_->injectText(" ");
    // Choosing from the list ends with cmOK, while Enter on the name line ends with cmFileOpen.
    EXPECT_EQ(run(), cmOK);
    EXPECT_EQ(dialog->getFileName(), tmp.dir() + "b.ini");
}

TEST_F(FileDialog, TypingInTheListFindsAName) {
    // Makefile has no extension and would be missing from a "*.ini" list.
    make("*.*");
    backend_->injectKey(kbTab);
    // The search ignores case, so "ma" lands on Makefile. The space then chooses the entry instead
    // of extending the search.
    backend_->injectText("ma");
    backend_->injectText(" ");
    EXPECT_EQ(run(), cmOK);
    EXPECT_EQ(dialog->getFileName(), tmp.dir() + "Makefile");
}

TEST_F(FileDialog, MissingDirectoryIsReportedAndNothingChanges) {
    make("*.ini");
    bool reported = false;
    // This can run again after Esc has closed the message and the dialog waits once more, so the
    // flag is set but never cleared.
    onStarved = [&] {
        if (screenHas("Invalid drive or directory")) reported = true;
    };
    typeLine("/no/such/directory/*.ini");
    EXPECT_EQ(run(), cmCancel);
    EXPECT_TRUE(reported);
    EXPECT_EQ(dialog->directory, tmp.dir());
    EXPECT_STREQ(dialog->wildCard, "*.ini");
}

TEST_F(FileDialog, NameInAMissingDirectoryIsReported) {
    make("*.ini");
    bool reported = false;
    onStarved = [&] {
        if (screenHas("Invalid file name")) reported = true;
    };
    // Without a wildcard the path is taken as a file name, so the message differs from the one in
    // the previous test.
    typeLine("/no/such/directory/file.ini");
    EXPECT_EQ(run(), cmCancel);
    EXPECT_TRUE(reported);
}

TEST_F(FileDialog, StreamedDialogListsItsDirectoryAgain) {
    make("*.ini");
    std::stringbuf buf;
    opstream out(&buf);
    out << static_cast<const TStreamable*>(dialog);
    ipstream in(&buf);
    TFileDialog* copy = nullptr;
    in >> copy;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->directory, tmp.dir());
    EXPECT_STREQ(copy->wildCard, "*.ini");
    ASSERT_NE(copy->fileName, nullptr);
    ASSERT_NE(copy->fileList, nullptr);
    // The four entries are A.INI, b.ini, sub/ and the parent.
    EXPECT_EQ(copy->fileList->range, 4);
    EXPECT_EQ(copy->fileName->maxLen, MAXPATH - 1);
    // TearDown only knows the dialog made by make(), so the copy must be destroyed here.
    TObject::destroy(copy);
}

TEST_F(FileDialog, NamesAreShownInCp866AndChosenByTheirHostName) {
    tmp.write("отчёт.ini", "");
    tmp.write("日本.ini", "");
    make("*.ini");
    std::vector<std::string> names = shown();
    EXPECT_NE(std::find(names.begin(), names.end(), toCp866("отчёт.ini")), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "??.ini"), names.end());

    // Space on each of the two in turn: both come back as the real host paths.
    for (const char* hostName : {"отчёт.ini", "日本.ini"}) {
        TObject::destroy(dialog);
        make("*.ini");
        int index = -1;
        for (int i = 0; i < dialog->fileList->range; ++i)
            if (std::string(dialog->fileList->list()->at(i)->name) == hostName) index = i;
        ASSERT_GE(index, 0) << hostName;
        backend_->injectKey(kbTab);
        // The list starts at entry 0, so the index is also the number of Down keys needed.
        for (int i = 0; i < index; ++i) backend_->injectKey(kbDown);
        backend_->injectText(" ");
        EXPECT_EQ(run(), cmOK);
        EXPECT_EQ(dialog->getFileName(), tmp.dir() + hostName);
    }
}

TEST_F(FileDialog, SetDataWithAWildcardRelistsAtOnce) {
    make("*.ini");
    char rec[MAXPATH] = "*.txt";
    // No event loop runs here: setData itself must read the list again and leave the name line
    // current.
    dialog->setData(rec);
    EXPECT_STREQ(dialog->wildCard, "*.txt");
    EXPECT_EQ(shown(), (std::vector<std::string>{"c.txt", "sub/", "../"}));
    EXPECT_EQ(dialog->current, dialog->fileName);
}

}  // namespace
