// The write test against a virtual drive: which sectors each direction and step writes, the
// image on the medium, refused ranges, and the count of rejected commands.
#include "surface/write_test.h"

#include "ata/bsy_wait_prompt.h"

#include <cstring>
#include <utility>

#include "ata/scripted_keys.h"
#include "surface/surface_wait.h"
#include "surface_fixture.h"

namespace {

class WriteTestTest : public SurfaceTest {
  protected:
    // The holds on the status line a run has left, and its ends.
    struct Observer : Recording<WriteObserver> {
        void holdStatusLine(bool held) override { holds += held ? 1 : -1; }
        void passEnded() override { ++ends; }
        int holds = 0;
        int ends = 0;
    };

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
            runWriteTest(handle(), plan(c.start, c.end, c.direction, c.step, 100000), observer);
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
    WriteOutcome out = runWriteTest(handle(), plan("512", "2048", 1, 1, 100000), observer);
    EXPECT_EQ(out.failedSteps, 6u);
    EXPECT_EQ(out.firstFailedLba, 1792u);
    EXPECT_FALSE(written(1792));
    // Each refused command keeps its hold, so the line shows the drive's registers; the end
    // comes once.
    EXPECT_EQ(observer.holds, 6);
    EXPECT_EQ(observer.ends, 1);
}

TEST_F(WriteTestTest, A48BitRangeIsWrittenAtItsOwnLbas) {
    const uint64_t base = (1ull << 32) + 256;
    boot("", (1ull << 32) + 100000, true);
    const std::string start = std::to_string(base), end = std::to_string(base + 512);
    WriteOutcome out = runWriteTest(
        handle(), plan(start.c_str(), end.c_str(), 0, 1, (1ull << 32) + 100000, true), observer);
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
    bootOnManualClock("fault no-drq command 30 times 1", 100000);
    WriteOutcome out = runWriteTest(handle(), plan("0", "768", 0, 1, 100000), observer);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.failedSteps, 1u);
    EXPECT_EQ(out.firstFailedLba, 0u);
    EXPECT_FALSE(written(256));
}

// A drive that no longer answers at all: one BSY dialog, not one per step.
TEST_F(WriteTestTest, ADeadDriveAsksOnceAndEndsTheRun) {
    bootOnManualClock("fault busy command 30", 100000);
    static int prompts;
    prompts = 0;
    const BsyWaitPrompt previous = setBsyWaitPrompt([](unsigned, DriveWaitFor) {
        ++prompts;
        return BsyWaitChoice::kAbandon;
    });
    WriteOutcome out = runWriteTest(handle(), plan("0", "2560", 0, 1, 100000), observer);
    setBsyWaitPrompt(previous);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.failedSteps, 1u);
}

// The share of the work done, whichever the direction and wherever the range lies: it only
// grows, and a run that reaches its end reports the whole range.
TEST_F(WriteTestTest, ProgressIsTheWorkDoneAndEndsWithTheWholeRange) {
    struct Progress : Observer {
        void progress(uint64_t done, uint64_t total) override { calls.emplace_back(done, total); }
        std::vector<std::pair<uint64_t, uint64_t>> calls;
    };
    struct Case {
        const char* start;
        const char* end;
        int direction, step;
    } cases[] = {
        {"2000000", "2012000", 1, 1},  // downward: the position falls, the work done grows
        {"2000000", "2012000", 0, 1},
        {"4352", "13000", 1, 0},
        {"256", "9000", 0, 1},
    };
    for (const Case& c : cases) {
        boot("", 3000000);
        Progress progress;
        const WritePlan p = plan(c.start, c.end, c.direction, c.step, 3000000);
        ASSERT_EQ(runWriteTest(handle(), p, progress).result, 1);
        const uint64_t span = p.end - p.start;
        ASSERT_GE(progress.calls.size(), 2u) << c.start;
        uint64_t before = 0;
        for (const auto& [done, total] : progress.calls) {
            EXPECT_EQ(total, span) << c.start;
            EXPECT_GE(done, before) << c.start << " direction " << c.direction;
            before = done;
        }
        EXPECT_EQ(progress.calls.back().first, span) << c.start << " direction " << c.direction;
    }
}

// Esc pressed while a command runs (the drive busy with it) stops the test once that command is
// done: no BSY dialog, nothing counted as failed, and the outcome names where it stopped.
TEST_F(WriteTestTest, EscDuringACommandStopsAfterIt) {
    // 2000000 .. 2011000 is 1999872 .. 2010880 in blocks of 256.
    struct Case {
        int direction;
        uint64_t second, stoppedAt;  // the second command's LBA, the third's
    } cases[] = {{0, 2000128, 2000384}, {1, 2010368, 2010112}};
    for (const Case& c : cases) {
        boot("fault slow command 30 ms 50", 3000000);
        ScriptedKeys keys(true);
        // The real keyboard poll between commands; the Esc comes just before the second command,
        // so the drive's waits of that command find it waiting.
        struct Keyboard : Observer {
            explicit Keyboard(ScriptedKeys& k) : keys(k) {}
            bool stopRequested() override {
                const bool esc = escPressed();
                if (++polls == 2) keys.press(27);
                return esc;
            }
            ScriptedKeys& keys;
        } keyboard(keys);
        static int prompts;
        prompts = 0;
        const BsyWaitPrompt previous = setBsyWaitPrompt([](unsigned, DriveWaitFor) {
            ++prompts;
            return BsyWaitChoice::kAbandon;
        });
        const WriteOutcome out =
            runWriteTest(handle(), plan("2000000", "2011000", c.direction, 1, 3000000), keyboard);
        setBsyWaitPrompt(previous);
        EXPECT_EQ(prompts, 0) << c.direction;
        EXPECT_EQ(out.result, -1);
        EXPECT_TRUE(out.stopped);
        EXPECT_EQ(out.stoppedAt, c.stoppedAt) << c.direction;
        EXPECT_EQ(out.failedSteps, 0u) << c.direction;
        EXPECT_TRUE(written(c.second)) << c.direction;  // the command in flight, whole
        EXPECT_TRUE(written(c.second + 255)) << c.direction;
        EXPECT_FALSE(written(c.stoppedAt)) << c.direction;
        EXPECT_FALSE(written(c.stoppedAt + 255)) << c.direction;
    }
}

TEST_F(WriteTestTest, EscEndsTheRun) {
    boot("", 100000);
    observer.stopAfter = 2;
    WriteOutcome out = runWriteTest(handle(), plan("0", "2560", 0, 1, 100000), observer);
    EXPECT_EQ(out.result, -1);
    EXPECT_TRUE(written(511));
    EXPECT_FALSE(written(512));
}

}  // namespace
