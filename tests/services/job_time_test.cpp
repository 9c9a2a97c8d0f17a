#include "services/job_time.h"

#include <gtest/gtest.h>

#include "text/cp866.h"

namespace {

struct Case {
    uint64_t elapsedMs, done, total, bytes;
    const char* expected;  // UTF-8
};

TEST(JobTimeText, ElapsedLeftAndSpeed) {
    const Case cases[] = {
        // Nothing done yet: no time left to extrapolate from.
        {0, 0, 100, kNoSpeed, "Прошло 0:00:00"},
        // A quarter done in a minute: three more minutes.
        {60000, 25, 100, kNoSpeed, "Прошло 0:01:00  Осталось 0:03:00"},
        // 120 MB in a second.
        {1000, 1, 2, 120000000, "Прошло 0:00:01  Осталось 0:00:01  120.0 МБ/с"},
        // Done: nothing left.
        {3723000, 7, 7, kNoSpeed, "Прошло 1:02:03  Осталось 0:00:00"},
        // Under a tenth of a second no speed is guessed.
        {50, 1, 10, 1000000, "Прошло 0:00:00  Осталось 0:00:00"},
        // A 48-bit count over hours does not overflow the estimate.
        {36000000, 1ull << 40, 1ull << 47, kNoSpeed, "Прошло 10:00:00  Осталось 1270:00:00"},
        // No total: no time left.
        {5000, 3, 0, kNoSpeed, "Прошло 0:00:05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp866ToUtf8(jobTimeText(c.elapsedMs, c.done, c.total, c.bytes)), c.expected)
            << c.elapsedMs << " " << c.done << "/" << c.total;
    }
}

TEST(JobTimeText, NeverWiderThanItsField) {
    const std::string line = jobTimeText(UINT64_MAX / 2, 1, UINT64_MAX, UINT64_MAX - 1);
    EXPECT_LE(line.size(), static_cast<size_t>(kJobTimeTextWidth));
}

}  // namespace
