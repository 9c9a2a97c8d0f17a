// End to end on the virtual PC: the terminal (Alt-M) talks to the virtual drive's diagnostic
// console on COM1, logs what the screen showed, and the log file holds the screen rows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TerminalEndToEnd : ::testing::Test {
    TmuxSession morv{MORV_BINARY};
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
        ASSERT_TRUE(morv.started());
        ASSERT_TRUE(morv.waitForText(" 170h M")) << morv.capture();
    }
    // The n-th item of the "Teрминал" menu (separators not counted), chosen with the keyboard.
    void terminalMenuItem(int n) {
        morv.sendKey("F10");
        morv.sendKeys({"Right", "Right", "Right", "Right", "Down"});
        ASSERT_TRUE(morv.waitForText("Параметры COM-порта")) << morv.capture();
        for (int i = 0; i < n; ++i) morv.sendKey("Down");
        morv.sendKey("Enter");
    }
    void typeLine(const std::string& text) {
        morv.sendText(text);
        morv.sendKey("Enter");
    }
};

TEST_F(TerminalEndToEnd, ACommandToTheDriveConsoleIsAnsweredAndLogged) {
    morv.sendKey("M-m");
    ASSERT_TRUE(morv.waitForText("COM1   7200")) << morv.capture();
    ASSERT_TRUE(morv.waitForText("Терминал")) << morv.capture();

    typeLine("id");
    ASSERT_TRUE(morv.waitForText("Model:    VPC HD500S SATA DISK")) << morv.capture();
    ASSERT_TRUE(morv.waitForText("DIAG>")) << morv.capture();

    terminalMenuItem(3);  // "Включение лога"
    ASSERT_TRUE(morv.waitForText("Выбор файла лога")) << morv.capture();
    typeLine("session.log");
    ASSERT_TRUE(morv.waitForText("COM1   7200    L")) << morv.capture();

    typeLine("ver");
    ASSERT_TRUE(morv.waitForText("Virtual drive console 1.2")) << morv.capture();
    morv.sendKey("M-c");  // the screen goes to the log as it is cleared
    ASSERT_TRUE(morv.waitForTextGone("Virtual drive console 1.2")) << morv.capture();
    typeLine("ver");
    ASSERT_TRUE(morv.waitForText("Virtual drive console 1.2")) << morv.capture();

    terminalMenuItem(4);  // "Закрытие лога": the screen goes to the log before it closes
    ASSERT_TRUE(morv.waitFor([](const std::string& screen) {
        return screen.find("COM1   7200    L") == std::string::npos &&
               screen.find("COM1   7200") != std::string::npos;
    })) << morv.capture();

    const std::string log = fileText(morv.folder() + "/session.log");
    std::vector<std::string> rows;
    for (size_t at = 0; at < log.size();) {
        const size_t end = log.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a row without its CR LF";
        rows.push_back(log.substr(at, end - at));
        at = end + 2;
    }
    // The screen cleared, then the one on show when the log closed: 21 rows each.
    ASSERT_EQ(rows.size(), 42u) << log;
    for (const std::string& row : rows) EXPECT_EQ(row.size(), 79u) << row;
    EXPECT_EQ(rows[0].substr(0, 3), "id ");
    EXPECT_EQ(rows[1].rfind("Model:    VPC HD500S SATA DISK", 0), 0u) << rows[1];
    // Each screen holds the answer to one "ver" (where the clear cut the first one short, the
    // rest of it begins the second screen).
    for (size_t first : {0u, 21u}) {
        bool version = false;
        for (size_t i = first; i < first + 21; ++i) {
            if (rows[i].rfind("Virtual drive console 1.2", 0) == 0) version = true;
        }
        EXPECT_TRUE(version) << "the screen from row " << first << " of\n" << log;
    }

    morv.sendKey("M-x");
    ASSERT_TRUE(morv.waitForExit()) << morv.capture();
    EXPECT_EQ(morv.exitCode(), 0);
}

}  // namespace
