// MORV as a new user meets it: the real binary on the virtual PC, in an empty folder, driven
// through a terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "app/default_config_bytes.h"
#include "services/config.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The last line that is not empty, since a captured screen can end in empty rows. A row holding
// only blanks still counts as a line.
std::string lastLine(const std::string& screen) {
    std::istringstream lines(screen);
    std::string line, last;
    while (std::getline(lines, line)) {
        if (!line.empty()) last = line;
    }
    return last;
}

// Passed to waitFor as the sign that MORV is ready for keys. It wants both the menu on the top row
// and the register status on the last one, so a half-drawn screen does not pass. The comparison
// with 0 ties the status text to the start of its row.
bool firstScreenComplete(const std::string& screen) {
    const std::string top = screen.substr(0, screen.find('\n'));
    return top.find("Файл") != std::string::npos && top.find("Kонфигурация") != std::string::npos &&
           lastLine(screen).find(
               " 170h M   BSY RDY DWF DSC DRQ COR INX ERR   |   BBK UNC 0 IDNF "
               "0 ABRT T0NF AMNF") == 0;
}

class MorvEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(temp_.ok()); }
    // A machine whose secondary master never finishes STANDBY IMMEDIATE, and settings that
    // give up waiting after one second.
    void prepareBusyDrive() {
        std::ofstream(folder_ / "busy.profile") << "[channel secondary]\n"
                                                   "base 170\n"
                                                   "control 376\n"
                                                   "\n"
                                                   "[drive secondary master]\n"
                                                   "model \"STUCK TRAINING DISK\"\n"
                                                   "sectors 1000000\n"
                                                   "fault busy command E0\n";
        ConfigRecord record = defaultConfigRecord();
        record.bsyTimeout = 1;
        ASSERT_TRUE(writeConfigFile((folder_ / kConfigFileName).string(), record));
    }
    static std::string morvCommand(const std::string& arguments = "") {
        return std::string(MORV_BINARY) + " " + arguments;
    }
    // A session that starts in the test's folder.
    TmuxSession::Options inTestFolder() const {
        TmuxSession::Options options;
        options.folder = folder_.string();
        return options;
    }
    // The menu "Bинт" (its hot letter is a Latin B), down to "Остановка шпинделя".
    static void chooseSpindleStop(TmuxSession& pane) {
        pane.sendKey("M-b");
        ASSERT_TRUE(pane.waitForText("Остановка шпинделя"));
        pane.sendKeys({"Down", "Down", "Down", "Down", "Down", "Enter"});
    }
    // MORV has ended with `code`, and the pane has shown all it wrote.
    static void expectExit(TmuxSession& pane, int code) {
        ASSERT_TRUE(pane.waitForExit()) << pane.capture();
        EXPECT_EQ(pane.exitCode(), code) << pane.capture();
    }
    TempFolder temp_;
    const fs::path& folder_ = temp_.path();
};

TEST_F(MorvEndToEnd, FirstStartThenAltXSavesTheDefaults) {
    {
        // The inner block ends the session before the files are examined, so the checks below see
        // what MORV left behind after its exit.
        TmuxSession pane(morvCommand(), inTestFolder());
        ASSERT_TRUE(pane.waitFor(firstScreenComplete)) << pane.capture();
        pane.sendKey("M-x");
        expectExit(pane, 0);
    }
    EXPECT_EQ(fileBytes(folder_ / "morv.cfg"), expectedDefaultConfigBytes());
    EXPECT_TRUE(fs::exists(folder_ / "default.ini"));
    EXPECT_EQ(fs::file_size(folder_ / "default.ini"), 0u);
}

TEST_F(MorvEndToEnd, SoftResetThenSpindleStop) {
    TmuxSession pane(morvCommand(), inTestFolder());
    ASSERT_TRUE(pane.waitFor(firstScreenComplete)) << pane.capture();
    pane.sendKey("M-r");
    chooseSpindleStop(pane);
    EXPECT_TRUE(pane.waitForText("Шпиндель остановлен")) << pane.capture();
    pane.sendKey("Enter");
    // Waits for the message to leave the screen, so that Alt-X is not sent while it is still
    // shown.
    EXPECT_TRUE(pane.waitFor([](const std::string& s) {
        return s.find("Шпиндель остановлен") == std::string::npos;
    })) << pane.capture();
    pane.sendKey("M-x");
    expectExit(pane, 0);
}

TEST_F(MorvEndToEnd, DriveThatStaysBusyBringsUpTheBsyDialog) {
    prepareBusyDrive();
    TmuxSession pane(morvCommand("--sim=busy.profile"), inTestFolder());
    ASSERT_TRUE(pane.waitFor(firstScreenComplete)) << pane.capture();
    chooseSpindleStop(pane);
    ASSERT_TRUE(pane.waitForText("Ожидание BSY")) << pane.capture();
    // One snapshot serves all the checks, so the three texts must be on the screen at the same
    // time.
    const std::string dialog = pane.capture();
    for (const char* text : {"Винт не освободился за 1 секунд", "Продолжить ожидание",
                             "Прервать выполнение команды", "Аварийный выход из программы"}) {
        EXPECT_NE(dialog.find(text), std::string::npos) << text << "\n" << dialog;
    }
    pane.sendKey("Enter");  // "Прервать выполнение команды" is preset
    EXPECT_TRUE(pane.waitForText("Ошибка остановки шпинделя")) << pane.capture();
    pane.sendKey("Enter");
    pane.sendKey("M-x");
    // Giving up the command leaves the program running, so it still ends normally with 0, unlike
    // the emergency exit with its code 8.
    expectExit(pane, 0);
}

TEST_F(MorvEndToEnd, EmergencyExitEndsWithCodeEightAndAUsableTerminal) {
    prepareBusyDrive();
    const fs::path settings = folder_ / "morv.cfg";
    // 24 * 365 hours puts the file's time a year back. A rewrite with identical bytes would then
    // still show as a newer time, which comparing the content alone would miss.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    fs::last_write_time(settings, longAgo);
    const std::vector<uint8_t> before = fileBytes(settings);

    TmuxSession pane(morvCommand("--sim=busy.profile"), inTestFolder());
    ASSERT_TRUE(pane.waitFor(firstScreenComplete)) << pane.capture();
    chooseSpindleStop(pane);
    ASSERT_TRUE(pane.waitForText("Аварийный выход из программы")) << pane.capture();
    // One Down leads from the preset "Прервать выполнение команды" to the emergency exit.
    pane.sendKeys({"Down", "Enter"});
    expectExit(pane, 8);

    // Back in the shell on the normal screen, the line discipline as it was.
    const std::string screen = pane.capture();
    EXPECT_EQ(screen.find("Ожидание BSY"), std::string::npos) << screen;
    // Built by appending: g++ 12 at -O3 sees a false overlap in " " + string (-Wrestrict).
    std::string stty(1, ' ');
    stty += pane.sttyAfterExit();
    stty += ' ';
    // With line breaks turned into blanks and a blank at either end, each setting stands between
    // blanks. The search for " echo " then finds the setting when it is on, but not "-echo", which
    // is how stty shows it when off.
    for (char& c : stty) c = c == '\n' ? ' ' : c;
    for (const char* flag : {" icanon ", " echo ", " isig "}) {
        EXPECT_NE(stty.find(flag), std::string::npos) << flag << "\n" << stty;
    }
    // Nothing saved.
    EXPECT_EQ(fs::last_write_time(settings), longAgo);
    EXPECT_EQ(fileBytes(settings), before);
}

// The command line outside the screen.
struct Outcome {
    // The exit status, or -1 if the command could not be started or did not exit normally, for
    // instance when a signal ended it.
    int code;
    std::string output;
};

// Collects standard output only, so callers that also want the error messages add 2>&1 to the
// command. The pipe is read to its end before pclose, which waits for the command and yields its
// status.
Outcome runShell(const std::string& command) {
    Outcome outcome{-1, ""};
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            outcome.output.append(buffer, got);
        }
        const int status = ::pclose(pipe);
        outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return outcome;
}

// For runs that end without opening the screen, as standard output is a pipe here. The arguments
// are not quoted, so the shell splits them into words: "f a.ini b.ini" arrives as three. The &&
// keeps MORV from running elsewhere if the folder cannot be entered.
Outcome runMorv(const std::string& arguments, const fs::path& folder) {
    return runShell("cd '" + folder.string() + "' && " + MORV_BINARY + " " + arguments + " 2>&1");
}

TEST_F(MorvEndToEnd, VersionHelpAndBadOptions) {
    // The last entry puts the option after a positional argument, where it must work just the
    // same.
    for (const char* option : {"--version", "-V", "s --version"}) {
        const Outcome version = runMorv(option, folder_);
        EXPECT_EQ(version.code, 0) << option;
        EXPECT_EQ(version.output, "morv 3.1\n") << option;
    }
    for (const char* option : {"--help", "-h", "s --help", "s a.ini -h"}) {
        const Outcome help = runMorv(option, folder_);
        EXPECT_EQ(help.code, 0) << option;
        EXPECT_EQ(help.output.find("Usage: morv [OPTION]... [p|f|s|other] [COMMAND-FILE]"), 0u)
            << option << "\n"
            << help.output;
    }
    struct Bad {
        const char* arguments;
        // The part of the message that names the offending argument.
        const char* named;
    };
    for (const Bad& bad : {Bad{"--frobnicate f", "'--frobnicate'"}, Bad{"f a.ini b.ini", "'b.ini'"},
                           Bad{"f --com1", "'--com1' requires an argument"},
                           Bad{"s --direct=yes", "'--direct' doesn't allow an argument"}}) {
        const Outcome outcome = runMorv(bad.arguments, folder_);
        EXPECT_EQ(outcome.code, 2) << bad.arguments;
        // One line naming the fault, then the hint, and nothing else (no usage text).
        const std::string hint = "\nTry 'morv --help' for more information.\n";
        EXPECT_EQ(outcome.output.rfind("morv: ", 0), 0u) << outcome.output;
        // Must hold before the next line: with a shorter output the subtraction would wrap around
        // and substr would throw.
        ASSERT_GT(outcome.output.size(), hint.size()) << outcome.output;
        EXPECT_EQ(outcome.output.substr(outcome.output.size() - hint.size()), hint);
        // The hint begins with the line break that closes the error line and ends with its own,
        // which makes two. A third would mean extra text.
        EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'), 2)
            << outcome.output;
        EXPECT_NE(outcome.output.find(bad.named), std::string::npos) << bad.arguments << "\n"
                                                                     << outcome.output;
    }
    // Nothing started: no settings, no command file, no file named after an option.
    EXPECT_TRUE(fs::is_empty(folder_));
}

// A profile after a blank is a profile, wherever the option stands.
TEST_F(MorvEndToEnd, ProfileAfterABlankAndOptionsAfterTheArguments) {
    // The message must name the profile, which shows that the word after --sim was taken as its
    // value and not as the command file.
    const Outcome missing = runMorv("s --sim no-such.profile", folder_);
    EXPECT_EQ(missing.code, 2) << missing.output;
    EXPECT_NE(missing.output.find("no-such.profile"), std::string::npos) << missing.output;
    // Has to come before prepareBusyDrive, which puts two files into the folder.
    EXPECT_TRUE(fs::is_empty(folder_));

    prepareBusyDrive();
    TmuxSession pane(morvCommand("s --sim busy.profile"), inTestFolder());
    ASSERT_TRUE(pane.waitFor(firstScreenComplete)) << pane.capture();
    chooseSpindleStop(pane);
    EXPECT_TRUE(pane.waitForText("Ожидание BSY")) << pane.capture();  // the busy drive is there
    pane.sendKey("Enter");
    ASSERT_TRUE(pane.waitForText("Ошибка остановки шпинделя")) << pane.capture();
    pane.sendKey("Enter");
    pane.sendKey("M-x");
    expectExit(pane, 0);
    // Had the option been taken for the command file, a file of that name could have appeared.
    EXPECT_FALSE(fs::exists(folder_ / "--sim"));
}

// Without a terminal on both sides MORV says which side is wrong and writes nothing.
TEST_F(MorvEndToEnd, NoTerminalIsNamedAndNothingIsWritten) {
    struct Case {
        std::string redirect;
        const char* says;
    };
    const Case cases[] = {
        {"< /dev/null", "standard input is not a terminal"},
        {"> " + (folder_ / "out.txt").string(), "standard output is not a terminal"},
    };
    // Each case takes away one side and leaves the other on the pane's terminal. In the second,
    // standard output goes to out.txt, so the message has to reach the pane by another way, such
    // as standard error.
    for (const Case& c : cases) {
        TmuxSession pane(morvCommand() + " " + c.redirect, inTestFolder());
        ASSERT_TRUE(pane.waitForExit()) << pane.capture();
        EXPECT_EQ(pane.exitCode(), 1) << pane.capture();
        EXPECT_TRUE(pane.shows(c.says)) << pane.capture();
        EXPECT_FALSE(pane.shows("TERM")) << pane.capture();
        EXPECT_FALSE(fs::exists(folder_ / "morv.cfg"));
        EXPECT_FALSE(fs::exists(folder_ / "default.ini"));
    }
    // Both sides taken from a pipe.
    const Outcome piped =
        runShell("cd '" + folder_.string() + "' && " + MORV_BINARY + " < /dev/null 2>&1 | cat");
    EXPECT_EQ(piped.code, 0);  // cat's
    EXPECT_NE(piped.output.find("standard input and standard output are not a terminal"),
              std::string::npos)
        << piped.output;
    EXPECT_FALSE(fs::exists(folder_ / "morv.cfg"));
}

// A morv.cfg that cannot be read is said so and never overwritten, also at Alt-X.
TEST_F(MorvEndToEnd, UnreadableSettingsAreNotOverwritten) {
    // A directory under the settings' name cannot be read as a file even by root, whom permission
    // bits would not stop. The file inside makes any replacement visible: its 4 bytes, "kept",
    // must still be there at the end.
    fs::create_directory(folder_ / "morv.cfg");
    std::ofstream(folder_ / "morv.cfg" / "inside") << "kept";
    TmuxSession pane(morvCommand(), inTestFolder());
    ASSERT_TRUE(pane.waitForText("morv.cfg не читается")) << pane.capture();
    pane.sendKey("Enter");
    ASSERT_TRUE(pane.waitForTextGone("morv.cfg не читается")) << pane.capture();
    pane.sendKey("M-x");
    expectExit(pane, 0);
    EXPECT_TRUE(fs::is_directory(folder_ / "morv.cfg"));
    EXPECT_EQ(fileBytes(folder_ / "morv.cfg" / "inside").size(), 4u);
}

// Where a user looks before sending a command, and in the About box: which PC this is.
TEST_F(MorvEndToEnd, ScreenSaysItIsTheVirtualPc) {
    TmuxSession pane(morvCommand(), inTestFolder());
    ASSERT_TRUE(pane.waitFor(firstScreenComplete)) << pane.capture();
    pane.sendKeys({"F10", "Enter"});  // the menu "Файл"
    ASSERT_TRUE(pane.waitForText("О программе")) << pane.capture();
    // Three Down presses lead to "О программе", so this depends on the order of the entries in the
    // menu.
    pane.sendKeys({"Down", "Down", "Down", "Enter"});
    EXPECT_TRUE(pane.waitForText("Машина: виртуальный ПК")) << pane.capture();
    pane.sendKey("Enter");
    ASSERT_TRUE(pane.waitForTextGone("Машина:")) << pane.capture();
    pane.sendKey("F9");
    EXPECT_TRUE(pane.waitForText("Регистры винта - виртуальный ПК")) << pane.capture();
    pane.sendKey("M-x");
    expectExit(pane, 0);
}

TEST_F(MorvEndToEnd, BadProfileNamesItsLine) {
    std::ofstream(folder_ / "bad.profile") << "[channel secondary]\nbase 170\nbogus 1\n";
    const Outcome outcome = runMorv("--sim=bad.profile", folder_);
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.output.find("line 3"), std::string::npos) << outcome.output;
    EXPECT_FALSE(fs::exists(folder_ / "morv.cfg"));
}

// A file a profile names that is no regular file, and a PCI address out of range, refuse the
// profile before anything starts.
TEST_F(MorvEndToEnd, ProfileNamingAFolderAsNvStateOrAnOutOfRangePciAddressIsRefused) {
    fs::create_directory(folder_ / "state");
    struct Case {
        const char* profile;
        const char* said;
    };
    const Case cases[] = {
        {"[channel p]\nbase 1F0\ncontrol 3F6\n[drive p master]\nsectors 100\nnv-state state\n",
         "it is a folder, not a regular file"},
        {"[pci 0:9.0]\nbar0 io D000 8\nbar1 io D400 4\n[channel x]\npci 100000000:9.0\n",
         "line 5: '100000000:9.0' is not bus:device.function"},
    };
    for (const Case& c : cases) {
        std::ofstream(folder_ / "named.profile") << c.profile;
        const Outcome outcome = runMorv("--sim=named.profile", folder_);
        EXPECT_EQ(outcome.code, 2) << c.profile << outcome.output;
        EXPECT_NE(outcome.output.find(c.said), std::string::npos) << outcome.output;
        EXPECT_FALSE(fs::exists(folder_ / "morv.cfg"));
    }
}

// --direct needs root: as an ordinary user MORV says so and touches nothing.
TEST_F(MorvEndToEnd, DirectWithoutRootIsRefused) {
    // Asks whether the user nobody can reach and execute the binary, which a build folder closed
    // to others would prevent. The test below runs this only as root, since runuser needs root to
    // change the user.
    const std::string canRun =
        "runuser -u nobody -- test -x " + std::string(MORV_BINARY) + " >/dev/null 2>&1";
    if (::getuid() != 0 || std::system(canRun.c_str()) != 0) {
        GTEST_SKIP() << "needs root, runuser, and a build an ordinary user can run";
    }
    // Starts from / because the ordinary user may have no access to the current folder. The
    // expected code is 1, as with a missing terminal, and not the 2 of a wrong command line.
    const Outcome outcome =
        runShell("cd / && runuser -u nobody -- " + std::string(MORV_BINARY) + " --direct 2>&1");
    EXPECT_EQ(outcome.code, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("root"), std::string::npos) << outcome.output;
}

}  // namespace
