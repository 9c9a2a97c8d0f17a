#include "editors/external_handler_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sim/virtual_pc.h"
#include "support/sim/virtual_pc_boot.h"
#include "support/temp_folder.h"
#include "xms/xms_block.h"

namespace {

std::string fileText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class ExternalHandlerRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_ = bootVirtualPc();
        ASSERT_TRUE(pc_);
        xmsInitRegistry();
        block_ = new XmsBlock(512);
        ASSERT_TRUE(block_->allocated);
        for (uint32_t i = 0; i < 0x400; ++i) block_->writeByte(i, static_cast<uint8_t>(i * 7));
    }
    void TearDown() override {
        xmsReleaseAll();
        platform::setMachine(nullptr);
    }

    std::vector<uint8_t> bufferStart(uint32_t count) {
        std::vector<uint8_t> bytes(count);
        block_->readBlock(0, bytes.data(), count);
        return bytes;
    }
    static std::vector<uint8_t> original(uint32_t count) {
        std::vector<uint8_t> bytes(count);
        for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
        return bytes;
    }

    std::unique_ptr<sim::VirtualPc> pc_;
    TempFolder folder_{TempFolder::kCurrent};
    XmsBlock* block_ = nullptr;
};

TEST_F(ExternalHandlerRunTest, ProgramThatSwapsPairsLeavesTheBufferSwapped) {
    const ExternalRunResult result = processBufferExternally(*block_, 0x200, SWAP_PAIRS_PROGRAM);
    ASSERT_EQ(result.status, ExternalRunStatus::kDone) << result.error;
    std::vector<uint8_t> expected = original(0x400);
    for (size_t i = 0; i < 0x200; i += 2) std::swap(expected[i], expected[i + 1]);
    EXPECT_EQ(bufferStart(0x400), expected);  // beyond the length nothing changed
    // Both files stay; the program's output went to extlog.
    EXPECT_EQ(std::filesystem::file_size(kExternalBufferFile), 0x200u);
    EXPECT_EQ(fileText(kExternalLogFile), "swapped 256 words of buffer.bin\n");
}

TEST_F(ExternalHandlerRunTest, OddLengthTravelsAsWholeWords) {
    // Five bytes go out as six: byte 4 has to bring byte 5 with it, or the program would find no
    // partner for it and leave it alone. Bytes 6 and 7 must stay as they were.
    const ExternalRunResult result = processBufferExternally(*block_, 5, SWAP_PAIRS_PROGRAM);
    ASSERT_EQ(result.status, ExternalRunStatus::kDone) << result.error;
    std::vector<uint8_t> expected = original(8);
    std::swap(expected[0], expected[1]);
    std::swap(expected[2], expected[3]);
    std::swap(expected[4], expected[5]);
    EXPECT_EQ(bufferStart(8), expected);
}

TEST_F(ExternalHandlerRunTest, NameWithBlanksAndShellCharactersRunsThatVeryProgram) {
    const std::string odd = folder_.dir() + "my handler; touch hacked $(id)";
    std::filesystem::copy_file(SWAP_PAIRS_PROGRAM, odd);
    const ExternalRunResult result = processBufferExternally(*block_, 4, odd);
    ASSERT_EQ(result.status, ExternalRunStatus::kDone) << result.error;
    EXPECT_EQ(bufferStart(4), (std::vector<uint8_t>{7, 0, 21, 14}));
    EXPECT_FALSE(std::filesystem::exists("hacked"));
}

TEST_F(ExternalHandlerRunTest, FailuresLeaveTheBufferIntact) {
    struct Case {
        const char* what;
        std::string program;
        ExternalRunStatus status;
    } cases[] = {
        {"program missing", folder_.dir() + "no-such-handler", ExternalRunStatus::kNotStarted},
        {"program removes buffer.bin", "rm", ExternalRunStatus::kCannotReread},
    };
    for (const Case& c : cases) {
        const ExternalRunResult result = processBufferExternally(*block_, 0x100, c.program);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(bufferStart(0x400), original(0x400)) << c.what;
    }
    EXPECT_FALSE(processBufferExternally(*block_, 0x100, "/no/such/program").error.empty());
}

TEST_F(ExternalHandlerRunTest, BufferFileThatCannotBeCreatedStopsBeforeTheProgram) {
    // A directory under the buffer file's name makes opening it for writing fail. That no log file
    // exists afterwards shows the run ended before the program's output was set up.
    std::filesystem::create_directory(kExternalBufferFile);
    const ExternalRunResult result = processBufferExternally(*block_, 0x100, SWAP_PAIRS_PROGRAM);
    EXPECT_EQ(result.status, ExternalRunStatus::kCannotCreate);
    EXPECT_FALSE(std::filesystem::exists(kExternalLogFile));
    EXPECT_EQ(bufferStart(0x400), original(0x400));
}

TEST_F(ExternalHandlerRunTest, ShortenedFileKeepsTheOldTail) {
    // tee with nothing on its input empties the file it is given.
    const ExternalRunResult result = processBufferExternally(*block_, 0x100, "tee");
    // An empty file still counts as a finished run: no bytes come back, so none of the block is
    // overwritten.
    ASSERT_EQ(result.status, ExternalRunStatus::kDone) << result.error;
    EXPECT_EQ(std::filesystem::file_size(kExternalBufferFile), 0u);
    EXPECT_EQ(bufferStart(0x400), original(0x400));
}

}  // namespace
