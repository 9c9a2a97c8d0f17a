// The terminals people run the program in: under each TERM a table of keys sent by tmux (as xterm
// encodes them, whatever the terminfo entry names) reaches the program as the PC's key codes, a
// mouse report is a click and never text, a terminal too small for the screen still lets the
// user leave, and the terminal's modes come back after every fatal signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>

#include "support/case_name.h"
#include "support/tmux_session.h"

namespace {

constexpr auto kDeadline = TmuxSession::kDeadline;

std::unique_ptr<TmuxSession> startDemo(const std::string& term, const std::string& args = "",
                                       int columns = 80, int rows = 25) {
    TmuxSession::Options options;
    options.columns = columns;
    options.rows = rows;
    // Under a sanitizer build, leaks of the console mouse library ncurses loads for TERM=linux
    // are its own (the full unwind lets the suppression see ncurses under that library).
    options.environment = {{"TERM", term},
                           {"ASAN_OPTIONS", "fast_unwind_on_malloc=0"},
                           {"LSAN_OPTIONS", std::string("suppressions=") + MORV_SOURCE_DIR +
                                                "/tests/tv/demo/ncurses_gpm.supp"}};
    return std::make_unique<TmuxSession>(std::string(TV_DEMO_BINARY) + args, options);
}

struct KeyCase {
    const char* tmuxName;
    unsigned keyCode, shiftState;
};

// Shift 0002, Ctrl 0004, Alt 0008.
constexpr KeyCase kKeyTable[] = {
    {"F1", 0x3B00, 0},      {"F5", 0x3F00, 0},      {"F10", 0x4400, 0},    {"F12", 0x8600, 0},
    {"S-F1", 0x5400, 2},    {"S-F5", 0x5800, 2},    {"C-F2", 0x5F00, 4},   {"C-F6", 0x6300, 4},
    {"C-F12", 0x8A00, 4},   {"M-F3", 0x6A00, 8},    {"M-F10", 0x7100, 8},  {"Up", 0x4800, 0},
    {"S-Up", 0x4800, 2},    {"C-Left", 0x7300, 4},  {"M-Down", 0xA000, 8}, {"Home", 0x4700, 0},
    {"C-Home", 0x7700, 4},  {"End", 0x4F00, 0},     {"C-End", 0x7500, 4},  {"PPage", 0x4900, 0},
    {"C-PPage", 0x8400, 4}, {"M-NPage", 0xA100, 8}, {"IC", 0x5200, 0},     {"S-IC", 0x0500, 2},
    {"DC", 0x5300, 0},      {"C-DC", 0x0600, 4},    {"BTab", 0x0F00, 2},   {"M-a", 0x1E00, 8},
    {"Escape", 0x011B, 0},
};

class TerminalTypes : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalTypes, EveryKeyOfTheTableArrivesAndNothingIsTyped) {
    auto session = startDemo(GetParam(), " keys");
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->waitForText("ready", kDeadline)) << session->capture();
    int count = 0;
    for (const KeyCase& k : kKeyTable) {
        session->sendKey(k.tmuxName);
        char expected[64];
        std::snprintf(expected, sizeof expected, "key %04X shift %04X #%d", k.keyCode, k.shiftState,
                      ++count);
        EXPECT_TRUE(session->waitForText(expected, kDeadline))
            << k.tmuxName << ": " << session->capture();
    }
    // The input line holds only what is typed after the keys.
    session->sendText("end");
    ASSERT_TRUE(session->waitForText("end", kDeadline));
    for (const std::string& row : session->lines()) {
        const size_t at = row.find("end");
        if (at == std::string::npos) continue;
        const size_t frame = row.find("║");
        ASSERT_NE(frame, std::string::npos) << row;
        const std::string field = row.substr(frame + std::string("║").size());
        EXPECT_EQ(field.substr(field.find_first_not_of(' '), 3), "end") << row;
        EXPECT_EQ(field.find_first_not_of(' '), field.find("end")) << row;
    }
    session->sendKey("M-x");
    ASSERT_TRUE(session->waitForExit(kDeadline));
    EXPECT_EQ(session->exitCode(), 0) << session->capture();
}

TEST_P(TerminalTypes, MouseReportsInBothFormsAreClicksNotText) {
    auto session = startDemo(GetParam(), " keys");
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->waitForText("ready", kDeadline)) << session->capture();
    // SGR press and release at column 40, row 8 (1-based), then X10 at column 21, row 11.
    session->sendBytes("\x1b[<0;40;8M\x1b[<0;40;8m");
    EXPECT_TRUE(session->waitForText("mouse 39 7 #1", kDeadline)) << session->capture();
    session->sendBytes(std::string("\x1b[M") + char(32 + 0) + char(33 + 20) + char(33 + 10));
    session->sendBytes(std::string("\x1b[M") + char(32 + 3) + char(33 + 20) + char(33 + 10));
    EXPECT_TRUE(session->waitForText("mouse 20 10 #2", kDeadline)) << session->capture();
    session->sendKey("F1");  // the next event is the key: nothing of the reports came as keys
    EXPECT_TRUE(session->waitForText("key 3B00 shift 0000 #3", kDeadline)) << session->capture();
    EXPECT_FALSE(session->shows(";40;8")) << session->capture();
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalTypes,
                         ::testing::Values("xterm-256color", "screen", "screen-256color",
                                           "tmux-256color", "linux"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return caseName(info.param);
                         });

TEST(SmallTerminal, AltXEscAndCtrlCLeaveTheProgram) {
    for (const char* key : {"M-x", "Escape", "C-c"}) {
        SCOPED_TRACE(key);
        auto session = startDemo("xterm-256color", "", 80, 24);
        ASSERT_TRUE(session->started());
        ASSERT_TRUE(session->waitForText("too small", kDeadline)) << session->capture();
        session->sendKey(key);
        ASSERT_TRUE(session->waitForExit(kDeadline)) << session->capture();
        EXPECT_EQ(session->exitCode(), 0);
    }
}

TEST(SmallTerminal, OtherKeysWaitForTheScreenToGrow) {
    auto session = startDemo("xterm-256color", "", 60, 20);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->waitForText("too small", kDeadline)) << session->capture();
    session->sendKeys({"F2", "x", "Enter"});  // the dialog's key, and keys it would take
    session->resize(80, 25);
    ASSERT_TRUE(session->waitForText("Выход", kDeadline)) << session->capture();
    EXPECT_FALSE(session->shows("Нажмите OK")) << session->capture();
    EXPECT_FALSE(session->exitCode().has_value());
    session->sendKey("M-x");
    ASSERT_TRUE(session->waitForExit(kDeadline));
}

TEST(FatalSignals, LeaveKeypadMouseCursorAndScreenAsTheyWere) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(sig);
        auto session = startDemo("xterm-256color");
        ASSERT_TRUE(session->started());
        ASSERT_TRUE(session->waitForText("Выход", kDeadline)) << session->capture();
        // The program's modes, to know the check below looks at something it changed.
        ASSERT_EQ(session->paneFormat("#{keypad_cursor_flag}"), "1");
        ASSERT_EQ(session->paneFormat("#{mouse_sgr_flag}"), "1");
        kill(session->commandPid(), sig);
        ASSERT_TRUE(session->waitForExit(kDeadline));
        EXPECT_EQ(session->exitCode(), 128 + sig);
        EXPECT_EQ(session->paneFormat("#{keypad_cursor_flag}"), "0");
        EXPECT_EQ(session->paneFormat("#{keypad_flag}"), "0");
        EXPECT_EQ(session->paneFormat("#{mouse_any_flag}"), "0");
        EXPECT_EQ(session->paneFormat("#{mouse_sgr_flag}"), "0");
        EXPECT_EQ(session->paneFormat("#{cursor_flag}"), "1");
        EXPECT_EQ(session->paneFormat("#{alternate_on}"), "0");
        // Arrows typed at the shell now are ESC [ A, as the line discipline echoes them.
        session->sendKey("Up");
        EXPECT_TRUE(session->waitForText("^[[A", kDeadline)) << session->capture();
        EXPECT_FALSE(session->shows("^[OA"));
    }
}

}  // namespace
