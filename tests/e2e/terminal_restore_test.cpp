// The terminal after every way out of MORV: the normal end (Alt-X), the emergency exit of the
// BSY dialog (code 8), every signal whose default is to end a program (also in the middle of a
// scan), a crash, and an abort (in a sanitizer build: the sanitizer's own end after its report);
// a broken pipe, which does not end it. Each time the terminal must be as a
// program that never touched it leaves it: the same stty settings, keypad and mouse modes off,
// the normal screen, the cursor shown.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "services/config.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

#ifndef __has_feature
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif

namespace {

namespace fs = std::filesystem;

// The pane's modes a program can leave behind.
const char kModes[] =
    "keypad #{keypad_flag} cursor-keys #{keypad_cursor_flag} mouse #{mouse_any_flag}"
    "#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}#{mouse_utf8_flag} alternate "
    "#{alternate_on} cursor #{cursor_flag} insert #{insert_flag} origin #{origin_flag} wrap "
    "#{wrap_flag}";

struct Untouched {
    std::string stty;
    std::string modes;
};

// What a pane looks like after a command that does not touch the terminal.
const Untouched& untouchedTerminal() {
    static const Untouched untouched = [] {
        TmuxSession pane("true");
        Untouched seen;
        if (pane.waitForExit()) {
            seen.stty = pane.sttyAfterExit();
            seen.modes = pane.paneFormat(kModes);
        }
        return seen;
    }();
    return untouched;
}

bool morvIsUp(const std::string& screen) {
    const size_t last = screen.find_last_not_of('\n');
    const size_t lineStart = screen.rfind('\n', last);
    return screen.find("Файл") < screen.find('\n') &&
           screen.compare(lineStart + 1, 10, " 170h M   ") == 0;
}

struct WayOut {
    const char* name;
    std::function<void(TmuxSession& pane)> take;
    int exitCode;
    std::string environment;  // ASAN_OPTIONS for the run, when it needs some
    const char* leftOnScreen = nullptr;
};

void sendSignal(TmuxSession& pane, int sig) {
    ASSERT_GT(pane.commandPid(), 0);
    ::kill(pane.commandPid(), sig);
}

// "Bинт" (a Latin B), "Остановка шпинделя", on a drive that never finishes it, then the BSY
// dialog's last choice.
void emergencyExit(TmuxSession& pane) {
    pane.sendKey("M-b");
    ASSERT_TRUE(pane.waitForText("Остановка шпинделя")) << pane.capture();
    pane.sendKeys({"Down", "Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(pane.waitForText("Аварийный выход из программы")) << pane.capture();
    pane.sendKeys({"Down", "Enter"});
}

// Alt-D over the whole drive; the signal comes once its parameter dialog has gone and the
// scan runs (the drive is far too large for it to end first).
void signalDuringVerify(TmuxSession& pane) {
    pane.sendKey("M-d");
    ASSERT_TRUE(pane.waitForText("Верификация секторов в LBA")) << pane.capture();
    pane.sendKey("Enter");
    ASSERT_TRUE(pane.waitForTextGone("Верификация секторов в LBA")) << pane.capture();
    ASSERT_FALSE(pane.shows("Выход")) << pane.capture();
    sendSignal(pane, SIGUSR1);
}

std::vector<WayOut> waysOut() {
    std::vector<WayOut> ways = {
        {"Alt-X", [](TmuxSession& pane) { pane.sendKey("M-x"); }, 0, "", nullptr},
        {"emergency exit", emergencyExit, 8, "", nullptr},
    };
    // Every signal whose default is to end the program, the user, timer and resource-limit
    // ones and a real-time one among them.
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                    SIGXFSZ, SIGVTALRM, SIGPROF, SIGTRAP, SIGSYS, SIGRTMIN}) {
        ways.push_back({strsignal(sig), [sig](TmuxSession& pane) { sendSignal(pane, sig); },
                        128 + sig, "", nullptr});
    }
    // In the middle of a scan, drawing its progress outside the event loop.
    ways.push_back({"SIGUSR1 during a verify", [](TmuxSession& pane) { signalDuringVerify(pane); },
                    128 + SIGUSR1, "", nullptr});
    // A broken pipe is not a reason to end: the program goes on, and ends normally.
    ways.push_back({"SIGPIPE, then Alt-X",
                    [](TmuxSession& pane) {
                        sendSignal(pane, SIGPIPE);
                        ASSERT_TRUE(pane.waitFor(morvIsUp)) << pane.capture();
                        pane.sendKey("M-x");
                    },
                    0, "", nullptr});
    if (kSanitizerBuild) {
        // The sanitizer keeps the crash for itself, reports it and ends the program.
        ways.push_back({"sanitizer report", [](TmuxSession& pane) { sendSignal(pane, SIGSEGV); }, 1,
                        "allow_user_segv_handler=0:handle_segv=1", "AddressSanitizer"});
    } else {
        ways.push_back({"abort", [](TmuxSession& pane) { sendSignal(pane, SIGABRT); },
                        128 + SIGABRT, "", nullptr});
    }
    return ways;
}

class TerminalRestore : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.ok());
        // A secondary master of 100 GB that never finishes STANDBY IMMEDIATE; a one-second
        // BSY limit.
        std::ofstream(folder_ / "busy.profile") << "[channel secondary]\nbase 170\ncontrol 376\n\n"
                                                   "[drive secondary master]\n"
                                                   "sectors 200000000\nfault busy command E0\n";
        ConfigRecord record = defaultConfigRecord();
        record.bsyTimeout = 1;
        ASSERT_TRUE(writeConfigFile((folder_ / kConfigFileName).string(), record));
    }
    TempFolder temp_;
    const fs::path& folder_ = temp_.path();
};

TEST_F(TerminalRestore, EveryWayOutLeavesTheTerminalAsItWas) {
    const Untouched& untouched = untouchedTerminal();
    ASSERT_FALSE(untouched.stty.empty());
    for (const WayOut& way : waysOut()) {
        SCOPED_TRACE(way.name);
        TmuxSession::Options options;
        options.folder = folder_.string();
        if (!way.environment.empty()) {
            const char* inherited = std::getenv("ASAN_OPTIONS");
            std::string asan = inherited ? inherited : "";
            if (!asan.empty()) asan += ':';
            asan += way.environment;
            options.environment.push_back({"ASAN_OPTIONS", asan});
        }
        TmuxSession pane(std::string(MORV_BINARY) + " --sim=busy.profile", options);
        ASSERT_TRUE(pane.started());
        ASSERT_TRUE(pane.waitFor(morvIsUp)) << pane.capture();
        // The program's screen is up: what is checked below is something it changed.
        ASSERT_NE(pane.paneFormat(kModes), untouched.modes);
        way.take(pane);
        ASSERT_TRUE(pane.waitForExit()) << pane.capture();
        EXPECT_EQ(pane.exitCode(), way.exitCode) << pane.capture();
        EXPECT_EQ(pane.sttyAfterExit(), untouched.stty);
        EXPECT_EQ(pane.paneFormat(kModes), untouched.modes);
        EXPECT_FALSE(pane.shows("Kонфигурация")) << pane.capture();
        if (way.leftOnScreen) {
            EXPECT_TRUE(pane.shows(way.leftOnScreen)) << pane.capture();
        }
    }
}

// A hang-up ignored by whoever started the program (nohup, a shell's trap) stays ignored: the
// program goes on and ends normally.
TEST_F(TerminalRestore, ASignalIgnoredAtStartStaysIgnored) {
    TmuxSession::Options options;
    options.folder = folder_.string();
    // The session execs the command: a shell of its own sets the trap and becomes the program.
    TmuxSession pane(
        "sh -c \"trap '' HUP; exec " + std::string(MORV_BINARY) + " --sim=busy.profile\"", options);
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.waitFor(morvIsUp)) << pane.capture();
    sendSignal(pane, SIGHUP);
    // Sent before the key, the signal reaches the program before the key does: an exit code of 0
    // means it was ignored.
    pane.sendKey("M-x");
    ASSERT_TRUE(pane.waitForExit()) << pane.capture();
    EXPECT_EQ(pane.exitCode(), 0) << pane.capture();
}

}  // namespace
