// The saved commands of the register window: save, load, execute, delete and another file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "regs/command_file.h"
#include "regs/register_send_values.h"
#include "regs/register_window.h"
#include "regs/register_window_commands.h"
#include "regs/register_window_state.h"
#include "regs/saved_command.h"
#include "regs/saved_command_list.h"
#include "regs_fixture.h"
#include "services/commands.h"
#include "services/config.h"
#include "tv/checkboxes.h"
#include "tv/desktop.h"
#include "tv/inputline.h"
#include "tv/program.h"
#include "tv/window.h"
#include "view_finder.h"

namespace {

// What saving identifyValues() under the description "Identify" must write: the data word, five
// registers of four digits, then device and command of two. It also serves as a complete
// one-command file.
constexpr const char* kIdentifyLine = "Identify= 0000 0000 0001 0000 0000 0000 a0 ec\r\n";

class SavedCommandWindowTest : public RegsFixture {
  protected:
    // The base set-up comes first because it creates the folder and sets commandFilePath. The file
    // must be written before the window opens, since opening reads it. Each test therefore starts
    // with one entry, Standby.
    void SetUp() override {
        RegsFixture::SetUp();
        writeFile(file("default.ini"),
                  "; bench\r\nStandby= 0000 0000 0000 0000 0000 0000 a0 e0\r\n");
        openWindow();
    }
    void describe(const std::string& text) {
        // Input lines in Tab order: eight read fields, the length, the description.
        TInputLine* line = nthView<TInputLine>(registerWindow, 9);
        ASSERT_NE(line, nullptr);
        // setData() takes a pointer to writable memory, so the converted text is held in a local
        // string.
        std::string cp = toCp866(text);
        line->setData(cp.data());
    }
    // Sets the global send values and then has the window redraw its fields from them. The
    // description is separate; see describe().
    void identifyValues() {
        registerSendValues.data = 0;
        const uint16_t r[7] = {0, 1, 0, 0, 0, 0xA0, 0xEC};
        for (int i = 0; i < 7; ++i) registerSendValues.values[i] = r[i];
        refreshRegisterWindow();
    }
    int entries() { return registerWindow->commands->getCount(); }
    // Execute, load and delete act on the focused entry, so tests call this first.
    void focusEntry(int n) { registerWindow->commandList->focusItem(n); }
};

TEST_F(SavedCommandWindowTest, OpeningReadsTheCommandFile) {
    ASSERT_EQ(entries(), 1);
    EXPECT_NE(screenDump().find(" Standby"), std::string::npos) << screenDump();
}

TEST_F(SavedCommandWindowTest, SaveAppendsTheLineAndKeepsTheFilesText) {
    identifyValues();
    describe("Identify");
    command(cmSaveCommand);
    EXPECT_EQ(entries(), 2);
    // Compares the whole file, so a changed comment or a reformatted Standby line would fail as
    // well.
    EXPECT_EQ(
        contentOf(file("default.ini")),
        std::string("; bench\r\nStandby= 0000 0000 0000 0000 0000 0000 a0 e0\r\n") + kIdentifyLine);
}

// In a file line the equals sign ends the description and the numbers follow, so a description
// containing one could not be told apart when read back.
TEST_F(SavedCommandWindowTest, DescriptionWithEqualsIsRefused) {
    const std::string before = contentOf(file("default.ini"));
    describe("a=b");
    // Queued before the command because the message box runs its loop inside command().
    reply([this] { backend_->injectKey(kbEnter); });
    command(cmSaveCommand);
    EXPECT_TRUE(modalShowed("Описание не может"));
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(contentOf(file("default.ini")), before);
}

TEST_F(SavedCommandWindowTest, LoadFillsTheEntryFieldsWithoutTouchingTheDrive) {
    focusEntry(0);
    // Forgets the port accesses made so far, so the empty record below speaks for the load alone.
    ports_->clear();
    command(cmLoadCommand);
    EXPECT_EQ(registerSendValues.values[5], 0xA0);
    EXPECT_EQ(registerSendValues.values[6], 0xE0);
    // The two-digit command value is shown right-aligned in a field of four columns.
    EXPECT_EQ(screenText(21, 10, 4), "  e0");
    EXPECT_TRUE(ports_->writes.empty());
}

TEST_F(SavedCommandWindowTest, ExecuteWritesTheEntryAsStoredWhateverTheStatus) {
    // IDENTIFY DEVICE leaves a sector waiting to be read, and issue() returns once BSY is clear,
    // with that data still pending.
    issue(0, 1, 0, 0, 0, 0xE0, 0xEC);  // DRQ set: the data word goes out all the same
    focusEntry(0);
    ports_->clear();
    press('x');
    // One 16-bit write of the data word and seven 8-bit writes to 1F1 to 1F7, so writes[6] is the
    // device register and writes[7] the command.
    ASSERT_EQ(ports_->writes.size(), 8u);
    EXPECT_EQ(ports_->writes[0], (PortWrite{kBase, 0, 16}));
    EXPECT_EQ(ports_->writes[6], (PortWrite{0x1F6, 0xA0, 8}));
    EXPECT_EQ(ports_->writes[7], (PortWrite{0x1F7, 0xE0, 8}));
}

// "Послать" and "Выполнить" send by one rule: with the LBA48 box the high bytes of registers
// 1..5 go first, and with "Авто" the read-back takes them through HOB.
TEST_F(SavedCommandWindowTest, TypedAndSavedSetsGoOutAlikeWithLba48AndAuto) {
    writeFile(file("wide.ini"), "Wide= 0000 1101 1202 1303 1404 1505 e0 e5\r\n");
    commandFilePath = file("wide.ini").string();
    // Changing commandFilePath alone does not reload the list; the window has to be told.
    registerWindowCommandFileChanged();
    ASSERT_EQ(entries(), 1);
    const uint16_t wide[7] = {0x1101, 0x1202, 0x1303, 0x1404, 0x1505, 0xE0, 0xE5};
    registerSendValues.data = 0;
    for (int i = 0; i < 7; ++i) registerSendValues.values[i] = wide[i];
    refreshRegisterWindow();
    // Bit 0 ticks the first box of a group.
    ushort on = 1;
    nthView<TCheckBoxes>(registerWindow, 0)->setData(&on);  // "Авто"
    nthView<TCheckBoxes>(registerWindow, 1)->setData(&on);  // LBA48
    // Fifteen writes: the data word, five high bytes, five low bytes, device, command and two to
    // the control port. Register 1 holds 1101, so 1F1 gets 11 and later 01. Control value 88 sets
    // the HOB bit, so the registers read back their high bytes; 08 clears it again for the low
    // ones.
    const std::vector<PortWrite> expected = {
        {kBase, 0, 16},   {0x1F1, 0x11, 8},    {0x1F2, 0x12, 8},   {0x1F3, 0x13, 8},
        {0x1F4, 0x14, 8}, {0x1F5, 0x15, 8},    {0x1F1, 0x01, 8},   {0x1F2, 0x02, 8},
        {0x1F3, 0x03, 8}, {0x1F4, 0x04, 8},    {0x1F5, 0x05, 8},   {0x1F6, 0xE0, 8},
        {0x1F7, 0xE5, 8}, {kControl, 0x88, 8}, {kControl, 0x08, 8}};
    // 'g' sends the typed values and 'x' the focused entry; both hold the same numbers, so one
    // expected list serves for both.
    for (ushort key : {ushort('g'), ushort('x')}) {
        focusEntry(0);
        // Cleared on each pass, so the second key cannot succeed on the value read back after the
        // first.
        registerState.readValues[2] = 0;
        ports_->clear();
        press(key);
        EXPECT_EQ(ports_->writes, expected) << char(key);
        EXPECT_EQ(registerState.readValues[2], 0x1303) << char(key);  // LBA low, HOB byte first
    }
}

TEST_F(SavedCommandWindowTest, DeletingTheOnlyEntryLeavesTheOtherText) {
    focusEntry(0);
    command(cmDeleteCommand);
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(contentOf(file("default.ini")), "; bench\r\n");
    command(cmDeleteCommand);  // nothing left: nothing happens
    command(cmExecuteCommand);
    // Compared again because neither command may rewrite the file when the list is empty.
    EXPECT_EQ(contentOf(file("default.ini")), "; bench\r\n");
}

TEST_F(SavedCommandWindowTest, UnwritableFileSaysSoAndKeepsTheEntry) {
    std::filesystem::create_directory(file("blocked.ini"));
    // The window is not told of the new path, so its list still holds Standby when the save fails.
    // The count of 2 below is Standby plus the new entry, which stays in the list although it was
    // not written.
    commandFilePath = file("blocked.ini").string();
    describe("New");
    reply([this] { backend_->injectKey(kbEnter); });
    command(cmSaveCommand);
    EXPECT_TRUE(modalShowed("Hевозможно открыть INI-файл"));
    EXPECT_EQ(entries(), 2);
}

TEST_F(SavedCommandWindowTest, ChoosingAFileInTheWindowReadsIt) {
    writeFile(file("other.ini"), kIdentifyLine);
    // The path is typed into the file dialog and confirmed with Enter, as replyText() does by
    // default.
    replyText(file("other.ini").string());
    command(cmSelectCommandFile);
    ASSERT_EQ(entries(), 1);
    EXPECT_EQ(registerWindow->commands->command(0)->values().description, "Identify");
    EXPECT_EQ(commandFilePath, file("other.ini").string());
}

// A FIFO is never opened (it would hang the program), a device or an oversized file never read
// whole: the window says what is wrong and shows an empty list.
TEST_F(SavedCommandWindowTest, ChoosingSomethingThatIsNoCommandFileSaysWhy) {
    ASSERT_EQ(::mkfifo(file("pipe.ini").c_str(), 0644), 0);
    // The link itself is an ordinary directory entry; the check has to look at the device behind
    // it, which never reaches an end of file.
    std::filesystem::create_symlink("/dev/zero", file("zero.ini"));
    // One byte over the limit, the smallest size that must be refused.
    writeFile(file("huge.ini"), std::string(kCommandFileMaxBytes + 1, ';'));
    struct Case {
        std::string path;
        const char* says;
    };
    for (const Case& c : {Case{file("pipe.ini").string(), "INI-файл не является обычным файлом"},
                          Case{file("zero.ini").string(), "INI-файл не является обычным файлом"},
                          Case{file("huge.ini").string(), "INI-файл слишком велик"}}) {
        SCOPED_TRACE(c.path);
        // Two replies in the order the dialogs appear: the path for the file dialog, then Enter
        // for the message box.
        replyText(c.path);
        reply([this] { backend_->injectKey(kbEnter); });
        command(cmSelectCommandFile);
        EXPECT_TRUE(modalShowed(c.says));
        EXPECT_EQ(entries(), 0);
        // A refused file still becomes the current command file; only its content is not taken.
        EXPECT_EQ(commandFilePath, c.path);
    }
    // The pipe must still be there, not replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(file("pipe.ini")));
}

TEST_F(SavedCommandWindowTest, ChoosingAFileFromTheMenuElsewhereReloadsTheOpenList) {
    // Another window is active, so the application's own handler takes the command.
    TProgram::deskTop->insert(new TWindow(TRect(10, 5, 40, 15), "other", 1));
    // Queued for the file dialog, which the application opens here rather than the register
    // window.
    replyText(file("new.ini").string());  // does not exist yet: it is created empty
    command(cmSelectCommandFile);
    EXPECT_TRUE(std::filesystem::exists(file("new.ini")));
    EXPECT_EQ(entries(), 0);
    // The next save writes only into the new file, and the old one keeps its command.
    describe("Fresh");
    // Makes the register window active again, so the save command reaches it instead of the other
    // window.
    registerWindow->select();
    command(cmSaveCommand);
    // The switch emptied the list, so the save must not carry the old file's entry over.
    EXPECT_EQ(contentOf(file("new.ini")).find("Standby"), std::string::npos);
    EXPECT_NE(contentOf(file("new.ini")).find("Fresh= "), std::string::npos);
    EXPECT_NE(contentOf(file("default.ini")).find("Standby"), std::string::npos);
}

}  // namespace
