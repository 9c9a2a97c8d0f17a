// The job results made from the records the Parts keep: IDENTIFY words, SMART sectors, log
// sectors and a verify run's lists.
#include "app/job_results_fill.h"

#include <gtest/gtest.h>

#include <cstring>

#include <nlohmann/json.hpp>

#include "app/job_report.h"
#include "ata/ata_codes.h"
#include "ata/drive_handle.h"
#include "ata/identify_read.h"
#include "ata/passport_lines.h"
#include "platform/machine.h"
#include "sim/virtual_pc.h"
#include "support/program/program_state.h"
#include "support/program/virtual_pc_boot.h"

namespace {

// IDENTIFY text: two characters to a word, the first in the high byte; padded with spaces.
void putText(IdentifyData& id, int first, int words, const char* text) {
    // Characters past this length are taken as spaces, so a short text is never read beyond its
    // end.
    const size_t n = std::strlen(text);
    for (int w = 0; w < words; ++w) {
        const size_t i = 2 * static_cast<size_t>(w);
        const char hi = i < n ? text[i] : ' ', lo = i + 1 < n ? text[i + 1] : ' ';
        // "1.00" becomes 0x312E, 0x3030 and then 0x2020 for the padding. The casts to uint8_t keep
        // a negative char from spreading its sign into the other byte.
        id.word[first + w] = static_cast<uint16_t>(uint8_t(hi) << 8 | uint8_t(lo));
    }
}

void putQword(IdentifyData& id, int first, uint64_t value) {
    // The lowest 16 bits go into the first word. For 2^40 + 512 the four words are 0x0200, 0x0000,
    // 0x0100 and 0x0000.
    for (int i = 0; i < 4; ++i) id.word[first + i] = static_cast<uint16_t>(value >> (16 * i));
}

constexpr uint64_t k48 = (uint64_t{1} << 40) + 512;

// A 48-bit drive with a host protected area supported and on, SMART on, ATA-7, PIO-4,
// MWDMA-2 offered, UDMA-5 offered and selected, AAM at FEh, security supported and frozen.
IdentifyData drive48() {
    IdentifyData id;
    // The leading spaces are there to be trimmed; the passport is expected to hold the bare text.
    putText(id, idw::kModel, idw::kModelWords, "  SIM-DRIVE 2T");
    putText(id, idw::kSerial, idw::kSerialWords, "      SN0001");
    putText(id, idw::kFirmware, idw::kFirmwareWords, "1.00");
    // Two words, low one first: 0x0FFF and 0xFFFF make 0x0FFFFFFF sectors.
    id.word[idw::kLba28Sectors] = 0xFFFF;
    id.word[idw::kLba28Sectors + 1] = 0x0FFF;
    putQword(id, idw::kLba48Sectors, k48);
    id.word[idw::kSupported82] = 1 << idbit::kSmart | 1 << idbit::kSecurity |
                                 1 << idbit::kWriteCache | 1 << idbit::kProtectedArea;
    // The write cache is left out here though it is supported above, which gives the supported but
    // disabled state.
    id.word[idw::kEnabled85] = 1 << idbit::kSmart | 1 << idbit::kProtectedArea;
    id.word[idw::kSupported83] = 1 << idbit::kLba48 | 1 << idbit::kAcoustic;
    id.word[idw::kEnabled86] = 1 << idbit::kAcoustic;
    // Bits 1 to 7 are set, and the highest one gives the version, ATA-7.
    id.word[idw::kMajorVersion] = 0x00FE;
    // Marks the words for advanced PIO and for Ultra DMA as valid; the modes set below depend on
    // it.
    id.word[idw::kValidity] = 0x0006;
    // The two bits stand for PIO-3 and PIO-4, so the maximum is 4.
    id.word[idw::kAdvancedPio] = 0x0003;
    // The low byte offers modes 0 to 2 and the high byte selects none, so there is a maximum but
    // no current mode.
    id.word[idw::kMultiwordDma] = 0x0007;
    // The low byte 0x3F offers modes 0 to 5, and 0x20 in the high byte selects mode 5.
    id.word[idw::kUltraDma] = 0x203F;
    id.word[idw::kAcoustic] = 0x80FE;
    // The bit for enabled security is not among these, so the passport must report security as
    // supported but not enabled.
    id.word[idw::kSecurityStatus] = 1 << idbit::kSecuritySupported | 1 << idbit::kSecurityFrozen |
                                    1 << idbit::kEnhancedErase | 1 << idbit::kSecurityLevelMaximum;
    return id;
}

TEST(JobResultsFillTest, PassportFieldsFromIdentify) {
    // The native maximum is an address and the IDENTIFY value is a count. An address of k48 - 1 is
    // therefore the last visible sector, and nothing is hidden.
    const PassportResult p = passportResult(drive48(), k48 - 1);
    EXPECT_EQ(p.model, "SIM-DRIVE 2T");
    EXPECT_EQ(p.serial, "SN0001");
    EXPECT_EQ(p.firmware, "1.00");
    EXPECT_EQ(p.lba28Sectors, 0x0FFFFFFFu);
    EXPECT_EQ(p.lba48Sectors, k48);
    EXPECT_EQ(p.nativeMax, k48 - 1);
    EXPECT_EQ(p.hpaActive, false);
    EXPECT_EQ(p.ataMajor, 7);
    EXPECT_EQ(p.pioMax, 4);
    EXPECT_EQ(p.mwdmaMax, 2);
    EXPECT_EQ(p.udmaMax, 5);
    EXPECT_EQ(p.mwdmaCurrent, std::nullopt);
    EXPECT_EQ(p.udmaCurrent, 5);
    EXPECT_EQ(p.acousticLevel, 0xFE);
    EXPECT_TRUE(p.features.smart.supported);
    EXPECT_EQ(p.features.smart.enabled, true);
    EXPECT_TRUE(p.features.writeCache.supported);
    EXPECT_EQ(p.features.writeCache.enabled, false);
    EXPECT_FALSE(p.features.apm.supported);
    EXPECT_EQ(p.features.aam.enabled, true);
    EXPECT_TRUE(p.features.lba48.supported);
    EXPECT_EQ(p.features.lba48.enabled, std::nullopt);
    ASSERT_TRUE(p.security);
    EXPECT_FALSE(p.security->enabled);
    EXPECT_TRUE(p.security->frozen);
    EXPECT_TRUE(p.security->enhancedErase);
    EXPECT_TRUE(p.security->levelMaximum);
}

TEST(JobResultsFillTest, HostProtectedAreaAndAbsentFields) {
    struct Case {
        const char* what;
        bool enabled;
        std::optional<uint64_t> nativeMax;
        std::optional<uint64_t> keptNativeMax;
        std::optional<bool> active;
    };
    // The visible capacity ends at k48 - 1. A native maximum of k48 + 1000 lies beyond it, so the
    // area is active; without an answer the state stays unknown instead of becoming false.
    const Case cases[] = {
        {"native maximum beyond the last sector", true, k48 + 1000, k48 + 1000, true},
        {"native maximum is the last sector", true, k48 - 1, k48 - 1, false},
        {"the drive did not answer", true, std::nullopt, std::nullopt, std::nullopt},
        {"the area is off: the answer is not looked at", false, k48 + 1000, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        IdentifyData id = drive48();
        // Clears the enabled bit only. The area is still supported, and the native maximum handed
        // in must be dropped.
        if (!c.enabled) id.word[idw::kEnabled85] &= ~(1 << idbit::kProtectedArea);
        const PassportResult p = passportResult(id, c.nativeMax);
        EXPECT_EQ(p.nativeMax, c.keptNativeMax) << c.what;
        EXPECT_EQ(p.hpaActive, c.active) << c.what;
    }

    // A 28-bit drive that reports nearly nothing: what it does not report is absent.
    IdentifyData old;
    old.word[idw::kLba28Sectors] = 0x4000;
    // 0xFFFF means that no version is reported; taking its highest bit would give 15.
    old.word[idw::kMajorVersion] = 0xFFFF;
    // A native maximum is passed here as well, and it is ignored because this drive has no
    // protected area turned on.
    const PassportResult p = passportResult(old, 0x3FFF);
    EXPECT_EQ(p.lba28Sectors, 0x4000u);
    EXPECT_EQ(p.lba48Sectors, std::nullopt);
    EXPECT_EQ(p.nativeMax, std::nullopt);
    EXPECT_EQ(p.ataMajor, std::nullopt);
    // Nothing is said about advanced PIO modes, so the maximum falls back to 2 instead of being
    // absent.
    EXPECT_EQ(p.pioMax, 2);
    EXPECT_EQ(p.udmaMax, std::nullopt);
    EXPECT_EQ(p.mwdmaMax, std::nullopt);
    EXPECT_EQ(p.acousticLevel, std::nullopt);
    EXPECT_EQ(p.security, std::nullopt);
    EXPECT_EQ(p.model, "");
}

TEST(JobResultsFillTest, SmartAttributesFromTheTwoSectors) {
    SmartAttributeSectors sectors;
    // One buffer holds both sectors: the attribute data at the start and the thresholds from
    // kThresholdsAt on.
    uint8_t* data = sectors.bytes;
    uint8_t* thresholds = sectors.bytes + SmartAttributeSectors::kThresholdsAt;
    data[0] = 0x10;
    // Each entry is the id, the flags with the low byte first, value, worst and six raw bytes,
    // lowest first. BC 9A 78 56 34 12 thus reads as 0x123456789ABC.
    const uint8_t entries[2][11] = {
        {5, 0x33, 0x00, 100, 99, 0xBC, 0x9A, 0x78, 0x56, 0x34, 0x12},
        {0xF0, 0x22, 0x01, 40, 30, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (unsigned k = 0; k < 2; ++k) {
        std::memcpy(data + smartEntryOffset(k), entries[k], 11);
        // The threshold sector uses the same entry offsets and repeats the id, followed by the
        // threshold, 10 for the first attribute and 11 for the second.
        thresholds[smartEntryOffset(k)] = entries[k][0];
        thresholds[smartEntryOffset(k) + 1] = static_cast<uint8_t>(10 + k);
    }
    data[smartEntryOffset(3)] = 9;  // after the empty entry 2: not read
    sectors.dataChecksumBad = true;

    SmartResult smart;
    // The last argument says whether the thresholds were read; with false, below, the threshold
    // bytes in the buffer are not used.
    fillSmartAttributes(smart, sectors, true);
    EXPECT_EQ(smart.revision, 0x0010);
    EXPECT_TRUE(smart.dataChecksumBad);
    ASSERT_EQ(smart.attributes.size(), 2u);
    const SmartAttributeResult& a = smart.attributes[0];
    EXPECT_EQ(a.id, 5);
    EXPECT_EQ(a.name, "Reallocated Sector Count");
    EXPECT_EQ(a.flags, 0x0033);
    EXPECT_EQ(a.value, 100);
    EXPECT_EQ(a.worst, 99);
    EXPECT_EQ(a.threshold, 10);
    EXPECT_EQ(a.raw, 0x123456789ABCull);
    EXPECT_EQ(smart.attributes[1].flags, 0x0122);
    // All 48 bits set: the raw value must stay unsigned and must not take in a neighbouring byte.
    EXPECT_EQ(smart.attributes[1].raw, 0xFFFFFFFFFFFFull);
    EXPECT_EQ(smart.attributes[1].threshold, 11);
    EXPECT_EQ(smart.attributes[1].name, "");  // not in the program's table

    // The same result is filled a second time. There are still two attributes, so the list is
    // replaced and not added to.
    fillSmartAttributes(smart, sectors, false);
    ASSERT_EQ(smart.attributes.size(), 2u);
    EXPECT_EQ(smart.attributes[0].threshold, std::nullopt);
    EXPECT_FALSE(smart.thresholdsChecksumBad);
}

TEST(JobResultsFillTest, SelfTestLogNewestFirstRoundTheRing) {
    SmartLog log;
    auto put = [&](unsigned n, uint8_t mode, uint8_t status, uint16_t hours, uint32_t lba) {
        // Records are numbered from 1 and take 24 bytes each after a 2-byte header. Record 21
        // starts at 2 + 24 * 20 = 482 and ends at 505, inside the 512-byte sector.
        uint8_t* d = log.sector + 2 + 24 * (n - 1);
        d[0] = mode;
        d[1] = status;
        d[2] = static_cast<uint8_t>(hours);
        d[3] = static_cast<uint8_t>(hours >> 8);
        d[4] = 0x21;
        for (int i = 0; i < 4; ++i) d[5 + i] = static_cast<uint8_t>(lba >> (8 * i));
    };
    put(21, 1, 0x00, 100, 0);
    put(1, 2, 0x74, 300, 0x0ABCDEF1);
    put(2, 1, 0x10, 0x1234, 0);
    // The newest record is number 2. Reading goes back from there to 1 and then round to 21, the
    // last slot of the ring; the slots left unfilled add nothing.
    log.latest = 2;

    const std::vector<SelfTestLogEntry> entries = selfTestLogEntries(log);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].number, 2u);
    EXPECT_EQ(entries[0].lifetimeHours, 0x1234);
    EXPECT_EQ(entries[0].failingLba, std::nullopt);  // aborted: no failure lines
    EXPECT_EQ(entries[1].number, 1u);
    EXPECT_EQ(entries[1].mode, 2);
    EXPECT_EQ(entries[1].status, 0x74);
    EXPECT_EQ(entries[1].checkpoint, 0x21);
    EXPECT_EQ(entries[1].failingLba, 0x0ABCDEF1u);
    EXPECT_EQ(entries[2].number, 21u);

    // A latest number of 0 means an empty log, even though the sector still holds the records put
    // there above.
    log.latest = 0;
    EXPECT_TRUE(selfTestLogEntries(log).empty());
    log.latest = 22;  // beyond the log: no record is laid over the end of the sector
    EXPECT_TRUE(selfTestLogEntries(log).empty());
}

TEST(JobResultsFillTest, ErrorLogRegistersNewestFirst) {
    SmartLog log;
    auto put = [&](unsigned n, uint8_t error, uint8_t lbaHigh, uint8_t device, uint16_t hours) {
        // Records are 90 bytes after a 2-byte header, and the error registers start 60 bytes into
        // a record. For record 5 that is 2 + 360 + 60 = 422.
        uint8_t* e = log.sector + 2 + 90 * (n - 1) + 60;
        e[1] = error;
        e[2] = 1;
        e[3] = 0x44;
        e[4] = 0x33;
        e[5] = lbaHigh;
        e[6] = device;
        e[7] = 0x51;
        e[27] = 0x02;
        e[28] = static_cast<uint8_t>(hours);
        e[29] = static_cast<uint8_t>(hours >> 8);
    };
    put(5, 0x04, 0x00, 0xE0, 10);
    put(1, 0x40, 0x22, 0xE1, 500);
    // Record 1 is the newest, so the next older one is record 5, found by going round the ring of
    // five.
    log.latest = 1;

    const std::vector<ErrorLogEntry> entries = errorLogEntries(log);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].number, 1u);
    EXPECT_EQ(entries[0].error, 0x40);
    EXPECT_EQ(entries[0].count, 1);
    // The low four bits of the device register are the top of a 28-bit address: 1 from 0xE1, then
    // 0x22, 0x33 and 0x44 from the three LBA registers.
    EXPECT_EQ(entries[0].lba, 0x01223344u);
    EXPECT_EQ(entries[0].device, 0xE1);
    EXPECT_EQ(entries[0].status, 0x51);
    EXPECT_EQ(entries[0].state, 0x02);
    EXPECT_EQ(entries[0].lifetimeHours, 500);
    EXPECT_EQ(entries[1].number, 5u);
    EXPECT_EQ(entries[1].error, 0x04);
}

TEST(JobResultsFillTest, VerifyRunListsAndLimits) {
    resetProgramState();
    auto pc = bootVirtualPc();
    ASSERT_TRUE(pc);
    {
        // The inner block ends the life of the run and its lists before the machine is taken away
        // below.
        VerifyRun run;
        ASSERT_TRUE(run.list1.ok && run.list2.ok);
        run.start = 256;
        run.end = k48;
        run.lba48 = true;
        run.pass1Limit = 12.5;
        run.pass2Limit = 3.0;
        run.list1.put(0, {uint64_t{1} << 40, 0x40});
        run.list1.put(1, {4096, 0xFF});
        // The counts are kept apart from the lists and tell how many entries are in use, so they
        // have to be set along with the entries.
        run.count1 = 2;
        run.list2.put(0, {(uint64_t{1} << 40) + 3, 0x40});
        run.count2 = 1;

        // The second argument says whether pass 2 ran and the third whether the limits were
        // measured. With false for pass 2 its list must stay absent, although the run holds an
        // entry and a count for it.
        VerifyResult v = verifyResult(run, false, true);
        EXPECT_EQ(v.start, 256u);
        EXPECT_EQ(v.end, k48);
        EXPECT_TRUE(v.lba48);
        EXPECT_EQ(v.pass1LimitMs, 12.5);
        EXPECT_EQ(v.pass2LimitMs, 3.0);
        EXPECT_TRUE(v.limitsMeasured);
        ASSERT_EQ(v.pass1.size(), 2u);
        EXPECT_EQ(v.pass1[0].lba, uint64_t{1} << 40);
        EXPECT_EQ(v.pass1[1].code, 0xFF);
        // Only the entry with code 0xFF is slow; the one with 0x40 is a failed block.
        EXPECT_EQ(verifySlowBlocks(v), 1);
        EXPECT_EQ(v.pass2, std::nullopt);

        // The run still holds 12.5 and 3.0, but without a time limit they had no effect, so the
        // result must leave them out.
        run.useTimeLimit = false;
        v = verifyResult(run, true, false);
        EXPECT_EQ(v.pass1LimitMs, std::nullopt);
        EXPECT_EQ(v.pass2LimitMs, std::nullopt);
        ASSERT_TRUE(v.pass2);
        ASSERT_EQ(v.pass2->size(), 1u);
        EXPECT_EQ((*v.pass2)[0].lba, (uint64_t{1} << 40) + 3);
    }
    // Done while pc is still alive, so that no pointer to it stays installed after the test; the
    // reset then leaves fresh shared state for the next one.
    platform::setMachine(nullptr);
    resetProgramState();
}

// The secondary master of the built-in machine read by the Parts' own code, filled in and
// written as JSON: what the profile gives the drive is what the report says.
TEST(JobResultsFillTest, DefaultMachineDriveThroughTheJsonReport) {
    // Selects the drive on the secondary channel, ports 0x170 and 0x376. It comes before the
    // reads, which work on the current drive.
    resetProgramState(0x170, 0x376, 1);
    auto pc = bootVirtualPc();
    ASSERT_TRUE(pc);
    pc->setTimeScale(1000.0);
    {
        IdentifyData id;
        ASSERT_EQ(readIdentify(id, DriveWait::kQuiet), 1);
        std::optional<uint64_t> nativeMax;
        // The drive is asked only when its passport calls for the native maximum; otherwise the
        // value stays absent, as passportResult() expects.
        if (passportNeedsNativeMax(id)) nativeMax = readNativeMax48(DriveWait::kQuiet);
        const PassportResult passport = passportResult(id, nativeMax);

        SmartResult smart;
        SmartAttributeSectors sectors;
        ASSERT_EQ(readSmartAttributeSectors(currentDrive(), sectors), 1);
        fillSmartAttributes(smart, sectors, true);
        SmartLog log;
        ASSERT_EQ(readSmartLog(currentDrive(), ata_smart::kSelfTestLog, log), 1);
        // Only the self-test log is read here, so the error log stays unset in the result.
        smart.selfTestLog = selfTestLogEntries(log);

        JobReport report;
        DriveResult drive;
        drive.name = "s";
        drive.model = passport.model;
        drive.serial = passport.serial;
        drive.firmware = passport.firmware;
        drive.jobs.push_back({JobKind::kPassport, JobState::kRan, "", {}, {}, {}, passport});
        drive.jobs.push_back({JobKind::kSmart, JobState::kRan, "", {}, {}, {}, smart});
        report.drives.push_back(drive);
        EXPECT_EQ(jobExitStatus(report), 0);  // the failed self-test is not the newest

        const nlohmann::json doc = nlohmann::json::parse(jobReportJson(report));
        const nlohmann::json& d = doc["drives"][0];
        EXPECT_EQ(d["model"], "VPC HD500S SATA DISK");
        EXPECT_EQ(d["serial"], "VPC5S0001D7734");
        EXPECT_EQ(d["firmware"], "CC1H");
        const nlohmann::json& p = d["jobs"]["passport"];
        EXPECT_EQ(p["lba48_sectors"], 976771055u);
        // The last visible sector is 976771054, so this address leaves 976773168 - 976771055 =
        // 2113 sectors hidden, and the area is active.
        EXPECT_EQ(p["native_max_lba"], 976773167u);
        EXPECT_EQ(p["hpa_active"], true);
        EXPECT_EQ(p["ata_major"], 8);
        EXPECT_EQ(p["modes"]["udma_max"], 6);
        EXPECT_EQ(p["features"]["apm"]["supported"], true);
        const nlohmann::json& a = d["jobs"]["smart"]["attributes"];
        ASSERT_EQ(a.size(), 15u);
        EXPECT_EQ(a[0]["id"], 1);
        EXPECT_EQ(a[4]["id"], 7);
        EXPECT_EQ(a[4]["flags"], 0x000F);
        EXPECT_EQ(a[4]["raw"], 294011873u);
        EXPECT_EQ(a[4]["value"], 84);
        EXPECT_EQ(a[4]["worst"], 60);
        EXPECT_EQ(a[4]["threshold"], 30);
        EXPECT_EQ(a[14]["id"], 199);
        const nlohmann::json& tests = d["jobs"]["smart"]["self_test_log"];
        ASSERT_EQ(tests.size(), 3u);
        // Newest first: the failed test is the second entry, behind the one at 8702 hours, which
        // is why the exit status above is 0.
        EXPECT_EQ(tests[0]["lifetime_hours"], 8702);
        EXPECT_EQ(tests[1]["status"], 0x73);
        EXPECT_EQ(tests[1]["failing_lba"], 1234567);
        EXPECT_EQ(tests[2]["lifetime_hours"], 8012);
    }
    platform::setMachine(nullptr);
    resetProgramState();
}

// Spaces go from both ends but stay inside the text, and a string of nothing but spaces becomes
// empty.
TEST(JobResultsFillTest, TrimSpaces) {
    const std::pair<const char*, const char*> cases[] = {
        {"  WDC  ", "WDC"}, {"A B", "A B"}, {"    ", ""}, {"", ""}, {"x ", "x"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(trimSpaces(in), out) << in;
}

}  // namespace
