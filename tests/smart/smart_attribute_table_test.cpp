// The attribute table: the lines made from data and threshold sectors (empty and full tables,
// the row layout, names, thresholds by position, checksum notes), the reads behind them on the
// virtual PC, and the sectors of real drives replayed there.
#include "smart/smart_attribute_table.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ata/drive_handle.h"
#include "smart/smart_attr_names.h"
#include "smart_fixture.h"
#include "support/temp_folder.h"
#include "text/cp866.h"

namespace {

// Written in UTF-8, as all expected texts here are, because textsOf converts the table's CP866
// lines before they are compared.
const char* const kHeading = " ID       Описание               Флаги Значение Порог     RAW";

// One attribute as a test describes it. The fields end up in two sectors: threshold goes to the
// threshold sector, the rest to the data sector.
struct Entry {
    uint8_t id, flags, value, threshold;
    uint8_t raw[6];  // bytes 5..10 of the entry: least significant first
};

// Fills position k, counted from 0, in both sectors. Bytes 2 and 4 of the data entry keep what
// they held, and so does the identifier in the threshold sector, so the rows must come out right
// without it.
void put(SmartAttributeSectors& s, unsigned k, const Entry& e) {
    uint8_t* at = s.bytes + smartEntryOffset(k);
    at[0] = e.id;
    at[1] = e.flags;
    at[3] = e.value;
    std::copy(e.raw, e.raw + 6, at + 5);
    // Both sectors share one buffer, and an entry sits at the same offset in each. In the
    // threshold sector the threshold is the byte right after the identifier.
    s.bytes[SmartAttributeSectors::kThresholdsAt + smartEntryOffset(k) + 1] = e.threshold;
}

// Line texts converted to UTF-8, in table order, so that a whole table can be compared with
// readable literals.
std::vector<std::string> textsOf(const std::vector<SmartTextLine>& lines) {
    std::vector<std::string> texts;
    for (const SmartTextLine& line : lines) texts.push_back(cp866ToUtf8(line.text));
    return texts;
}
// Colours are collected apart from the texts, so a wrong colour and a wrong text fail as separate
// checks.
std::vector<int> colorsOf(const std::vector<SmartTextLine>& lines) {
    std::vector<int> colors;
    for (const SmartTextLine& line : lines) colors.push_back(line.color);
    return colors;
}

// An identifier of 0 in the first entry ends the rows at once, even though the second entry is
// filled. The blank lines, the heading and the revision are still made.
TEST(SmartAttributeLines, EmptyTableHasOnlyTheHeadingAndTheRevision) {
    SmartAttributeSectors s;
    // The revision is stored low byte first: 34h, 12h must be printed as 1234.
    s.bytes[0] = 0x34;
    s.bytes[1] = 0x12;
    put(s, 1, {5, 0x33, 100, 36, {1}});  // after the empty first entry: never shown
    const std::vector<SmartTextLine> lines = smartAttributeLines(s);
    EXPECT_EQ(textsOf(lines),
              (std::vector<std::string>{"", kHeading, "", "Версия карты атрибутов - 1234"}));
    // Blank lines have colour 0; the heading and the revision share colour 2.
    EXPECT_EQ(colorsOf(lines), (std::vector<int>{0, 2, 0, 2}));
}

TEST(SmartAttributeLines, FullTableShowsThirtyRowsAndNothingFromByte362On) {
    SmartAttributeSectors s;
    // Identifiers run from 1 to 30, because a 0 would end the table early. With no empty entry
    // left, only the limit of thirty can stop the rows.
    for (unsigned k = 0; k < 30; ++k) put(s, k, {static_cast<uint8_t>(k + 1), 0, 100, 0, {}});
    // What follows the thirty entries would read as a 31st entry with identifier 0Bh.
    std::fill(s.bytes + 362, s.bytes + 511, uint8_t{0x0B});
    const std::vector<std::string> texts = textsOf(smartAttributeLines(s));
    // Two lines stand before the rows (blank, heading) and two after them (blank, revision), so
    // row k is texts[2 + k] and the last one is texts[31].
    ASSERT_EQ(texts.size(), 2u + 30u + 2u);
    EXPECT_EQ(texts[2].substr(0, 6), " 001  ");
    EXPECT_EQ(texts[31].substr(0, 6), " 030  ");
    EXPECT_EQ(texts[32], "");
    EXPECT_EQ(texts[33], "Версия карты атрибутов - 0000");
}

// Entry 2 keeps identifier 0 and ends the table, so entry 3 must not appear although it is valid.
// Six lines remain: blank, heading, two rows, blank, revision.
TEST(SmartAttributeLines, RowsStopAtTheFirstEmptyEntry) {
    SmartAttributeSectors s;
    put(s, 0, {1, 0x0F, 110, 6, {}});
    put(s, 1, {3, 0x03, 97, 0, {}});
    put(s, 3, {9, 0x32, 91, 0, {}});  // beyond the empty entry 2
    const std::vector<std::string> texts = textsOf(smartAttributeLines(s));
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[3].substr(0, 4), " 003");
    EXPECT_EQ(texts[4], "");
}

// Pins every column of a row. The identifier has three digits, the name is padded to 28 characters
// from column 6, flags are two hex digits at column 36, value and threshold are right-aligned to
// end at columns 43 and 51, and the raw value is twelve hex digits from column 55. Columns count
// from 0.
TEST(SmartAttributeLines, RowLayout) {
    struct Case {
        Entry entry;
        std::string row;
    };
    // Raw bytes are stored least significant first and printed the other way round: 06 05 04 03 02
    // 01 becomes 010203040506.
    const Case cases[] = {
        // An identifier without a name: 28 blanks; flags 83h; raw 00 00 00 00 01 2C.
        {{250, 0x83, 100, 6, {0x2C, 0x01, 0, 0, 0, 0}},
         " 250  " + std::string(28, ' ') + "  83   100       6   00000000012c"},
        {{9, 0x32, 91, 0, {0x38, 0x22, 0, 0, 0, 0}},
         " 009  Power-On Hours Count          32    91       0   000000002238"},
        // The longest name fills its column; every raw byte in its place.
        {{197, 0x12, 1, 255, {0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
         " 197  Current Pending Sector Count  12     1     255   010203040506"},
        {{231, 0xFF, 253, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
         " 231  Temperature                   ff   253       0   ffffffffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        SmartAttributeSectors s;
        put(s, 0, c.entry);
        const std::vector<SmartTextLine> lines = smartAttributeLines(s);
        // With one entry filled the table is blank, heading, row, blank, revision, which is why
        // the row is looked for at index 2.
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[2].color, kSmartLineRow);
        EXPECT_EQ(cp866ToUtf8(lines[2].text), c.row);
    }
}

// The two sectors list identifiers 1 and 5 in opposite order. A lookup by identifier would give
// the first row threshold 6; taking it by position gives 36.
TEST(SmartAttributeLines, ThresholdsGoByPositionNotByIdentifier) {
    SmartAttributeSectors s;
    put(s, 0, {1, 0, 100, 0, {}});
    put(s, 1, {5, 0, 100, 0, {}});
    uint8_t* thresholds = s.bytes + SmartAttributeSectors::kThresholdsAt;
    // The threshold sector names the attributes the other way round.
    thresholds[smartEntryOffset(0)] = 5;
    // Overwrites the threshold of 0 that put() stored at this position.
    thresholds[smartEntryOffset(0) + 1] = 36;
    thresholds[smartEntryOffset(1)] = 1;
    thresholds[smartEntryOffset(1) + 1] = 6;
    const std::vector<std::string> texts = textsOf(smartAttributeLines(s));
    // Eleven characters from column 41 cover just the value and the right-aligned threshold.
    EXPECT_EQ(texts[2].substr(41, 11), "100      36");
    EXPECT_EQ(texts[3].substr(41, 11), "100       6");
}

// Each flag adds one line after the revision, making six lines instead of five. The flags are set
// by hand here; that the read sets them is tested with replayed sectors further down.
TEST(SmartAttributeLines, WrongChecksumsAreNotedBelowTheTable) {
    SmartAttributeSectors s;
    put(s, 0, {1, 0, 100, 0, {}});
    s.dataChecksumBad = true;
    std::vector<std::string> texts = textsOf(smartAttributeLines(s));
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[5], "Неверная контрольная сумма блока атрибутов");
    // Cleared before the other flag is set, so that the sixth line can only be the note about the
    // thresholds.
    s.dataChecksumBad = false;
    s.thresholdsChecksumBad = true;
    texts = textsOf(smartAttributeLines(s));
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[5], "Неверная контрольная сумма блока предельных значений");
}

// Several identifiers may share a name, and one without a name gives an empty string rather than
// null, so a row can use the result directly.
TEST(SmartAttrNamesTable, SharedNamesUnknownIdentifiersAndTheEnd) {
    EXPECT_STREQ(smartAttrName(191), "G-Sense Error Rate");
    EXPECT_STREQ(smartAttrName(221), "G-Sense Error Rate");
    EXPECT_STREQ(smartAttrName(192), "Power-Off Retract Count");
    EXPECT_STREQ(smartAttrName(228), "Power-Off Retract Count");
    EXPECT_STREQ(smartAttrName(194), "Temperature");
    EXPECT_STREQ(smartAttrName(231), "Temperature");
    EXPECT_STREQ(smartAttrName(1), "Raw Read Error Rate");
    EXPECT_STREQ(smartAttrName(13), "Soft Read Error Rate");
    EXPECT_STREQ(smartAttrName(230), "GMR Head Amplitude");
    // Includes 0, the identifier that ends the rows, and gaps between named identifiers such as
    // 190 and 195.
    for (uint8_t unknown : {0, 14, 190, 195, 201, 219, 232, 250, 255}) {
        EXPECT_STREQ(smartAttrName(unknown), "") << int(unknown);
    }
    // The table carries no length: a record with identifier 0 and an empty name closes it. Adding
    // or removing a name changes the count of 34 below.
    size_t records = 0;
    while (SmartAttrNames[records].id != 0) ++records;
    EXPECT_EQ(records, 34u);
    EXPECT_STREQ(SmartAttrNames[records].name, "");
}

// ---- the reads on the virtual PC ----

class SmartAttributeReadTest : public SmartCommandTest {};

TEST_F(SmartAttributeReadTest, BothSectorsOfTheDrive) {
    // The profile gives identifier, hex flags, value, a number the table does not show, threshold
    // and decimal raw value. Thus 12 appears as 0c and 38 as 26 in the raw column.
    boot("attribute 5 0033 100 100 36 12\nattribute 194 0022 38 45 0 38");
    SmartAttributeSectors s;
    ASSERT_EQ(readSmartAttributeSectors(currentDrive(), s), 1);
    EXPECT_TRUE(reports_.taken().empty());
    EXPECT_FALSE(s.dataChecksumBad);
    EXPECT_FALSE(s.thresholdsChecksumBad);
    EXPECT_EQ(
        textsOf(smartAttributeLines(s)),
        (std::vector<std::string>{
            "", kHeading, " 005  Reallocated Sector Count      33   100      36   00000000000c",
            " 194  Temperature                   22    38       0   000000000026", "",
            "Версия карты атрибутов - 0010"}));
    // READ DATA goes out twice: the first is the probe whether SMART answers, the second fetches
    // the table. The thresholds come last.
    EXPECT_EQ(commands().subcommands(),
              (std::vector<uint8_t>{ata_smart::kReadData, ata_smart::kReadData,
                                    ata_smart::kReadThresholds}));
}

// A drive with SMART off is not a failure: the read switches it on, says so with a warning and
// still returns 1.
TEST_F(SmartAttributeReadTest, SmartOffIsSwitchedOnFirst) {
    boot("smart-enabled no");
    SmartAttributeSectors s;
    EXPECT_EQ(readSmartAttributeSectors(currentDrive(), s), 1);
    EXPECT_EQ(reports_.taken(),
              (std::vector<ReportRecord>{{ReportKind::kWarning, "SMART включен"}}));
}

// Losing the attribute data fails the whole read with 0. Losing only the thresholds is reported
// but still returns 1, as the table can be shown without them.
TEST_F(SmartAttributeReadTest, Failures) {
    struct Case {
        const char* name;
        const char* driveLines;
        // 0 means that no command is disturbed and the failure comes from the drive's profile
        // alone.
        uint8_t sabotaged;
        Sabotage how;
        int result;
        std::vector<ReportRecord> reports;
    };
    const ReportRecord noData{ReportKind::kError, "Ошибка чтения блока атрибутов"},
        noThresholds{ReportKind::kError, "Ошибка чтения блока предельных значений"};
    const Case cases[] = {
        {"no SMART",
         "smart no",
         0,
         Sabotage::kNone,
         0,
         {{ReportKind::kError, "Ошибка включения SMART"}, noData}},
        {"thresholds rejected",
         "",
         ata_smart::kReadThresholds,
         Sabotage::kReject,
         1,
         {noThresholds}},
        {"thresholds never offered",
         "",
         ata_smart::kReadThresholds,
         Sabotage::kNoData,
         1,
         {noThresholds}},
        {"thresholds never finished",
         "",
         ata_smart::kReadThresholds,
         Sabotage::kStayBusy,
         1,
         {noThresholds}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that never offer data or never finish end only when a wait runs out, so they need
        // the manual clock. Booting also gives each case a new command recorder, hence the
        // sabotage is set after it.
        bootOnManualClock(c.driveLines);
        if (c.sabotaged != 0) {
            commands().sabotage = sabotageSubcommand(c.sabotaged, c.how);
        }
        SmartAttributeSectors s;
        // A non-zero fill beforehand: without it, zero thresholds after a failure would not prove
        // that the read had cleared them.
        std::fill(s.bytes, s.bytes + sizeof s.bytes, uint8_t{0xEE});
        EXPECT_EQ(readSmartAttributeSectors(currentDrive(), s), c.result);
        EXPECT_EQ(reports_.taken(), c.reports);
        if (c.result == 1 && !c.reports.empty()) {
            // The window goes on with thresholds of 0, whatever part of a sector came.
            EXPECT_TRUE(
                std::all_of(s.bytes + 512, s.bytes + 1024, [](uint8_t b) { return b == 0; }));
        }
    }
}

TEST_F(SmartAttributeReadTest, DataSectorThatIsNeverOfferedIsAFailure) {
    bootOnManualClock();
    int readData = 0;
    // The second READ DATA (the table's, after the probe) never raises DRQ.
    commands().sabotage = [&readData](const SentCommand& c) {
        // The counter stands last in the condition, so it advances only on READ DATA and other
        // commands do not shift the count.
        return c.command == ata_cmd::kSmart && c.features == ata_smart::kReadData && ++readData == 2
                   ? Sabotage::kNoData
                   : Sabotage::kNone;
    };
    SmartAttributeSectors s;
    EXPECT_EQ(readSmartAttributeSectors(currentDrive(), s), 0);
    EXPECT_EQ(reports_.taken(),
              (std::vector<ReportRecord>{{ReportKind::kError, "Ошибка чтения блока атрибутов"}}));
}

// A probe the drive leaves unanswered (still busy, or its sector never offered) fails the read
// before the next command goes to a drive that may still be working on the probe.
TEST_F(SmartAttributeReadTest, UnansweredProbeFailsWithoutAnotherCommand) {
    for (Sabotage how : {Sabotage::kStayBusy, Sabotage::kNoData}) {
        SCOPED_TRACE(static_cast<int>(how));
        bootOnManualClock();
        // Declared inside the loop so that the count starts again for each kind of failure and the
        // first READ DATA is always the probe.
        int readData = 0;
        commands().sabotage = [&readData, how](const SentCommand& c) {
            return c.command == ata_cmd::kSmart && c.features == ata_smart::kReadData &&
                           ++readData == 1
                       ? how
                       : Sabotage::kNone;
        };
        SmartAttributeSectors s;
        EXPECT_EQ(readSmartAttributeSectors(currentDrive(), s), 0);
        // The probe is the only SMART command sent: no second READ DATA and no READ THRESHOLDS
        // follow it.
        EXPECT_EQ(commands().subcommands(), std::vector<uint8_t>{ata_smart::kReadData});
        EXPECT_EQ(
            reports_.taken(),
            (std::vector<ReportRecord>{{ReportKind::kError, "Ошибка чтения блока атрибутов"}}));
    }
}

TEST_F(SmartAttributeReadTest, ReplayedSectorsWithWrongChecksumsAreFlagged) {
    TempFolder folder(TempFolder::kCurrent);
    // Revision 0010 and one entry from byte 2: identifier 1, flags 0Fh, value 100 at byte 5,
    // lowest raw byte 7 at byte 7.
    uint8_t data[512] = {0x10, 0x00, 1, 0x0F, 0, 100, 100, 7};
    uint8_t thresholds[512] = {0x10, 0x00, 1, 6};
    sealSector(data);
    sealSector(thresholds);
    struct Case {
        int spoil;  // 0 none, 1 data, 2 thresholds
        bool dataBad, thresholdsBad;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}}) {
        SCOPED_TRACE(c.spoil);
        uint8_t d[512], t[512];
        // Each round spoils copies, so the sealed originals stay valid for the next one.
        std::copy(data, data + 512, d);
        std::copy(thresholds, thresholds + 512, t);
        // Data is spoiled in its last byte, thresholds in the middle of the sector; either change
        // must upset the checksum of that sector alone.
        if (c.spoil == 1) d[511] ^= 0x40;
        if (c.spoil == 2) t[100] = 1;
        // The temporary stream closes the file at the end of the statement, so its contents are
        // written out before boot() reads it.
        std::ofstream(folder.dir() + "data.hex") << sectorHex(d);
        std::ofstream(folder.dir() + "thresholds.hex") << sectorHex(t);
        boot("smart-data-file " + folder.dir() + "data.hex\nsmart-thresholds-file " + folder.dir() +
             "thresholds.hex");
        SmartAttributeSectors s;
        // A wrong checksum does not fail the read and is not reported; it only sets the flag of
        // its sector.
        ASSERT_EQ(readSmartAttributeSectors(currentDrive(), s), 1);
        EXPECT_EQ(s.dataChecksumBad, c.dataBad);
        EXPECT_EQ(s.thresholdsChecksumBad, c.thresholdsBad);
        EXPECT_TRUE(reports_.taken().empty());
    }
}

// ---- real drives ----

std::filesystem::path corpusDir() {
    return std::filesystem::path(MORV_SHARED_DIR) / "corpus-libatasmart";
}

std::vector<std::string> corpusDrivesWithSmart() {
    std::vector<std::string> names;
    // With the error code a missing folder yields no entries instead of an exception, and the test
    // can then skip itself.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(corpusDir() / "smart", error)) {
        const std::string file = entry.path().filename().string();
        const std::string suffix = "-data.hex";
        // The strict comparison leaves out a file named just "-data.hex", which would give an
        // empty drive name.
        if (file.size() > suffix.size() &&
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0) {
            names.push_back(file.substr(0, file.size() - suffix.size()));
        }
    }
    // Directory order is unspecified; sorting keeps the order of the drives the same between runs.
    std::sort(names.begin(), names.end());
    return names;
}

// The whole expected table in UTF-8, one file line per table line, blank lines included. A file
// that cannot be opened gives an empty list, which the caller must treat as missing.
std::vector<std::string> expectedRows(const std::string& drive) {
    std::ifstream in(std::filesystem::path(MORV_SOURCE_DIR) / "tests/smart/corpus_rows" /
                     (drive + ".txt"));
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

TEST_F(SmartAttributeReadTest, RealDrivesGiveTheirTables) {
    const std::vector<std::string> drives = corpusDrivesWithSmart();
    if (drives.empty()) GTEST_SKIP() << "no corpus of real drives";
    for (const std::string& name : drives) {
        SCOPED_TRACE(name);
        const std::filesystem::path smart = corpusDir() / "smart";
        boot("identify-file " + (corpusDir() / "identify" / (name + ".hex")).string() +
             "\nsmart-data-file " + (smart / (name + "-data.hex")).string() +
             "\nsmart-thresholds-file " + (smart / (name + "-thresholds.hex")).string());
        SmartAttributeSectors s;
        ASSERT_EQ(readSmartAttributeSectors(currentDrive(), s), 1);
        // Other kinds of report are allowed, such as the warning that SMART was switched on; only
        // errors count against the drive.
        for (const ReportRecord& r : reports_.taken()) {
            EXPECT_NE(r.kind, ReportKind::kError) << r.text;
        }
        const std::vector<std::string> expected = expectedRows(name);
        // Checked first so that a missing file of expected rows is named as such and not shown as
        // a difference in the table.
        ASSERT_FALSE(expected.empty()) << "no expected rows for " << name;
        EXPECT_EQ(textsOf(smartAttributeLines(s)), expected);
    }
}

}  // namespace
