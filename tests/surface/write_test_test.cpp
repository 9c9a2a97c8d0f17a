// The write test against a virtual drive: which sectors each direction and step writes, the
// image on the medium, refused ranges, and the count of rejected commands.
#include "surface/write_test.h"

#include "ata/bsy_wait_prompt.h"

#include <cstring>

#include "surface_fixture.h"

namespace {

class WriteTestTest : public SurfaceTest {
  protected:
    struct Observer : Recording<WriteObserver> {};

    WritePlan plan(const char* start, const char* end, int direction, int step, uint64_t capacity,
                   bool lba48 = false) {
        WriteParams p{};
        fillWriteParams(p, capacity);
        std::snprintf(p.startText, sizeof p.startText, "%s", start);
        std::snprintf(p.endText, sizeof p.endText, "%s", end);
        p.direction = static_cast<uint16_t>(direction);
        p.stepChoice = static_cast<uint16_t>(step);
        p.lba48 = lba48;
        WritePlan w;
        EXPECT_EQ(takeWritePlan(p, capacity, w), 1) << start << ".." << end;
        return w;
    }
    bool written(uint64_t lba) {
        auto s = sector(lba);
        return le32(s) == static_cast<uint32_t>(lba) && std::memcmp(&s[16], "* MORV *", 9) == 0 &&
               s[4] == 0xEB && s[15] == 0xEB && s[25] == 0xEB && s[511] == 0xEB;
    }
    Observer observer;
};

// Both directions cover start .. end - 1: downward too, where the commands go at end - n down
// to start.
TEST_F(WriteTestTest, EachDirectionAndStepWritesExactlyTheRange) {
    struct Case {
        const char* start;
        const char* end;
        int direction, step;
        uint64_t first, last;  // written, inclusive
    } cases[] = {
        {"1000", "5000", 0, 1, 768, 4863},
        {"0", "512", 1, 1, 0, 511},
        {"0", "256", 1, 0, 0, 255},
        {"256", "768", 0, 0, 256, 767},
    };
    for (const Case& c : cases) {
        boot("", 100000);
        WriteOutcome out =
            runWriteTest(plan(c.start, c.end, c.direction, c.step, 100000), observer);
        EXPECT_EQ(out.result, 1);
        EXPECT_EQ(out.failedSteps, 0u);
        for (uint64_t lba = c.first; lba <= c.last; ++lba) {
            ASSERT_TRUE(written(lba)) << c.start << ".." << c.end << " sector " << lba;
        }
        if (c.first > 0) {
            EXPECT_FALSE(written(c.first - 1)) << c.start;
        }
        EXPECT_FALSE(written(c.last + 1)) << c.end;
    }
}

TEST_F(WriteTestTest, RangesThatAreNotWholeNumbersOrEmptyAreRefused) {
    boot("", 100000);
    const char* cases[][2] = {{"0", "200"},     {"A0000H", "100000"}, {"0", "5000 x"},
                              {"1000", "1000"}, {"", "5000"},         {"5000", "1000"}};
    for (auto& c : cases) {
        WriteParams p{};
        fillWriteParams(p, 100000);
        std::snprintf(p.startText, sizeof p.startText, "%s", c[0]);
        std::snprintf(p.endText, sizeof p.endText, "%s", c[1]);
        WritePlan w;
        EXPECT_EQ(takeWritePlan(p, 100000, w), 0) << c[0] << ".." << c[1];
    }
    WriteParams p{};
    fillWriteParams(p, 100000);
    EXPECT_STREQ(p.startText, "0");
    EXPECT_STREQ(p.endText, "100000");
    std::snprintf(p.endText, sizeof p.endText, "a0000h");
    WritePlan w;
    ASSERT_EQ(takeWritePlan(p, 1000000, w), 1);
    EXPECT_EQ(w.end, 0xA0000u);
    // Beyond the drive: clipped to its capacity, rounded down to a block.
    std::snprintf(p.endText, sizeof p.endText, "999999999");
    ASSERT_EQ(takeWritePlan(p, 100000, w), 1);
    EXPECT_EQ(w.end, 99840u);
}

// Every command refused (a locked drive): the run says so with the count and the first LBA.
TEST_F(WriteTestTest, RejectedCommandsAreCountedWithTheFirstLba) {
    boot("security yes\npassword user secret locked", 100000);
    WriteOutcome out = runWriteTest(plan("512", "2048", 1, 1, 100000), observer);
    EXPECT_EQ(out.failedSteps, 6u);
    EXPECT_EQ(out.firstFailedLba, 1792u);
    EXPECT_FALSE(written(1792));
}

TEST_F(WriteTestTest, A48BitRangeIsWrittenAtItsOwnLbas) {
    const uint64_t base = (1ull << 32) + 256;
    boot("", (1ull << 32) + 100000, true);
    const std::string start = std::to_string(base), end = std::to_string(base + 512);
    WriteOutcome out =
        runWriteTest(plan(start.c_str(), end.c_str(), 0, 1, (1ull << 32) + 100000, true), observer);
    EXPECT_EQ(out.failedSteps, 0u);
    auto s = sector(base + 300);
    EXPECT_EQ(le32(s), static_cast<uint32_t>(base + 300));  // bytes 0-3: the low 32 bits
    EXPECT_EQ(std::memcmp(&s[16], "* MORV *", 9), 0);
    EXPECT_FALSE(written(256 + 300));  // not at the cut address
}

// A drive that stops asking for data in the middle of a command cannot hang the test: the wait
// ends in the BSY dialog (here: no dialog, so abandoned), the step counts as failed, and the
// test stops there instead of asking again at every step of the range.
TEST_F(WriteTestTest, ADriveWithoutADataPhaseCountsAsAFailedStepAndEndsTheRun) {
    boot("fault no-drq command 30 times 1", 100000);
    WriteOutcome out = runWriteTest(plan("0", "768", 0, 1, 100000), observer);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.failedSteps, 1u);
    EXPECT_EQ(out.firstFailedLba, 0u);
    EXPECT_FALSE(written(256));
}

// A drive that no longer answers at all: one BSY dialog, not one per step.
TEST_F(WriteTestTest, ADeadDriveAsksOnceAndEndsTheRun) {
    boot("fault busy command 30", 100000);
    static int prompts;
    prompts = 0;
    const BsyWaitPrompt previous = setBsyWaitPrompt([](unsigned, DriveWaitFor) {
        ++prompts;
        return BsyWaitChoice::kAbandon;
    });
    WriteOutcome out = runWriteTest(plan("0", "2560", 0, 1, 100000), observer);
    setBsyWaitPrompt(previous);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.failedSteps, 1u);
}

TEST_F(WriteTestTest, EscEndsTheRun) {
    boot("", 100000);
    observer.stopAfter = 2;
    WriteOutcome out = runWriteTest(plan("0", "2560", 0, 1, 100000), observer);
    EXPECT_EQ(out.result, -1);
    EXPECT_TRUE(written(511));
    EXPECT_FALSE(written(512));
}

}  // namespace
