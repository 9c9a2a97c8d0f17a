/*
 * Runs real programs through runProgram with one argument and an output file, then compares the
 * result and the file's exact contents. Most tests start a probe that prints its argument count,
 * the argument in brackets and a line about standard input. The rest cover lookup on PATH and
 * failures to start, where started is false and error must name the cause.
 */
#include "platform/program_runner.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform_fixtures.h"
#include "support/temp_folder.h"

namespace {

using platform::runProgram;

class Runner : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
    TempFolder dir_;
};

TEST_F(Runner, OneArgumentArrivesUnchangedWhateverItHolds) {
    // Spaces, quotes and shell characters must arrive literally, and the empty string must still
    // count as one argument.
    for (const std::string argument :
         {"buffer.bin", "a b  c", "x; rm -rf / | cat > y && $(id) `id` $HOME *", "'\"\\", "",
          "буфер.bin"}) {
        const std::string out = dir_.file("extlog");
        const platform::ProgramResult result = runProgram(MORV_ARG_PROBE, argument, out);
        ASSERT_TRUE(result.started) << result.error;
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(dir_.read("extlog"), "1\n[" + argument + "]\nstdin 0\n") << argument;
    }
}

TEST_F(Runner, OutputFileIsTruncatedAndExitCodeReported) {
    // The old contents are far longer than the new output, so any leftover would break the exact
    // comparison.
    dir_.write("extlog", std::string(10000, 'x'));
    const platform::ProgramResult result =
        runProgram(MORV_ARG_PROBE, "exit=7", dir_.file("extlog"));
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_EQ(dir_.read("extlog"), "1\n[exit=7]\nstdin 0\n");

    const platform::ProgramResult killed = runProgram(MORV_ARG_PROBE, "kill", dir_.file("extlog"));
    ASSERT_TRUE(killed.started);
    // started is true here, so an exit code of -1 does not mean that the program failed to start.
    EXPECT_EQ(killed.exitCode, -1);
}

TEST_F(Runner, StandardErrorGoesToTheOutputFileAfterWhatCameBefore) {
    const platform::ProgramResult result =
        runProgram(MORV_ARG_PROBE, "stderr", dir_.file("extlog"));
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(dir_.read("extlog"), "1\n[stderr]\nstdin 0\non stderr\n");
}

TEST_F(Runner, NameWithoutASlashIsLookedUpOnPath) {
    const char* oldPath = getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = oldPath ? oldPath : "";
    setenv("PATH", (std::string(MORV_ARG_PROBE_DIR) + ":" + saved).c_str(), 1);
    const platform::ProgramResult result =
        runProgram("platform_arg_probe", "on path", dir_.file("out"));
    // Restored before the assertion, since a failed ASSERT leaves the test at once and would keep
    // the changed PATH for later tests.
    setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_EQ(dir_.read("out"), "1\n[on path]\nstdin 0\n");

    const platform::ProgramResult echo = runProgram("echo", "a  *  $PATH", dir_.file("echo"));
    ASSERT_TRUE(echo.started) << echo.error;
    // The double spaces, the star and $PATH survive because no shell expands them.
    EXPECT_EQ(dir_.read("echo"), "a  *  $PATH\n");
}

TEST_F(Runner, ProgramThatCannotStartSaysWhy) {
    struct Case {
        std::string program;
        std::string mentions;
    };
    dir_.write("not-executable", "#!/bin/sh\necho hi\n");
    // The cases are a missing path, a name not found on PATH, a file without execute permission, a
    // folder and an empty name. The empty name has nothing to quote, so a word of the message is
    // looked for.
    for (const Case& c : {Case{dir_.file("missing"), "missing"},
                          Case{"morv-no-such-program-anywhere", "morv-no-such-program-anywhere"},
                          Case{dir_.file("not-executable"), "not-executable"},
                          Case{dir_.path(), dir_.path()}, Case{"", "программа"}}) {
        const platform::ProgramResult result = runProgram(c.program, "x", dir_.file("out"));
        EXPECT_FALSE(result.started) << c.program;
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
    }
}

TEST_F(Runner, OutputFileThatCannotBeCreatedIsReportedAndNothingRuns) {
    const std::string out = dir_.file("no/such/dir/extlog");
    const platform::ProgramResult result = runProgram(MORV_ARG_PROBE, "x", out);
    EXPECT_FALSE(result.started);
    // The parent folders do not exist, so the error must name the output path and not the program.
    EXPECT_NE(result.error.find(out), std::string::npos) << result.error;
}

}  // namespace
