/*
 * Checks what a set of finished job results turns into: a JSON document, a Prometheus exposition,
 * a text summary and an exit status. Several tests share one report from fixture(), whose values
 * are picked so that absent, empty, slow, failed and stopped results leave different traces. The
 * JSON is parsed back with nlohmann::json; the Prometheus text goes through a small reader,
 * readExposition(), and find() then looks samples up by name and label. The text summary is
 * compared by whole lines. For the exit status, cleanReport() strips the fixture of its findings
 * and the cases then spoil it. Jobs are addressed by position, so the order in which fixture()
 * adds them matters.
 */
#include "app/job_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ata/ata_error_name.h"
#include "text/cp866.h"

namespace {

// Needs 41 bits, so a sector number cut to 32 bits on its way into a report would come out as 0
// and be noticed.
constexpr uint64_t kTerabyteLba = uint64_t{1} << 40;  // beyond what a double-free reader keeps
// Uses the full six bytes of a raw attribute value with every byte different, so a lost or swapped
// byte shows. In decimal it is 20015998343868, the form the Prometheus test expects.
constexpr uint64_t kRaw48 = 0x123456789ABCull;

// Two drives: the secondary master with a full passport, SMART that says failing (attribute 5
// at its threshold), a verify that found a failed block beyond 2^40 and a slow one, and a
// passed self-test; the secondary slave that did not answer IDENTIFY, whose SMART could not be
// read and whose verify was stopped.
JobReport fixture() {
    JobReport report;
    report.machine = MachineChoice::kVirtualPc;
    report.arguments = {"--job=passport,smart,verify,selftest-short", "--drive=s",
                        "--drive=170:376:slave", "--json"};
    // Kept 100 seconds later than the end time of the verify job below, so a test can tell which
    // of the two a field was taken from.
    report.time = 1798675200;

    DriveResult master;
    master.name = "s";
    master.model = "SIM-DRIVE 2T";
    master.serial = "SN0001";
    master.firmware = "1.00";

    PassportResult passport;
    passport.model = *master.model;
    passport.serial = *master.serial;
    passport.firmware = *master.firmware;
    passport.lba28Sectors = 0x0FFFFFFF;
    // The last 512 sectors make the number differ from the LBA of the failed block. The byte
    // capacity expected later is this count times 512: 1099511628288 * 512 = 562949953683456.
    passport.lba48Sectors = kTerabyteLba + 512;
    passport.ataMajor = 7;
    passport.pioMax = 4;
    passport.udmaMax = 5;
    passport.udmaCurrent = 5;
    passport.features.smart = {true, true};
    passport.features.hpa = {true, false};  // supported, off: no native maximum
    // LBA-48 has a supported flag but no enabled state, which is different from being off; the
    // JSON has to leave the key out rather than write false.
    passport.features.lba48 = {true, std::nullopt};
    passport.features.security = {true, false};
    // Present but at its defaults: the JSON test checks that a drive with security support and no
    // other bits still gets a security object.
    passport.security = PassportResult::Security{};
    // The fields after the kind are state, error text, LBA reached, duration in milliseconds, end
    // time and the data of the job. This is job 0 of the drive.
    master.jobs.push_back({JobKind::kPassport, JobState::kRan, "", {}, 20, {}, passport});

    SmartResult smart;
    smart.revision = 0x0010;
    // Value equals threshold, 36 and 36, which is the edge where an attribute starts to count as
    // failing.
    smart.attributes.push_back({5, "Reallocated Sector Count", 0x0033, 36, 36, 36, kRaw48});
    smart.attributes.push_back({9, "Power On Hours", 0x0032, 99, 99, 0, 1234});
    // No name and no threshold, so both have to be missing from the reports instead of appearing
    // as an empty string or 0.
    smart.attributes.push_back({194, "", 0x0022, 40, 30, std::nullopt, 40});
    // Set to the good answer on purpose: the failing verdict in the reports must then come from
    // attribute 5 alone.
    smart.returnStatusFailing = false;
    // Holds 1200 hours while the self-test job further down holds 1201, so the two sources of a
    // self-test result can be told apart.
    smart.selfTestLog = std::vector<SelfTestLogEntry>{{1, 1, 0x00, 1200, {}, {}}};
    // An engaged but empty list stands for a log that was read and had no records; leaving the
    // optional unset would mean it was not read.
    smart.errorLog = std::vector<ErrorLogEntry>{};
    master.jobs.push_back({JobKind::kSmart, JobState::kRan, "", {}, 300, {}, smart});

    VerifyResult verify;
    verify.start = 0;
    verify.end = kTerabyteLba + 512;
    verify.lba48 = true;
    verify.pass1LimitMs = 200.0;
    verify.pass2LimitMs = 20.0;
    // Failed and slow blocks share one list and differ only by code: an entry with kAtaTimeoutCode
    // is a slow block. The entries are not in LBA order, and the JSON test expects them back in
    // this same order.
    verify.pass1 = {{kTerabyteLba, 0x40}, {4096, kAtaTimeoutCode}};
    // Pass 2 lists single sectors, not blocks; this one lies 7 sectors into the failed block of
    // pass 1.
    verify.pass2 = std::vector<DefectEntry>{{kTerabyteLba + 7, 0x40}};
    master.jobs.push_back(
        {JobKind::kVerify, JobState::kRan, "", {}, 61500, int64_t{1798675100}, verify});

    SelfTestJobResult test;
    test.verdict = SelfTestVerdict::kPassed;
    test.logEntry = SelfTestLogEntry{1, 1, 0x00, 1201, {}, {}};
    master.jobs.push_back({JobKind::kSelfTestShort, JobState::kRan, "", {}, 120000, {}, test});
    // push_back stores a copy, so the drive goes in after its last job; a job added to master
    // below this line would not reach the report.
    report.drives.push_back(master);

    DriveResult slave;
    slave.name = "170:376:slave";
    // A failed job carries an error text and no data. The text is in CP866, as the drive texts in
    // a report are, and the writers turn it into UTF-8.
    slave.jobs.push_back({JobKind::kSmart,
                          JobState::kFailed,
                          toCp866("Ошибка чтения блока атрибутов"),
                          {},
                          {},
                          {},
                          {}});
    // No pass 2 list and no time limits, as for a run that was stopped in pass 1. Its list of
    // blocks is empty, yet the job still has data to report.
    VerifyResult partial;
    partial.start = 0;
    partial.end = 1000000;
    slave.jobs.push_back(
        {JobKind::kVerify, JobState::kStopped, "", uint64_t{123456}, 900, {}, partial});
    report.drives.push_back(slave);
    return report;
}

// Gives a test write access to the data of one job. The type has to match what the job at that
// position holds, or std::get throws std::bad_variant_access; the indexes themselves are not
// checked. In the fixture, drive 0 has passport at 0, SMART at 1, verify at 2 and the self-test at
// 3.
template <typename T>
T& dataOf(JobReport& report, size_t drive, size_t job) {
    return std::get<T>(report.drives[drive].jobs[job].data);
}

TEST(JobReportJsonTest, DocumentReadsBackFieldByField) {
    // The document is const, so operator[] cannot add a missing key; asking a const object for a
    // key it lacks is undefined in nlohmann::json. That is why absent fields are tested with
    // contains().
    const nlohmann::json doc = nlohmann::json::parse(jobReportJson(fixture()));

    EXPECT_EQ(doc["format"], kJobReportJsonFormat);
    EXPECT_EQ(doc["morv"]["version"], "3.1");
    ASSERT_EQ(doc["morv"]["arguments"].size(), 4u);
    EXPECT_EQ(doc["morv"]["arguments"][1], "--drive=s");
    EXPECT_EQ(doc["machine"], "virtual");
    EXPECT_EQ(doc["time"], 1798675200);
    ASSERT_EQ(doc["drives"].size(), 2u);

    const nlohmann::json& master = doc["drives"][0];
    EXPECT_EQ(master["drive"], "s");
    EXPECT_EQ(master["model"], "SIM-DRIVE 2T");
    EXPECT_EQ(master["serial"], "SN0001");
    EXPECT_EQ(master["firmware"], "1.00");

    const nlohmann::json& passport = master["jobs"]["passport"];
    EXPECT_EQ(passport["state"], "ran");
    // A job that ran has an empty error text, and the key is then dropped rather than written as
    // an empty string.
    EXPECT_FALSE(passport.contains("error"));
    // The parser gives this type only to a plain non-negative integer, so the check fails if the
    // count was written as a string or in floating-point form.
    ASSERT_TRUE(passport["lba48_sectors"].is_number_unsigned());
    EXPECT_EQ(passport["lba48_sectors"].get<uint64_t>(), kTerabyteLba + 512);
    EXPECT_EQ(passport["lba28_sectors"].get<uint64_t>(), 0x0FFFFFFFu);
    // The protected area is supported but off in the fixture, so there is no native maximum, and
    // without it nothing can be said about hpa_active either.
    EXPECT_FALSE(passport.contains("native_max_lba"));
    EXPECT_FALSE(passport.contains("hpa_active"));
    EXPECT_EQ(passport["ata_major"], 7);
    EXPECT_EQ(passport["modes"]["pio_max"], 4);
    EXPECT_EQ(passport["modes"]["udma_max"], 5);
    EXPECT_FALSE(passport["modes"].contains("mwdma_max"));
    EXPECT_EQ(passport["features"]["smart"]["enabled"], true);
    EXPECT_EQ(passport["features"]["hpa"]["enabled"], false);
    EXPECT_FALSE(passport["features"]["lba48"].contains("enabled"));
    // The level comes from the defaults of Security{}; a maximum level would need its flag set.
    EXPECT_EQ(passport["security"]["level"], "high");
    EXPECT_EQ(passport["duration_ms"], 20);

    const nlohmann::json& smart = master["jobs"]["smart"];
    ASSERT_EQ(smart["attributes"].size(), 3u);
    const nlohmann::json& reallocated = smart["attributes"][0];
    EXPECT_EQ(reallocated["id"], 5);
    EXPECT_EQ(reallocated["name"], "Reallocated Sector Count");
    EXPECT_EQ(reallocated["flags"], 0x33);
    EXPECT_EQ(reallocated["value"], 36);
    EXPECT_EQ(reallocated["worst"], 36);
    EXPECT_EQ(reallocated["threshold"], 36);
    ASSERT_TRUE(reallocated["raw"].is_number_unsigned());
    EXPECT_EQ(reallocated["raw"].get<uint64_t>(), kRaw48);
    // 36 against a threshold of 36 is already failing: the comparison includes equality.
    EXPECT_EQ(reallocated["failing"], true);
    EXPECT_EQ(smart["attributes"][1]["failing"], false);  // threshold 0: never fails
    EXPECT_FALSE(smart["attributes"][2].contains("threshold"));
    EXPECT_FALSE(smart["attributes"][2].contains("name"));
    // The overall verdict is true although RETURN STATUS, two lines down, says false: one failing
    // attribute is enough. The list of failing ids holds 5 but not 9, whose threshold is 0.
    EXPECT_EQ(smart["health"]["failing"], true);
    EXPECT_EQ(smart["health"]["attributes_failing"], nlohmann::json::array({5}));
    EXPECT_EQ(smart["health"]["return_status_failing"], false);
    ASSERT_EQ(smart["self_test_log"].size(), 1u);
    EXPECT_EQ(smart["self_test_log"][0]["lifetime_hours"], 1200);
    EXPECT_FALSE(smart["self_test_log"][0].contains("failing_lba"));
    EXPECT_TRUE(smart["error_log"].is_array());
    EXPECT_TRUE(smart["error_log"].empty());  // read and empty: there, with no records

    const nlohmann::json& verify = master["jobs"]["verify"];
    EXPECT_EQ(verify["end"].get<uint64_t>(), kTerabyteLba + 512);
    // The two entries of pass 1 are split by code: 0x40 counts as failed and kAtaTimeoutCode as
    // slow, so neither count is 2.
    EXPECT_EQ(verify["pass1"]["failed"], 1);
    EXPECT_EQ(verify["pass1"]["slow"], 1);
    ASSERT_EQ(verify["pass1"]["blocks"].size(), 2u);
    EXPECT_EQ(verify["pass1"]["blocks"][0]["lba"].get<uint64_t>(), kTerabyteLba);
    EXPECT_EQ(verify["pass1"]["blocks"][0]["code"], 0x40);
    EXPECT_EQ(verify["pass1"]["blocks"][0]["slow"], false);
    EXPECT_EQ(verify["pass1"]["blocks"][1]["slow"], true);
    EXPECT_EQ(verify["pass2"]["sectors"][0]["lba"].get<uint64_t>(), kTerabyteLba + 7);
    EXPECT_EQ(verify["pass1_limit_ms"], 200.0);
    EXPECT_EQ(verify["end_time"], 1798675100);

    EXPECT_EQ(master["jobs"]["selftest-short"]["verdict"], "passed");
    // 1201 is the entry kept by the self-test job; 1200 would mean it was taken from the log read
    // by the SMART job.
    EXPECT_EQ(master["jobs"]["selftest-short"]["log_entry"]["lifetime_hours"], 1201);

    const nlohmann::json& slave = doc["drives"][1];
    EXPECT_EQ(slave["drive"], "170:376:slave");
    // The slave did not answer IDENTIFY, so its identity keys are absent, not empty. The
    // Prometheus writer differs here and keeps the labels with empty values.
    EXPECT_FALSE(slave.contains("model"));
    EXPECT_FALSE(slave.contains("serial"));
    EXPECT_FALSE(slave.contains("firmware"));
    EXPECT_FALSE(slave["jobs"].contains("passport"));
    EXPECT_EQ(slave["jobs"]["smart"]["state"], "failed");
    // The record holds CP866 bytes, while this literal is UTF-8, so equality proves the
    // conversion.
    EXPECT_EQ(slave["jobs"]["smart"]["error"], "Ошибка чтения блока атрибутов");
    EXPECT_FALSE(slave["jobs"]["smart"].contains("attributes"));
    EXPECT_EQ(slave["jobs"]["verify"]["state"], "stopped");
    // A stopped job still reports how far it got, along with the partial results checked below.
    EXPECT_EQ(slave["jobs"]["verify"]["reached_lba"], 123456);
    EXPECT_FALSE(slave["jobs"]["verify"].contains("pass2"));
    EXPECT_TRUE(slave["jobs"]["verify"]["pass1"]["blocks"].empty());
}

// Runs the three machine choices through a report with nothing else in it. This also pins the
// shape of an empty report: drives is an empty array and not null, and an unset time leaves no
// key.
TEST(JobReportJsonTest, MachineKindsAndTheirNames) {
    const std::pair<MachineChoice, const char*> cases[] = {
        {MachineChoice::kVirtualPc, "virtual"},
        {MachineChoice::kHostPc, "direct"},
        {MachineChoice::kPassThrough, "device"},
    };
    for (const auto& [machine, name] : cases) {
        JobReport report;
        report.machine = machine;
        const nlohmann::json doc = nlohmann::json::parse(jobReportJson(report));
        EXPECT_EQ(doc["machine"], name);
        EXPECT_TRUE(doc["drives"].is_array());
        EXPECT_FALSE(doc.contains("time"));
    }
}

// Covers the speed job and the two kinds of text a report holds: drive texts in CP866, which are
// converted, and command line arguments, which are passed on as bytes and repaired where they are
// not UTF-8.
TEST(JobReportJsonTest, SpeedEntriesAndTextThatIsNotUtf8) {
    JobReport report;
    // The dot ends the hex escape. A hex digit right after \xff would be read as part of the same
    // escape.
    report.arguments = {"--output=\xff.json"};  // a file name in some other encoding
    DriveResult drive;
    drive.name = "/dev/sda";
    drive.model = toCp866("Диск");
    SpeedResult speed;
    speed.start = 0;
    speed.end = 512;
    // Each entry is LBA, milliseconds, speed and error code. The second step failed, so it has a
    // time and an error but no speed.
    speed.entries = {{0, 2.5, 104.8576, {}}, {256, 12000.0, {}, uint16_t{0x40}}};
    speed.pngPath = "/tmp/speed.png";
    drive.jobs.push_back({JobKind::kSpeed, JobState::kRan, "", {}, {}, {}, speed});
    report.drives.push_back(drive);

    const nlohmann::json doc = nlohmann::json::parse(jobReportJson(report));
    // Byte FF cannot occur in UTF-8, so it is replaced by U+FFFD, whose UTF-8 form is the three
    // bytes EF BF BD; the rest of the name is kept.
    EXPECT_EQ(doc["morv"]["arguments"][0], "--output=\xEF\xBF\xBD.json");
    const nlohmann::json& d = doc["drives"][0];
    EXPECT_EQ(d["model"], "Диск");
    const nlohmann::json& s = d["jobs"]["speed"];
    // readMode was left alone, and its default is the verify mode.
    EXPECT_EQ(s["mode"], "verify");
    EXPECT_EQ(s["png"], "/tmp/speed.png");
    ASSERT_EQ(s["entries"].size(), 2u);
    EXPECT_EQ(s["entries"][0]["ms"], 2.5);
    // An exact comparison of doubles, so the writer has to print enough digits for 104.8576 to
    // read back as the same number.
    EXPECT_EQ(s["entries"][0]["mb_s"], 104.8576);
    EXPECT_FALSE(s["entries"][0].contains("error"));
    EXPECT_FALSE(s["entries"][1].contains("mb_s"));
    EXPECT_EQ(s["entries"][1]["error"], 0x40);
    EXPECT_EQ(s["entries"][1]["lba"], 256);
}

// A sample line of the text format: name, labels (unescaped) and value.
struct Sample {
    std::string name;
    // A vector rather than a map, so that the order of the labels can be compared as well.
    std::vector<std::pair<std::string, std::string>> labels;
    // Kept as text: the tests compare the printed digits, and a large count written with an
    // exponent would not match.
    std::string value;
};

// Parses one sample line as a Prometheus reader does; false when the line is malformed.
bool parseSample(const std::string& line, Sample& out) {
    size_t i = 0;
    // The cast matters because std::isalnum is undefined for a negative char, which bytes of UTF-8
    // text can be where char is signed.
    while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
        ++i;
    out.name = line.substr(0, i);
    if (out.name.rfind("morv_", 0) != 0) return false;
    // The caller may pass a Sample that was used before, so labels of an earlier line are dropped.
    out.labels.clear();
    if (i < line.size() && line[i] == '{') {
        ++i;
        while (i < line.size() && line[i] != '}') {
            // i stands at the start of a label name here, so the first equals sign found ends that
            // name; one inside an earlier value has been passed already.
            const size_t eq = line.find('=', i);
            if (eq == std::string::npos || eq + 1 >= line.size() || line[eq + 1] != '"')
                return false;
            std::string key = line.substr(i, eq - i), value;
            // Starts after the equals sign and the opening quote and runs to the first quote that
            // is not escaped. For drive="s" the equals sign is at 5 within the label, the value
            // starts at 7 and the closing quote is at 8.
            size_t j = eq + 2;
            for (; j < line.size() && line[j] != '"'; ++j) {
                if (line[j] == '\\') {
                    // Steps over the backslash to the escaped character, so an escaped quote does
                    // not end the value. A backslash at the end of the line is malformed, and so
                    // is an escape other than n, backslash or quote.
                    if (++j >= line.size()) return false;
                    if (line[j] == 'n') {
                        value += '\n';
                    } else if (line[j] == '\\' || line[j] == '"') {
                        value += line[j];
                    } else {
                        return false;
                    }
                } else {
                    value += line[j];
                }
            }
            if (j >= line.size()) return false;
            out.labels.emplace_back(key, value);
            i = j + 1;
            // A comma directly before the closing brace is accepted, since the loop then ends on
            // the brace.
            if (i < line.size() && line[i] == ',') ++i;
        }
        if (i >= line.size()) return false;
        ++i;
    }
    if (i >= line.size() || line[i] != ' ') return false;
    out.value = line.substr(i + 1);
    // No space may follow the value, so a sample with a timestamp after it is refused too.
    return !out.value.empty() && out.value.find(' ') == std::string::npos;
}

// Checks the whole exposition: every line a HELP, a TYPE or a sample; HELP and TYPE once per
// family and before its samples; a family's samples together. Returns the samples.
std::vector<Sample> readExposition(const std::string& text) {
    std::vector<Sample> samples;
    // The first two sets hold the families whose HELP and TYPE were seen; closed holds the
    // families that a later HELP has ended.
    std::set<std::string> described, typed, closed;
    std::string current;
    std::istringstream in(text);
    std::string line;
    EXPECT_FALSE(text.empty());
    // std::getline returns the last line whether or not a newline ends it, so the loop below would
    // not notice a missing one.
    EXPECT_EQ(text.back(), '\n');
    while (std::getline(in, line)) {
        if (line.rfind("# HELP ", 0) == 0) {
            const std::string name = line.substr(7, line.find(' ', 7) - 7);
            EXPECT_TRUE(described.insert(name).second) << "HELP twice: " << name;
            // A HELP line ends the family before it. Samples of that family found later are
            // reported as a split.
            if (!current.empty()) closed.insert(current);
            current = name;
            continue;
        }
        if (line.rfind("# TYPE ", 0) == 0) {
            const std::string name = line.substr(7, line.find(' ', 7) - 7);
            // Compares the whole line, which also rejects a type other than gauge and trailing
            // text.
            EXPECT_EQ(line, "# TYPE " + name + " gauge");
            EXPECT_TRUE(typed.insert(name).second) << "TYPE twice: " << name;
            EXPECT_EQ(name, current) << "TYPE without its HELP";
            continue;
        }
        Sample s;
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one. Reading therefore goes on after a bad line and reports the
        // others as well.
        EXPECT_TRUE(parseSample(line, s)) << "malformed line: " << line;
        EXPECT_EQ(s.name, current) << "sample outside its family: " << line;
        // A repeated HELP would make an old family current again, and the name check above would
        // pass; the closed set still catches it.
        EXPECT_FALSE(closed.count(s.name)) << "family split: " << s.name;
        samples.push_back(s);
    }
    return samples;
}

std::string label(const Sample& s, const std::string& key) {
    for (const auto& [k, v] : s.labels) {
        if (k == key) return v;
    }
    return "<none>";
}

// Returns the first sample that matches name and drive, plus one more label if key is not empty,
// or nullptr if there is none. The pointer leads into the vector passed in, so that vector has to
// outlive it.
const Sample* find(const std::vector<Sample>& samples, const std::string& name,
                   const std::string& drive, const std::string& key = "",
                   const std::string& value = "") {
    for (const Sample& s : samples) {
        if (s.name == name && label(s, "drive") == drive && (key.empty() || label(s, key) == value))
            return &s;
    }
    return nullptr;
}

TEST(JobReportPrometheusTest, FamiliesLabelsAndValues) {
    const std::vector<Sample> samples = readExposition(jobReportPrometheus(fixture()));

    const Sample* info = find(samples, "morv_drive_info", "s");
    ASSERT_NE(info, nullptr);
    // Compared as a list, so the order of the labels is fixed here as well as their values.
    const std::vector<std::pair<std::string, std::string>> driveLabels = {
        {"model", "SIM-DRIVE 2T"}, {"serial", "SN0001"}, {"firmware", "1.00"}, {"drive", "s"}};
    EXPECT_EQ(info->labels, driveLabels);
    EXPECT_EQ(info->value, "1");
    const Sample* slaveInfo = find(samples, "morv_drive_info", "170:376:slave");
    ASSERT_NE(slaveInfo, nullptr);
    EXPECT_EQ(label(*slaveInfo, "model"), "");

    struct Expected {
        const char* name;
        const char* drive;
        const char* key;
        const char* keyValue;
        const char* value;
    };
    // Values are the exact text of the samples. The capacity follows the 48-bit count, not the
    // 28-bit one. The 61500 ms of the verify job become 61.5 seconds, and healthy is 0 because the
    // drive is failing. Failed and stopped jobs both count as not completed, yet the stopped
    // verify still reports its 0 failed blocks.
    const Expected cases[] = {
        {"morv_capacity_sectors", "s", "", "", "1099511628288"},
        {"morv_capacity_bytes", "s", "", "", "562949953683456"},
        {"morv_smart_attribute_value", "s", "id", "5", "36"},
        {"morv_smart_attribute_worst", "s", "id", "5", "36"},
        {"morv_smart_attribute_threshold", "s", "id", "5", "36"},
        {"morv_smart_attribute_raw", "s", "id", "5", "20015998343868"},
        {"morv_smart_attribute_raw", "s", "id", "194", "40"},
        {"morv_smart_healthy", "s", "", "", "0"},
        {"morv_verify_failed_blocks", "s", "", "", "1"},
        {"morv_verify_slow_blocks", "s", "", "", "1"},
        {"morv_verify_failed_sectors", "s", "", "", "1"},
        {"morv_verify_scan_duration_seconds", "s", "", "", "61.5"},
        {"morv_verify_scan_timestamp_seconds", "s", "", "", "1798675100"},
        {"morv_selftest_last_result", "s", "", "", "0"},
        {"morv_selftest_last_lifetime_hours", "s", "", "", "1201"},  // the job's, not the log's
        {"morv_job_completed", "s", "job", "verify", "1"},
        {"morv_job_completed", "170:376:slave", "job", "smart", "0"},
        {"morv_job_completed", "170:376:slave", "job", "verify", "0"},
        {"morv_verify_failed_blocks", "170:376:slave", "", "", "0"},
    };
    for (const Expected& c : cases) {
        const Sample* s = find(samples, c.name, c.drive, c.key, c.keyValue);
        // ASSERT, because the next line reads through the pointer; the message names the case, as
        // the loop has many.
        ASSERT_NE(s, nullptr) << c.name << " " << c.drive << " " << c.keyValue;
        EXPECT_EQ(s->value, c.value) << c.name << " " << c.drive << " " << c.keyValue;
    }
    // The loop above has already asserted that this sample exists, so the pointer is used without
    // a check.
    EXPECT_EQ(label(*find(samples, "morv_smart_attribute_raw", "s", "id", "5"), "name"),
              "Reallocated Sector Count");
    // No threshold read, no threshold sample; no SMART, no SMART samples.
    EXPECT_EQ(find(samples, "morv_smart_attribute_threshold", "s", "id", "194"), nullptr);
    EXPECT_EQ(find(samples, "morv_smart_healthy", "170:376:slave"), nullptr);
    // Pass 2 did not run on the slave, so there is no sample at all; a 0 would claim that sectors
    // were checked and found good.
    EXPECT_EQ(find(samples, "morv_verify_failed_sectors", "170:376:slave"), nullptr);
    EXPECT_EQ(find(samples, "morv_report_timestamp_seconds", "<none>")->value, "1798675200");
}

// The model holds a quote, a closing brace, a backslash and a newline, the characters that would
// end a label or a line if written as they are. The reader must get the same text back from every
// sample of the drive, and no extra line may appear.
TEST(JobReportPrometheusTest, HostileModelStaysInItsLabel) {
    JobReport report = fixture();
    const std::string hostile = "Evil\"} morv_x 1\\\nmorv_drive_info{drive=\"y\"} 1";
    report.drives[0].model = hostile;
    report.drives[0].serial = toCp866("Серия\\1");
    dataOf<SmartResult>(report, 0, 1).attributes[0].name = "a\"b";

    const std::string text = jobReportPrometheus(report);
    const std::vector<Sample> samples = readExposition(text);
    // This text at the start of a line would mean that the newline in the model had been written
    // out raw.
    EXPECT_EQ(text.find("\nmorv_drive_info{drive=\"y\"}"), std::string::npos);
    for (const Sample& s : samples) {
        // Passes over the slave and the report time, which do not carry the changed model.
        if (label(s, "drive") != "s") continue;
        EXPECT_EQ(label(s, "model"), hostile) << s.name;
        EXPECT_EQ(label(s, "serial"), "Серия\\1") << s.name;
    }
    const Sample* raw = find(samples, "morv_smart_attribute_raw", "s", "id", "5");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(label(*raw, "name"), "a\"b");
    // Reading back alone would not show an error that writer and reader share, so the escaped
    // bytes are compared too: quote, backslash and newline each become a backslash pair.
    EXPECT_NE(text.find("model=\"Evil\\\"} morv_x 1\\\\\\nmorv_drive_info{drive=\\\"y\\\"} 1\""),
              std::string::npos);
}

// The drive is given a failed job as well, to show that the skip mark wins: no morv_job_completed
// sample appears for it. The report has no time either, so one sample is the whole exposition.
TEST(JobReportPrometheusTest, SkippedDriveHasOnlyItsInfo) {
    JobReport report;
    DriveResult cdrom;
    cdrom.name = "f:slave";
    cdrom.skipped = toCp866("устройство ATAPI");
    cdrom.jobs.push_back({JobKind::kSmart, JobState::kFailed, "x", {}, {}, {}, {}});
    report.drives.push_back(cdrom);
    const std::vector<Sample> samples = readExposition(jobReportPrometheus(report));
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].name, "morv_drive_info");
}

// Compares whole lines, so the indentation counts and a longer line that contains the expected
// text does not match.
bool hasLine(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        if (l == line) return true;
    }
    return false;
}

// The expected lines show the rules of the summary: ids are padded to three digits, the count of
// attributes includes the healthy ones, and the number of defective sectors appears only where
// pass 2 ran, so the line of the slave ends after the slow blocks.
TEST(JobReportTextTest, SummaryKeyLines) {
    const std::string text = jobReportText(fixture());
    const char* lines[] = {
        "Накопитель s: SIM-DRIVE 2T, серийный # SN0001, микропрограмма 1.00",
        "  Паспорт: LBA 268435455, LBA-48 1099511628288, ATA-7, UDMA-5, PIO-4",
        "    Предел LBA: отключено",
        "    SMART: включен",
        "  Атрибуты SMART: НЕИСПРАВЕН, атрибутов 3",
        "    Атрибут 005 Reallocated Sector Count: значение 36, порог 36",
        "    Последний тест: диагностика завершена без ошибок",
        ("  Верификация секторов 0-1099511628288: сбойных блоков 1, медленных 1, дефектных "
         "секторов 1"),
        "  Короткий тест SMART: Диагностика завершена без ошибок",
        "Накопитель 170:376:slave",
        "  Атрибуты SMART: не выполнено: Ошибка чтения блока атрибутов",
        "  Верификация секторов 0-1000000: сбойных блоков 0, медленных 0",
        "    Остановлено на LBA 123456",
    };
    for (const char* line : lines) EXPECT_TRUE(hasLine(text, line)) << line << "\n" << text;
    // Each listed block with its range and the name of its error.
    EXPECT_TRUE(
        hasLine(text, "    1099511627776-1099511628031: " + cp866ToUtf8(ataErrorName(0x40))))
        << text;
    // A block entry covers 256 sectors and is printed as an inclusive range: 4096 + 255 = 4351.
    // The error name is in CP866 and has to be converted before comparing.
    EXPECT_TRUE(hasLine(text, "    4096-4351: " + cp866ToUtf8(ataErrorName(kAtaTimeoutCode))))
        << text;
    // Entries of pass 2 are single sectors, so one LBA is printed instead of a range.
    EXPECT_TRUE(hasLine(text, "    1099511627783: " + cp866ToUtf8(ataErrorName(0x40)))) << text;
    // The attribute at threshold 0 is no failure.
    EXPECT_EQ(text.find("Power On Hours"), std::string::npos);
}

TEST(JobReportTextTest, SpeedAndSkippedDrive) {
    JobReport report;
    DriveResult drive;
    drive.name = "p";
    SpeedResult speed;
    speed.end = 768;
    speed.readMode = true;
    // Three measurements, one of them failed. The average takes the two that have a speed, (100 +
    // 50) / 2 = 75.0; counting the failed step as 0 would give 50.0.
    speed.entries = {{0, 1, 100.0, {}}, {256, 1, 50.0, {}}, {512, 100, {}, uint16_t{0x40}}};
    // Given in UTF-8 and printed unchanged, unlike the skip reason below, which is in CP866.
    speed.pngPath = "/tmp/скорость.png";
    drive.jobs.push_back({JobKind::kSpeed, JobState::kRan, "", {}, {}, {}, speed});
    report.drives.push_back(drive);
    DriveResult cdrom;
    cdrom.name = "f:slave";
    cdrom.skipped = toCp866("устройство ATAPI");
    report.drives.push_back(cdrom);

    const std::string text = jobReportText(report);
    EXPECT_TRUE(hasLine(text,
                        "  График скорости доступа 0-768 (чтение): замеров 3, ошибок 1, в "
                        "среднем 75.0 МБ/с"))
        << text;
    EXPECT_TRUE(hasLine(text, "    Картинка: /tmp/скорость.png")) << text;
    EXPECT_TRUE(hasLine(text, "  Пропущен: устройство ATAPI")) << text;
}

// A report where every job ran and found nothing, for the exit status cases to spoil.
JobReport cleanReport() {
    JobReport report = fixture();
    // Takes out the slave, whose failed and stopped jobs would set kJobExitNotRun in every case.
    report.drives.pop_back();
    SmartResult& smart = dataOf<SmartResult>(report, 0, 1);
    // Lifts the current value above the threshold of 36. The worst value stays at 36, and the
    // status is still expected to be 0, so only the current value is judged.
    smart.attributes[0].value = 100;
    VerifyResult& verify = dataOf<VerifyResult>(report, 0, 2);
    verify.pass1.clear();
    // Cleared, not reset: the optional stays engaged, and the case with a defective sector appends
    // through it.
    verify.pass2->clear();
    return report;
}

TEST(JobExitStatusTest, BitsByResult) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*spoil)(JobReport&);
        int status;
    };
    const Case cases[] = {
        {"nothing found", [](JobReport&) {}, 0},
        {"a job could not run",
         [](JobReport& r) {
             // Replaces the SMART result as a whole, so its attributes go away and only the
             // failure is left to judge.
             r.drives[0].jobs[1] = {JobKind::kSmart, JobState::kFailed, "x", {}, {}, {}, {}};
         },
         kJobExitNotRun},
        {"a job was stopped", [](JobReport& r) { r.drives[0].jobs[2].state = JobState::kStopped; },
         kJobExitNotRun},
        {"a failed block",
         [](JobReport& r) {
             dataOf<VerifyResult>(r, 0, 2).pass1.push_back({256, 0x40});
         },
         kJobExitDefects},
        {"a slow block only",
         [](JobReport& r) {
             // Same place in the list as a failed block, only with the timeout code: for the exit
             // status a slow block is a defect too.
             dataOf<VerifyResult>(r, 0, 2).pass1.push_back({256, kAtaTimeoutCode});
         },
         kJobExitDefects},
        {"a defective sector in pass 2",
         [](JobReport& r) {
             dataOf<VerifyResult>(r, 0, 2).pass2->push_back({300, 0x40});
         },
         kJobExitDefects},
        {"a speed step that failed",
         [](JobReport& r) {
             SpeedResult s;
             s.entries = {{0, 1, 100.0, {}}, {256, 90, {}, uint16_t{kAtaTimeoutCode}}};
             // Added as a fifth job, which leaves the positions used by the other cases unchanged.
             r.drives[0].jobs.push_back({JobKind::kSpeed, JobState::kRan, "", {}, {}, {}, s});
         },
         kJobExitDefects},
        {"an attribute at its threshold",
         [](JobReport& r) { dataOf<SmartResult>(r, 0, 1).attributes[0].value = 36; },
         kJobExitFailing},
        {"value 0 at threshold 0 never fails",
         [](JobReport& r) { dataOf<SmartResult>(r, 0, 1).attributes[1].value = 0; }, 0},
        {"RETURN STATUS says failing",
         [](JobReport& r) { dataOf<SmartResult>(r, 0, 1).returnStatusFailing = true; },
         kJobExitFailing},
        {"the newest self-test in the log failed",
         [](JobReport& r) {
             // The log is kept newest first, so inserting at the front makes the failed test the
             // latest one, and the latest decides.
             dataOf<SmartResult>(r, 0, 1).selfTestLog->insert(
                 dataOf<SmartResult>(r, 0, 1).selfTestLog->begin(), {2, 1, 0x73, 1300, 1, 99});
         },
         kJobExitFailing},
        {"an older failed self-test, a newer passed one",
         [](JobReport& r) {
             // Appended behind the passed test of 1200 hours, so it is the older one and does not
             // count.
             dataOf<SmartResult>(r, 0, 1).selfTestLog->push_back({2, 1, 0x73, 1100, 1, 99});
         },
         0},
        {"a self-test job failed",
         [](JobReport& r) {
             dataOf<SelfTestJobResult>(r, 0, 3).verdict = SelfTestVerdict::kFailed;
         },
         kJobExitFailing},
        {"a self-test job aborted",
         [](JobReport& r) {
             // An aborted test says nothing about the drive, so it counts as a job that did not
             // run, not as a failure.
             dataOf<SelfTestJobResult>(r, 0, 3).verdict = SelfTestVerdict::kAborted;
         },
         kJobExitNotRun},
        {"a skipped drive",
         [](JobReport& r) {
             DriveResult cdrom;
             cdrom.name = "s:slave";
             cdrom.skipped = "ATAPI";
             // A skipped drive without jobs adds no bit, not even kJobExitNotRun.
             r.drives.push_back(cdrom);
         },
         0},
        {"the fixture: failing, defects, a job not run", [](JobReport& r) { r = fixture(); },
         kJobExitNotRun | kJobExitDefects | kJobExitFailing},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that changes do not pile up from one case to the next.
        JobReport report = cleanReport();
        c.spoil(report);
        EXPECT_EQ(jobExitStatus(report), c.status) << c.what;
    }
    // None of the bits is a status the runner keeps for itself.
    for (int bit : {kJobExitNotRun, kJobExitDefects, kJobExitFailing}) {
        // Statuses 1, 2 and 3 need one of the two lowest bits. As these three values have neither,
        // no combination of them can give such a status.
        EXPECT_EQ(bit & 3, 0);
    }
}

// Goes from kind to name and back, so a name changed in one direction only is caught. One job name
// and the three format names are also compared as literals, because users type them.
TEST(JobNamesTest, NamesReadBack) {
    for (JobKind kind : {JobKind::kPassport, JobKind::kSmart, JobKind::kVerify, JobKind::kSpeed,
                         JobKind::kSelfTestShort, JobKind::kSelfTestExtended}) {
        EXPECT_EQ(jobKindFromName(jobName(kind)), kind) << jobName(kind);
    }
    EXPECT_EQ(jobKindFromName("selftest-extended"), JobKind::kSelfTestExtended);
    // Names must match exactly: no other case, no shortened form and no trailing comma.
    for (const char* bad : {"", "Smart", "selftest", "verify,"})
        EXPECT_FALSE(jobKindFromName(bad)) << bad;
    EXPECT_EQ(reportFormatFromName("prometheus"), ReportFormat::kPrometheus);
    EXPECT_EQ(reportFormatFromName("json"), ReportFormat::kJson);
    EXPECT_EQ(reportFormatFromName("text"), ReportFormat::kText);
    EXPECT_FALSE(reportFormatFromName("JSON"));
}

}  // namespace
