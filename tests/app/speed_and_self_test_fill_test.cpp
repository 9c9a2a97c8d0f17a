// The speed map and the off-line self-test as job results: every entry of the map as it was
// measured, and the self-test's descriptor only when the log's newest one is of that test.
#include <gtest/gtest.h>

#include "app/job_results_fill.h"
#include "ata/ata_codes.h"

namespace {

TEST(SpeedAndSelfTestFill, TheSpeedMapsEntriesAndPicture) {
    SpeedMap map;
    // 1ull << 33 has its low 32 bits zero, so a start address squeezed through a 32-bit field
    // would arrive as 0.
    map.start = 1ull << 33;
    map.end = map.start + 300;
    map.readMode = true;
    // 256 sectors of 512 bytes are 131072 bytes; in 2.5 ms that makes 52.4288 million bytes per
    // second.
    map.entries.push_back({map.start, 256, 2.5, 52.4288, std::nullopt});
    // The last 44 sectors complete the 300 of the map. This entry has an error and no speed, and
    // the missing speed must stay absent instead of turning into a zero.
    map.entries.push_back({map.start + 256, 44, 1000.0, std::nullopt, uint16_t{0xFF}});

    const SpeedResult r = speedResult(map, std::string("map.png"));
    EXPECT_EQ(r.start, map.start);
    EXPECT_EQ(r.end, map.end);
    EXPECT_TRUE(r.readMode);
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].lba, map.start);
    EXPECT_DOUBLE_EQ(r.entries[0].ms, 2.5);
    EXPECT_EQ(r.entries[0].mbPerSecond, 52.4288);
    EXPECT_FALSE(r.entries[0].error);
    EXPECT_FALSE(r.entries[1].mbPerSecond);
    EXPECT_EQ(r.entries[1].error, uint16_t{0xFF});
    EXPECT_EQ(r.pngPath, std::optional<std::string>("map.png"));
    EXPECT_FALSE(speedResult(map, std::nullopt).pngPath);
}

TEST(SpeedAndSelfTestFill, TheSelfTestsDescriptorIsTheNewestOfItsOwnMode) {
    SmartLog log;
    auto put = [&](unsigned n, uint8_t mode, uint8_t status) {
        // Descriptors are numbered from 1 and take 24 bytes after a two-byte header, so number 2
        // starts at offset 26.
        uint8_t* d = log.sector + 2 + 24 * (n - 1);
        d[0] = mode;
        d[1] = status;
        d[2] = 7;  // lifetime hours
    };
    put(1, ata_smart::kExtendedSelfTest, 0x00);
    put(2, ata_smart::kShortSelfTest, 0x73);
    log.latest = 2;
    struct Case {
        const char* name;
        OfflineTestEnd end;
        SelfTestKind kind;
        bool logRead;
        bool entry;
    };
    // In the second case an extended descriptor does exist, as number 1, but only the newest is
    // considered and the log is not searched backwards. In the last case the kind matches, yet the
    // refused test never ran, so the entry belongs to an earlier one.
    const Case cases[] = {
        {"the short test's own", OfflineTestEnd::kCompleted, SelfTestKind::kShort, true, true},
        {"newest is another test's", OfflineTestEnd::kCompleted, SelfTestKind::kExtended, true,
         false},
        {"log not read", OfflineTestEnd::kCompleted, SelfTestKind::kShort, false, false},
        {"refused: an older entry", OfflineTestEnd::kRefused, SelfTestKind::kShort, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfflineTestResult test;
        test.end = c.end;
        test.verdict = SelfTestVerdict::kFailed;
        test.executionStatus = 0x73;
        if (c.logRead) test.log = log;
        const SelfTestJobResult r = selfTestJobResult(test, c.kind);
        // The verdict and status come from the test itself, so they must get through even when no
        // log entry does.
        EXPECT_EQ(r.verdict, SelfTestVerdict::kFailed);
        EXPECT_EQ(r.executionStatus, 0x73);
        ASSERT_EQ(r.logEntry.has_value(), c.entry);
        if (c.entry) {
            EXPECT_EQ(r.logEntry->number, 2u);
            EXPECT_EQ(r.logEntry->mode, ata_smart::kShortSelfTest);
            EXPECT_EQ(r.logEntry->status, 0x73);
            EXPECT_EQ(r.logEntry->lifetimeHours, 7);
        }
    }
}

}  // namespace
