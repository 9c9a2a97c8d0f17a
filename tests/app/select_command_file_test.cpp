/*
 * Drives the command file dialog through the running application on a headless screen, then checks
 * the path it stored, the file on disk and what became of the command event. A test queues its
 * answer before sending the command, because the answer is played only once the dialog is already
 * waiting for input.
 */
#include "services/select_command_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/service_app_fixture.h"
#include "services/commands.h"
#include "support/temp_folder.h"
#include "tv/keys.h"

namespace {

namespace fs = std::filesystem;

class SelectCommandFileTest : public ServiceAppTest {
  protected:
    void SetUp() override {
        ServiceAppTest::SetUp();
        commandFilePath = "default.ini";
    }
    // The name is injected by the callback, which runs ahead of the queued keys, so Enter arrives
    // after the text and confirms it.
    void typeThenEnter(const std::string& name) {
        answerNextWait({kbEnter}, [this, name] { backend_->injectText(name); });
    }
    TempFolder folder_{TempFolder::kCurrent};
};

TEST_F(SelectCommandFileTest, ChosenFileBecomesTheCommandFileAndExists) {
    typeThenEnter("tests.ini");
    command(cmSelectCommandFile);
    EXPECT_EQ(lastEventWhat_, evNothing);
    EXPECT_EQ(fs::path(commandFilePath), fs::path(folder_.path()) / "tests.ini");
    EXPECT_TRUE(fs::exists(commandFilePath));
    EXPECT_EQ(fs::file_size(commandFilePath), 0u);
    EXPECT_TRUE(screenShowed("Выбор файла конфигурации"));
    EXPECT_EQ(unexpectedWaits_, 0);
}

TEST_F(SelectCommandFileTest, AnExistingFileKeepsItsContent) {
    { std::ofstream("saved.ini") << "00 00 00 00 00 A0 EC ; identify\r\n"; }
    typeThenEnter("saved.ini");
    command(cmSelectCommandFile);
    EXPECT_EQ(fs::path(commandFilePath).filename(), "saved.ini");
    EXPECT_GT(fs::file_size("saved.ini"), 0u);
}

// An accepted choice clears the event to evNothing; after Esc it must still read evCommand.
TEST_F(SelectCommandFileTest, CancelKeepsTheFileAndLeavesTheEvent) {
    answerNextWait({kbEsc});
    command(cmSelectCommandFile);
    EXPECT_EQ(commandFilePath, "default.ini");
    EXPECT_EQ(lastEventWhat_, evCommand);
}

TEST_F(SelectCommandFileTest, PathsLongerThanDosAllowsAreKeptWhole) {
    fs::path deep = fs::path(folder_.path());
    // Four levels of 61 characters with their separators give 244, and the file name adds 33, so
    // the path passes 250 wherever the temporary folder lies.
    for (int i = 0; i < 4; ++i) deep /= std::string(60, static_cast<char>('a' + i));
    fs::create_directories(deep);
    const fs::path chosen = deep / "long-name-for-a-command-file.ini";
    ASSERT_GT(chosen.string().size(), 250u);
    typeThenEnter(chosen.string());
    command(cmSelectCommandFile);
    EXPECT_EQ(commandFilePath, chosen.string());
    EXPECT_TRUE(fs::exists(chosen));
}

}  // namespace
