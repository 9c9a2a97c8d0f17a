// The rules of the passport rows, checked on built IDENTIFY images and on recorded real drives.
#include <gtest/gtest.h>

#include "support/shared_corpus.h"

#include <map>
#include <optional>

#include "ata/passport_lines.h"
#include "identify_fixture.h"
#include "text/cp866.h"

namespace {

// The passport code returns CP866 bytes while the expected texts here are UTF-8 literals, so a
// result with Cyrillic in it goes through this before it is compared.
std::string utf8(const std::string& cp866text) {
    return cp866ToUtf8(cp866text);
}

// Label (UTF-8) -> row and value (UTF-8).
std::map<std::string, std::pair<int, std::string>> byLabel(const std::vector<PassportLine>& lines) {
    // The map loses the order of the lines, and of two lines with the same label only the later
    // one survives. Tests that care about order use rows() on the vector instead.
    std::map<std::string, std::pair<int, std::string>> out;
    for (const PassportLine& line : lines) out[utf8(line.label)] = {line.row, utf8(line.value)};
    return out;
}

// Keeps the order in which the lines were produced, so comparing the result with a list checks
// both the row numbers and their sequence.
std::vector<int> rows(const std::vector<PassportLine>& lines) {
    std::vector<int> out;
    for (const PassportLine& line : lines) out.push_back(line.row);
    return out;
}

// Only sets, never clears: a test that needs a bit off must start from an image where it is off,
// which is why each case below takes a new plainIdentify().
void setBit(IdentifyData& id, int word, int bit) {
    id.word[word] |= uint16_t(1u << bit);
}

void setSectors48(IdentifyData& id, uint64_t sectors) {
    // Lowest word first. 5,000,000,000 is 1'2A05'F200h, so the four words become F200h, 2A05h,
    // 0001h and 0000h.
    for (int i = 0; i < 4; ++i) id.word[idw::kLba48Sectors + i] = uint16_t(sectors >> (16 * i));
}

TEST(SwapIdentifyText, SwapsPairsUntilANulAndDropsAnOddLastCharacter) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The inputs with a NUL inside give their length explicitly, since a string built from the
    // bare literal would end at the NUL and the case would test nothing new.
    const Case cases[] = {
        {"BADC", "ABCD"},
        {"BADCE", "ABCD"},  // odd last character dropped
        {std::string("BA\0C", 4), "AB"},
        {std::string("BAD\0FE", 6), "AB"},  // the pair holding the NUL ends the text
        {"", ""},
    };
    for (const Case& c : cases) {
        // The zeroed buffer supplies the terminator that swapIdentifyText and the comparison rely
        // on. An input may therefore have at most 15 characters.
        char text[16] = {};
        std::copy(c.in.begin(), c.in.end(), text);
        swapIdentifyText(text);
        // The message gives the length and not the text, because some inputs contain a NUL.
        EXPECT_EQ(text, c.out) << "input of " << c.in.size() << " characters";
    }
}

TEST(IdentifyQueries, DecodeTheirWords) {
    IdentifyData id = plainIdentify();
    // Every nonzero word of the count is different, so a swapped or skipped word shows in the
    // result: 9ABCh, 5678h, 1234h and then 0000h in the top word.
    setSectors48(id, 0x0000'1234'5678'9ABCull);
    // Only the low byte, FEh, is the current acoustic value; the 80h above it must not appear in
    // the result.
    id.word[idw::kAcoustic] = 0x80FE;
    id.word[idw::kSecurityStatus] = 0x0129;
    EXPECT_EQ(identifySectors(id), 0x00100000u);
    EXPECT_EQ(identifySectors48(id), 0x1234'5678'9ABCull);  // all of words 100-103
    EXPECT_EQ(identifyAamValue(id), 0xFE);
    EXPECT_EQ(identifySecurityStatus(id), 0x0129);
    EXPECT_EQ(identifyText(id, idw::kModel, idw::kModelWords),
              "TEST DRIVE 512                          ");
}

TEST(IdentifyCapacity, UsesThe48BitCountOnlyWhereTheDriveHasOne) {
    IdentifyData id = plainIdentify();
    // The three checks build on one image, so their order matters: first a 48-bit count without
    // the support bit, then the bit added, and last the count set to zero with the bit still on,
    // which must fall back to the 28-bit count.
    setSectors48(id, 5'000'000'000ull);
    EXPECT_EQ(identifyCapacity(id), 0x00100000u);  // no 48-bit addressing: words 60-61
    setBit(id, idw::kSupported83, idbit::kLba48);
    EXPECT_EQ(identifyCapacity(id), 5'000'000'000ull);
    setSectors48(id, 0);
    EXPECT_EQ(identifyCapacity(id), 0x00100000u);
}

TEST(PassportLines, APlainDriveShowsItsRowsWithoutTheOptionalOnes) {
    const auto lines = passportLines(plainIdentify(), {});
    // Row 4 is left free here and in the full list below. Rows 8 and 13 are free as well, so a
    // change in the spacing shows up as a change in this list.
    EXPECT_EQ(rows(lines), (std::vector<int>{1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 14, 15}));
    const auto l = byLabel(lines);
    EXPECT_EQ(l.at("Модель: ").second, "TEST DRIVE 512                          ");
    EXPECT_EQ(l.at("Версия микропрограммы: ").second, "FW1.0   ");
    EXPECT_EQ(l.at("Серийный #: ").second, "SN123               ");
    // The product of the geometry in the next check: 16383 * 16 * 63 = 16514064. It has nothing to
    // do with the 1048576 sectors of the LBA row.
    EXPECT_EQ(l.at("Всего секторов в CHS: ").second, "16514064");
    EXPECT_EQ(l.at("Текущие параметры CHS: ").second, "16383/16/63");
    EXPECT_EQ(l.at("Всего секторов в LBA: ").second, "1048576  (512 Mb)");
    EXPECT_EQ(l.at("Предел LBA:").second, "не поддерживается");
    EXPECT_EQ(l.at("Адресация LBA48:").second, "не поддерживается");
    EXPECT_EQ(l.at("Уровень шума:").second, "не поддерживается");
    EXPECT_EQ(l.at("Парольная защита:").second, "не поддерживается");
    EXPECT_EQ(l.at("Предельные режимы обмена:").second, "PIO-2");
    EXPECT_EQ(l.at("Установленный режим DMA:").second, "не определен");
    // These rows are left out altogether, unlike the ones above that stay and say that the feature
    // is not supported.
    EXPECT_EQ(l.count("Всего секторов в LBA-48: "), 0u);
    EXPECT_EQ(l.count("Поддерживаемый старндарт:"), 0u);
    EXPECT_EQ(l.count("Встроенный IDE-контроллер:"), 0u);
}

TEST(PassportLines, EveryOptionalRowInItsPlace) {
    IdentifyData id = plainIdentify();
    setBit(id, idw::kSupported83, idbit::kLba48);
    setSectors48(id, 0x00100000);
    // 7Eh has bits 1 to 6 set, and the highest of them gives ATA-6 in the row for the standard.
    id.word[idw::kMajorVersion] = 0x007E;
    PassportFacts facts;
    facts.controller = IntelIdeState{0x7111, 0xA3};
    const auto lines = passportLines(id, facts);
    // Compared with the plain drive, the 48-bit count takes row 8 and pushes the rows after it
    // down by one; the standard takes row 14 and pushes the transfer modes down by one more, from
    // 15 to 16. The controller ends the list on rows 18 and 19.
    EXPECT_EQ(rows(lines),
              (std::vector<int>{1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16, 17, 18, 19}));
    const auto l = byLabel(lines);
    // The pair checks the row together with the text. The same number of sectors reads 512 Mb in
    // the 28-bit row, but the 48-bit row gives it in Gb: 1048576 / 2097152 = 0.5.
    EXPECT_EQ(l.at("Всего секторов в LBA-48: "),
              std::make_pair(8, std::string("1048576  (0.5 Gb)")));
    EXPECT_EQ(l.at("Адресация LBA48:").second, "поддерживается");
    EXPECT_EQ(l.at("Поддерживаемый старндарт:"), std::make_pair(14, std::string("ATA-6")));
    EXPECT_EQ(l.at("Встроенный IDE-контроллер:"),
              std::make_pair(18, std::string("Intel PIIX4 - 82371AB")));
    EXPECT_EQ(l.at("Текущий режим контроллера:"), std::make_pair(19, std::string("PIO-4")));
}

TEST(PassportLines, WithoutTheStandardTheRowsAfterItMoveUp) {
    IdentifyData id = plainIdentify();
    setBit(id, idw::kSupported83, idbit::kLba48);
    const auto l = byLabel(passportLines(id, {}));
    // The password row comes before the place of the standard, so it stays on 13 as in the full
    // list. The transfer modes come after it and are on 15 instead of 16.
    EXPECT_EQ(l.at("Парольная защита:").first, 13);
    EXPECT_EQ(l.at("Предельные режимы обмена:").first, 15);
}

TEST(PassportLines, SerialNumberIsShownFromItsFirstNonBlank) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    // Only leading blanks go. A serial number stored from the left keeps the padding behind it,
    // here six blanks after 14 characters, while a field of nothing but blanks gives an empty
    // text.
    const Case cases[] = {
        {"        K434T81257SL", "K434T81257SL"},
        {"     WD-WMANK4051741", "WD-WMANK4051741"},
        {"S0MUJ1NQ110060", "S0MUJ1NQ110060      "},
        {"", ""},
    };
    for (const Case& c : cases) {
        IdentifyData id = plainIdentify();
        // The text is padded to the whole field, so this also overwrites what is left of the
        // serial number that plainIdentify() stored.
        putIdentifyText(id, idw::kSerial, idw::kSerialWords, c.stored);
        EXPECT_EQ(byLabel(passportLines(id, {})).at("Серийный #: ").second, c.shown) << c.stored;
    }
}

TEST(PassportCapacity, MegabytesBelow1024AndGigabytesFromThere) {
    struct Case {
        uint32_t sectors;
        const char* text;
    };
    // 2048 sectors make one Mb and 2097152 one Gb. Megabytes are cut off, gigabytes rounded to one
    // decimal: 2097151 sectors are 1023.9995 Mb and show as 1023, while 268435455 sectors fall
    // just short of 128 Gb and show as 128.0.
    const Case cases[] = {
        {0x00100000, "1048576  (512 Mb)"},
        {2097151, "2097151  (1023 Mb)"},
        {2097152, "2097152  (1.0 Gb)"},
        {0x0FFFFFFF, "268435455  (128.0 Gb)"},
        {0, "0  (0 Mb)"},
        {0xFFFFFFFF, "4294967295  (2048.0 Gb)"},
    };
    for (const Case& c : cases) EXPECT_EQ(passportLba28Capacity(c.sectors), c.text);
}

TEST(PassportCapacity, The48BitCountKeepsEveryBit) {
    struct Case {
        uint64_t sectors;
        const char* text;
    };
    // The cases from 2^32 up fail if the count passes through a 32-bit variable on its way. For
    // 2^40 the lower two words are zero and the whole value sits in bit 8 of word 102.
    const Case cases[] = {
        {976773168, "976773168  (465.8 Gb)"},
        {0x1'0000'0000ull, "4294967296  (2048.0 Gb)"},  // where 32 bits would show 0
        {7814037168ull, "7814037168  (3726.0 Gb)"},     // a 4 TB drive
        {1ull << 40, "1099511627776  (524288.0 Gb)"},   // word 102 set
    };
    for (const Case& c : cases) EXPECT_EQ(passportLba48Capacity(c.sectors), c.text);
}

TEST(PassportLbaLimit, ComparesTheCountWithTheNativeMaximumOfTheDrivesAddressing) {
    struct Case {
        const char* what;
        bool supported, enabled, lba48;
        uint32_t sectors28;
        uint64_t sectors48;
        std::optional<uint64_t> nativeMax;
        const char* text;
    };
    // The native maximum is the last address, not a count, so a drive without a hidden area has a
    // maximum one below its sectors: 1000 sectors go with 999. A maximum of 1999 leaves 1000
    // sectors out of reach, and the limit counts as switched on.
    const Case cases[] = {
        {"not supported", false, true, false, 1000, 0, 0, "не поддерживается"},
        // A native maximum the drive did not give is said in this row only, when it counts.
        {"not supported, not read", false, true, false, 1000, 0, std::nullopt, "не поддерживается"},
        {"not enabled, not read", true, false, false, 1000, 0, std::nullopt, "отключено"},
        {"enabled, not read", true, true, true, 0x0FFFFFFF, 976773168, std::nullopt, "не прочитан"},
        {"supported, not enabled", true, false, false, 1000, 0, 0, "отключено"},
        {"28-bit, whole drive", true, true, false, 1000, 0, 999, "отключено"},
        {"28-bit, area set", true, true, false, 1000, 0, 1999, "включено"},
        // Over 2^28 sectors both 28-bit values are capped at 0FFFFFFFh: the 48-bit ones decide.
        {"48-bit, whole drive", true, true, true, 0x0FFFFFFF, 976773168, 976773167, "отключено"},
        {"48-bit, area set", true, true, true, 0x0FFFFFFF, 976773168, 976773200, "включено"},
        {"48-bit, beyond 32 bits", true, true, true, 0x0FFFFFFF, 7814037168ull, 7814037167ull,
         "отключено"},
    };
    for (const Case& c : cases) {
        IdentifyData id = plainIdentify();
        // Support and enabling sit in different words and are set independently, so a case can
        // have the enabled bit alone. Support is judged first, and that case must read as not
        // supported.
        if (c.supported) setBit(id, idw::kSupported82, idbit::kProtectedArea);
        if (c.enabled) setBit(id, idw::kEnabled85, idbit::kProtectedArea);
        if (c.lba48) setBit(id, idw::kSupported83, idbit::kLba48);
        id.word[idw::kLba28Sectors] = uint16_t(c.sectors28);
        id.word[idw::kLba28Sectors + 1] = uint16_t(c.sectors28 >> 16);
        setSectors48(id, c.sectors48);
        // The native maximum is needed just where its value can change the row. This is why the
        // cases with no value get the "not read" text only when both bits are set.
        EXPECT_EQ(passportNeedsNativeMax(id), c.supported && c.enabled) << c.what;
        EXPECT_EQ(utf8(passportLbaLimit(id, c.nativeMax)), c.text) << c.what;
    }
}

TEST(PassportAcoustic, NamesTheLevelOnlyWhereAcousticManagementIsSupported) {
    struct Case {
        bool supported;
        uint16_t word94;
        const char* text;
    };
    // 80h is the quietest level and FEh the loudest; a value between them is shown in decimal, so
    // C0h gives 192. 7Fh and FFh lie just outside that range and count as no support.
    const Case cases[] = {
        {true, 0x0080, "минимальный"},       {true, 0x80FE, "максимальный"},
        {true, 0x00C0, "cредний: 192"},      {true, 0x00FF, "не поддерживается"},
        {true, 0x007F, "не поддерживается"}, {false, 0x0080, "не поддерживается"},
        {true, 0xFE81, "cредний: 129"},  // the high byte (recommended value) does not count
    };
    for (const Case& c : cases) {
        IdentifyData id = plainIdentify();
        if (c.supported) setBit(id, idw::kSupported83, idbit::kAcoustic);
        id.word[idw::kAcoustic] = c.word94;
        EXPECT_EQ(utf8(passportAcoustic(id)), c.text) << std::hex << c.word94;
    }
    // The "c" of the middle level is a Latin letter.
    IdentifyData id = plainIdentify();
    setBit(id, idw::kSupported83, idbit::kAcoustic);
    id.word[idw::kAcoustic] = 0xC0;
    // Checked on the CP866 byte itself, because the Latin and the Cyrillic letter look the same in
    // the expected texts above.
    EXPECT_EQ(passportAcoustic(id)[0], 'c');
}

TEST(PassportPassword, SupportedThenEnabled) {
    struct Case {
        bool supported, enabled;
        const char* text;
    };
    // The first case has the enabled bit without the supported one: support is asked first, so the
    // enabled bit alone must not show the protection as on.
    const Case cases[] = {
        {false, true, "не поддерживается"}, {true, false, "отключено"}, {true, true, "включено"}};
    for (const Case& c : cases) {
        IdentifyData id = plainIdentify();
        if (c.supported) setBit(id, idw::kSupported82, idbit::kSecurity);
        if (c.enabled) setBit(id, idw::kEnabled85, idbit::kSecurity);
        EXPECT_EQ(utf8(passportPassword(id)), c.text);
    }
}

TEST(PassportStandard, TheHighestSupportedMajorVersion) {
    struct Case {
        uint16_t word80;
        const char* text;
    };
    // The result is the highest bit set among 1 to 14: F0h has bits 4 to 7 and gives ATA-7. FFFFh
    // has to be sorted out before that search, or it would come out as ATA-14. In 8001h only bits
    // 0 and 15 are set, and neither names a version.
    const Case cases[] = {
        {0x007E, "ATA-6"}, {0x01FE, "ATA-8"}, {0x00F0, "ATA-7"},  // obsolete bits 1-3 cleared
        {0x01F8, "ATA-8"}, {0x0002, "ATA-1"}, {0x7FFE, "ATA-14"},
        {0x0000, ""},      {0xFFFF, ""},  // not reported
        {0x8001, ""},                     // no bit among 1-14
    };
    for (const Case& c : cases) {
        IdentifyData id = plainIdentify();
        id.word[idw::kMajorVersion] = c.word80;
        EXPECT_EQ(passportStandard(id), c.text) << std::hex << c.word80;
    }
}

TEST(PassportModes, UltraThenMultiwordThenPio) {
    struct Case {
        uint16_t word88, word63, word53, word64;
        const char* text;
    };
    // Each family counts the bits set without a gap from bit 0: 0005h stops after mode 0 because
    // bit 1 is clear. PIO starts at 2 and adds the count from word 64, so 0003h gives PIO-4 and
    // 0002h stays at PIO-2. Bit 1 of word 53 decides whether word 64 counts; the Ultra DMA modes
    // are shown without it. A multiword count that runs past mode 2 drops that entry, while an
    // eighth Ultra bit is just ignored.
    const Case cases[] = {
        {0x003F, 0x0007, 0x0002, 0x0003, "UDMA-5  MWDMA-2  PIO-4"},
        {0x0000, 0x0000, 0x0000, 0x0003, "PIO-2"},  // words 64-70 not valid
        {0x0000, 0x0000, 0x0002, 0x0001, "PIO-3"},
        {0x0000, 0x0000, 0x0002, 0x0002, "PIO-2"},
        {0x0001, 0x0001, 0x0002, 0x0000, "UDMA-0  MWDMA-0  PIO-2"},
        {0x0005, 0x0000, 0x0000, 0x0000, "UDMA-0  PIO-2"},  // counted up to the first gap
        {0x007F, 0x000F, 0x0002, 0x0003, "UDMA-6  PIO-4"},  // multiword mode 3 does not exist
        {0x00FF, 0x0007, 0x0002, 0x0003, "UDMA-6  MWDMA-2  PIO-4"},  // reserved bit 7 set
    };
    for (const Case& c : cases) {
        IdentifyData id = plainIdentify();
        id.word[idw::kUltraDma] = c.word88;
        id.word[idw::kMultiwordDma] = c.word63;
        id.word[idw::kValidity] = c.word53;
        id.word[idw::kAdvancedPio] = c.word64;
        EXPECT_EQ(passportMaxModes(id), c.text) << std::hex << c.word88 << " " << c.word63;
    }
}

TEST(PassportModes, TheSelectedDmaMode) {
    struct Case {
        uint16_t word63, word88;
        const char* text;
    };
    // The selected mode is a bit in the high byte, above the supported modes in the low one: 203Fh
    // has bit 13 set, which is bit 5 of the high byte, so UDMA-5. Multiword is looked at first and
    // wins when both words have a selection, as in the last case. The two blanks after a mode
    // belong to the text.
    const Case cases[] = {
        {0x0407, 0x003F, "MWDMA-2  "},
        {0x0007, 0x203F, "UDMA-5  "},
        {0x0007, 0x403F, "UDMA-6  "},
        {0x0007, 0x013F, "не определен"},  // only Ultra DMA mode 0
        {0x0007, 0x003F, "не определен"},
        {0x0307, 0x203F, "MWDMA-0  "},  // the lowest bit set wins
    };
    for (const Case& c : cases) {
        IdentifyData id = plainIdentify();
        id.word[idw::kMultiwordDma] = c.word63;
        id.word[idw::kUltraDma] = c.word88;
        EXPECT_EQ(utf8(passportCurrentDma(id)), c.text) << std::hex << c.word63 << " " << c.word88;
    }
}

TEST(PassportController, IntelNamesAndTimingModes) {
    EXPECT_EQ(passportControllerName(0x7111), "Intel PIIX4 - 82371AB");
    EXPECT_EQ(passportControllerName(0x1239), "Intel PIIX - 82371FB");
    EXPECT_EQ(passportControllerName(0x24DB), "Intel ICH5 - 82801EB/ER");
    // An id without a known name still gives a row: the name part stays empty and the id follows
    // in hex.
    EXPECT_EQ(passportControllerName(0x7112), " - 7112");
    struct Case {
        uint8_t timing;
        const char* text;
    };
    // Bit 6 changes nothing here: C0h reads like 80h, and E3h like A3h. A value that fits no known
    // mode is shown as two hex digits in lower case, with the leading zero kept.
    const Case cases[] = {{0x80, "PIO-0/1"},
                          {0xC0, "PIO-0/1"},
                          {0x90, "PIO-2"},
                          {0xA1, "PIO-3"},
                          {0xA3, "PIO-4"},
                          {0xE3, "PIO-4"},
                          {0x00, "Hе определен: 00"},
                          {0xB3, "Hе определен: b3"}};
    for (const Case& c : cases) {
        // The cast makes the stream print a number; a uint8_t would go out as a character.
        EXPECT_EQ(utf8(passportControllerMode(c.timing)), c.text) << std::hex << int(c.timing);
    }
    EXPECT_EQ(passportControllerMode(0)[0], 'H');  // a Latin H
}

// A drive reached through the kernel: its adapter takes the two controller rows, in their
// place, and an on-board IDE function found besides is not shown.
TEST(PassportAdapter, TakesTheControllerRowsAndNamesKindIdsAndPlace) {
    IdentifyData id = plainIdentify();
    setBit(id, idw::kSupported83, idbit::kLba48);
    setSectors48(id, 0x00100000);
    id.word[idw::kMajorVersion] = 0x007E;
    PassportFacts facts;
    // Both facts are filled in on purpose, so the test shows which one wins. With the controller
    // alone these two rows would hold its name and timing mode.
    facts.controller = IntelIdeState{0x7010, 0x80};
    facts.adapter = platform::DriveAdapter{
        platform::DriveAdapter::Bus::kPci, 0x8086, 0x2922, 0x010601, "0000:00:1f.2", ""};
    const auto l = byLabel(passportLines(id, facts));
    EXPECT_EQ(l.at("Контроллер диска:"), std::make_pair(18, std::string("Intel Corp.")));
    // The kind is read from the class code, 010601h here, and is followed by vendor and device ids
    // in hex and the place. The PCI domain is dropped when it is 0000.
    EXPECT_EQ(l.at("Тип контроллера:"),
              std::make_pair(19, std::string("SATA AHCI 8086:2922 00:1f.2")));
    EXPECT_EQ(l.count("Встроенный IDE-контроллер:"), 0u);
    EXPECT_EQ(l.count("Текущий режим контроллера:"), 0u);

    using Bus = platform::DriveAdapter::Bus;
    struct Case {
        platform::DriveAdapter adapter;
        const char* name;
        const char* kind;
    };
    // The fallbacks are among these cases: a vendor without a known name shows its id in hex, a
    // class without a known kind shows all six digits of its code, and a USB bridge that gives no
    // product name gets a general one. A domain other than 0000 stays in the place, as in
    // 0001:05:00.0.
    const Case cases[] = {
        {{Bus::kPci, 0x8086, 0x7010, 0x010180, "0000:00:01.1", ""},
         "Intel Corp.",
         "IDE 8086:7010 00:01.1"},
        {{Bus::kPci, 0x1000, 0x0072, 0x010700, "0000:03:00.0", ""},
         "Symbios Logic",
         "SAS 1000:0072 03:00.0"},
        {{Bus::kPci, 0x1B4B, 0x9230, 0x010400, "0001:05:00.0", ""},
         "1b4b",
         "RAID 1b4b:9230 0001:05:00.0"},
        {{Bus::kPci, 0x8086, 0xA36D, 0x0C0330, "0000:00:14.0", ""},
         "Intel Corp.",
         "USB 8086:a36d 00:14.0"},
        {{Bus::kPci, 0x1AF4, 0x1001, 0x018000, "0000:00:04.0", ""},
         "1af4",
         "класс 018000 1af4:1001 00:04.0"},
        {{Bus::kUsb, 0x152D, 0x0578, 0, "2-1", "JMicron USB to ATA/ATAPI Bridge"},
         "JMicron USB to ATA/ATAPI Bridge",
         "USB 152d:0578 2-1"},
        {{Bus::kUsb, 0x0BC2, 0x2322, 0, "1-4.2", ""}, "USB-мост", "USB 0bc2:2322 1-4.2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(passportAdapterName(c.adapter)), c.name) << c.kind;
        EXPECT_EQ(utf8(passportAdapterKind(c.adapter)), c.kind);
    }
}

// What the passport of some of the recorded drives shows, worked out by hand from their words.
TEST(PassportOfRealDrives, ShowsWhatTheirWordsSay) {
    const auto dir = identifyCorpusDir();
    MORV_NEED_CORPUS(dir, "IDENTIFY recordings");
    struct Case {
        const char* file;
        uint64_t nativeMax;
        std::map<std::string, std::string> lines;
    };
    // Only the rows listed for a drive are compared. A native maximum of 0 stands with drives
    // whose list leaves out the limit row; the others have one less than their sector count, for
    // example 976773167 for 976773168 sectors.
    const Case cases[] = {
        {"29-samsung-hd501lj-cr100-12",
         976773167,
         {{"Серийный #: ", "S0MUJ1NQ110060      "},
          {"Всего секторов в LBA: ", "268435455  (128.0 Gb)"},
          {"Всего секторов в LBA-48: ", "976773168  (465.8 Gb)"},
          {"Предел LBA:", "отключено"},
          {"Уровень шума:", "не поддерживается"},
          {"Парольная защита:", "отключено"},
          {"Поддерживаемый старндарт:", "ATA-8"},
          {"Предельные режимы обмена:", "UDMA-6  MWDMA-2  PIO-4"},
          {"Установленный режим DMA:", "UDMA-6  "}}},
        {"20-fujitsu-mhy2120bh-0084000d",
         234441647,
         {{"Серийный #: ", "K434T81257SL"},
          {"Предел LBA:", "отключено"},
          {"Уровень шума:", "максимальный"},
          {"Поддерживаемый старндарт:", "ATA-8"},
          {"Предельные режимы обмена:", "UDMA-5  MWDMA-2  PIO-4"},
          {"Установленный режим DMA:", "UDMA-5  "}}},
        {"21-fujitsu-mhy2120bh-0085000b", 0, {{"Уровень шума:", "минимальный"}}},
        {"27-maxtor-96147h8-bac51kj0",
         120060863,
         {{"Всего секторов в LBA: ", "120060864  (57.2 Gb)"},
          {"Адресация LBA48:", "не поддерживается"},
          {"Предел LBA:", "отключено"},
          {"Уровень шума:", "cредний: 192"},
          {"Поддерживаемый старндарт:", "ATA-6"}}},
        {"24-intel-ssdsa2cw120g3-4pc10302", 0, {{"Парольная защита:", "включено"}}},
        {"36-wdc-wd2500jb-00rea0-20.00k20",
         488397167,
         {{"Серийный #: ", "WD-WMANK4051741"}, {"Предел LBA:", "отключено"}}},
    };
    for (const Case& c : cases) {
        IdentifyData id;
        // The extension is appended as text because a name may hold a dot itself:
        // replace_extension would cut ".00k20" off the last drive's name.
        ASSERT_TRUE(loadIdentifyHex(dir / (std::string(c.file) + ".hex"), id)) << c.file;
        PassportFacts facts;
        // The native maximum is not among the IDENTIFY words, so the recording cannot supply it
        // and the case has to.
        facts.nativeMax = c.nativeMax;
        const auto shown = byLabel(passportLines(id, facts));
        for (const auto& [label, value] : c.lines) {
            // A missing label must stop the test here, since at() in the next check would throw
            // without saying which drive and row were meant.
            ASSERT_EQ(shown.count(label), 1u) << c.file << ": " << label;
            EXPECT_EQ(shown.at(label).second, value) << c.file << ": " << label;
        }
    }
}

// Every recording: the model and firmware rows give the names the recording was filed under,
// and no row falls below the window's interior.
TEST(PassportOfRealDrives, ModelAndFirmwareMatchTheRecordings) {
    const auto dir = identifyCorpusDir();
    // The folder path is empty when the corpus is absent, and directory_iterator throws on a
    // folder that does not exist, so this check has to stay ahead of the loop.
    MORV_NEED_CORPUS(dir, "IDENTIFY recordings");
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".hex") continue;
        auto notes = entry.path();
        // Only the last extension is replaced, so dots inside the model or firmware part of the
        // name survive.
        notes.replace_extension(".expected.txt");
        std::string model, firmware;
        IdentifyData id;
        ASSERT_TRUE(loadIdentifyHex(entry.path(), id)) << entry.path();
        ASSERT_TRUE(loadExpectedNames(notes, model, firmware)) << notes;
        const auto lines = passportLines(id, {});
        const auto shown = byLabel(lines);
        // The recordings are named MODEL--FIRMWARE with blanks as "_", and the notes split
        // some of them at the wrong "-": compare the two names as one run of words.
        auto words = [](std::string s) {
            // Both separators become blanks, then a blank is kept only after another character,
            // which removes leading blanks and shortens runs to one: "_AB--C_" becomes "AB C ".
            // The last blank is cut on return.
            for (char& c : s) c = (c == '-' || c == '_') ? ' ' : c;
            std::string out;
            for (char c : s) {
                if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
            }
            // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // the result is empty.
            return out.substr(0, out.find_last_not_of(' ') + 1);
        };
        const std::string shownModel = shown.at("Модель: ").second;
        const std::string filed = words(model + " " + firmware);
        // The second comparison takes the serial number in place of the firmware, for recordings
        // filed under model and serial number. A recording passes if either one matches.
        EXPECT_TRUE(filed == words(shownModel + " " + shown.at("Версия микропрограммы: ").second) ||
                    filed == words(shownModel + " " + shown.at("Серийный #: ").second))
            << entry.path() << ": " << shownModel;
        // Row 19 is the last one the full passport uses, and real drives may not go past it
        // whichever optional rows they bring.
        for (const PassportLine& line : lines) EXPECT_LE(line.row, 19) << entry.path();
        ++seen;
    }
    // Without this, a folder with no .hex file in it would pass with nothing compared.
    EXPECT_GT(seen, 0);
}

}  // namespace
