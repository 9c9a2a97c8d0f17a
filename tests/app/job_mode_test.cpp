// The unattended run through the real binary: a child process with standard input /dev/null,
// standard output a pipe and no terminal, whose JSON report is read back with nlohmann-json.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/job_options.h"
#include "app/job_runner.h"
#include "services/config.h"
#include "services/job_time.h"
#include "sim/default_profile_text.h"
#include "support/program/virtual_pc_boot.h"
#include "support/temp_folder.h"

namespace {

// Everything a test learns from one finished child. A child killed by a signal has no exit status
// and keeps the -1.
struct ChildRun {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out, err;
};

// Blocks until read returns 0, which happens once every copy of the pipe's write end is closed,
// normally when the child exits. A read error also ends the loop, with the text gathered so far.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
}

// Starts morv with `arguments` in the current folder, without TERM (no terminal to be had).
pid_t startMorv(const std::vector<std::string>& arguments, int& outFd, int& errFd) {
    // Index 0 of each pair is the read end, kept by the parent; index 1 is the write end, for the
    // child.
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // From here to _exit runs the child. The three standard descriptors are replaced before
        // execv, because the new program inherits them as they are.
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        unsetenv("TERM");
        // execv wants an array of non-const pointers closed by a null one. The pointers refer to
        // the strings in `arguments`, which stay alive in the child's copy of memory until the
        // program is replaced.
        std::vector<char*> argv{const_cast<char*>(MORV_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(MORV_BINARY, argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which would otherwise run or be flushed twice; 127 then shows up
        // as the exit status.
        _exit(127);
    }
    // The parent must give up its copies of the write ends, or drain would never see the end of
    // the output even after the child is gone.
    close(out[1]);
    close(err[1]);
    outFd = out[0];
    errFd = err[0];
    return pid;
}

// Takes over both descriptors and the process: reads the output, closes the pipes and then reaps
// the child. Reading comes before waitpid because a child with more output than a pipe holds would
// block in its write and never exit.
ChildRun finish(pid_t pid, int outFd, int errFd) {
    ChildRun run;
    // The report comes at the end; standard error is short (a message, never progress here).
    run.out = drain(outFd);
    run.err = drain(errFd);
    close(outFd);
    close(errFd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

// Runs the child to its end. A test that has to act while the child works calls startMorv and
// finish itself.
ChildRun runMorv(const std::vector<std::string>& arguments) {
    int outFd = -1, errFd = -1;
    const pid_t pid = startMorv(arguments, outFd, errFd);
    return finish(pid, outFd, errFd);
}

// The final false turns off exceptions: text that is not JSON gives a discarded value, which
// callers can check with is_discarded().
nlohmann::json parsed(const ChildRun& run) {
    return nlohmann::json::parse(run.out, nullptr, false);
}

// The pointer leads into `report` and is valid only as long as that object lives unchanged;
// nullptr means no entry has this name.
const nlohmann::json* driveNamed(const nlohmann::json& report, const std::string& name) {
    for (const nlohmann::json& drive : report["drives"])
        if (drive["drive"] == name) return &drive;
    return nullptr;
}

// The folder becomes the current one and the child inherits it, so relative names such as the
// settings file or a report mean the same file to both.
class JobModeTest : public ::testing::Test {
  protected:
    TempFolder folder_{TempFolder::kCurrent};
};

TEST_F(JobModeTest, PassportOfTwoDrivesHasTheirModelsAndSectorCounts) {
    const ChildRun run = runMorv({"--job=passport", "--drive=s", "--drive=f", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json report = parsed(run);
    ASSERT_FALSE(report.is_discarded()) << run.out;
    EXPECT_EQ(report["machine"], "virtual");
    // The report keeps the order of the --drive options, so index 0 is "s" and index 1 is "f".
    ASSERT_EQ(report["drives"].size(), 2u);
    const nlohmann::json& s = report["drives"][0];
    const nlohmann::json& f = report["drives"][1];
    EXPECT_EQ(s["drive"], "s");
    EXPECT_EQ(s["model"], "VPC HD500S SATA DISK");
    EXPECT_EQ(s["jobs"]["passport"]["state"], "ran");
    EXPECT_EQ(s["jobs"]["passport"]["lba48_sectors"].get<uint64_t>(), 976771055u);
    // This is the last native address, not a count: the disk has 976773168 sectors, 2113 more than
    // the 976771055 it reports.
    EXPECT_EQ(s["jobs"]["passport"]["native_max_lba"].get<uint64_t>(), 976773167u);
    EXPECT_EQ(f["drive"], "f");
    EXPECT_EQ(f["model"], "VPC HD040A ATA-6 DISK");
    EXPECT_EQ(f["jobs"]["passport"]["lba28_sectors"].get<uint64_t>(), 78165360u);
    // A field the drive has no value for is left out, not written as zero.
    EXPECT_FALSE(f["jobs"]["passport"].contains("lba48_sectors"));
    // The settings are read, never written, by a job run.
    EXPECT_FALSE(std::filesystem::exists(folder_.file(kConfigFileName)));
}

TEST_F(JobModeTest, VerifyOfARangeListsTheDefectiveBlockAndEndsWithTheDefectsBit) {
    const ChildRun run =
        runMorv({"--job=verify", "--drive=s", "--range=1234000-1240000", "--json"});
    // Compared as a whole, so the defects bit 8 must stand alone, without the 4 of a failed or
    // stopped job.
    EXPECT_EQ(run.status, 8) << run.err;
    const nlohmann::json verify = parsed(run)["drives"][0]["jobs"]["verify"];
    EXPECT_EQ(verify["state"], "ran");
    // 1234000 / 256 is 4820.3, and 4820 * 256 = 1233920. The end is not rounded.
    EXPECT_EQ(verify["start"].get<uint64_t>(), 1233920u);  // rounded down to a block
    EXPECT_EQ(verify["end"].get<uint64_t>(), 1240000u);
    ASSERT_EQ(verify["pass1"]["blocks"].size(), 1u);
    // Pass 1 names the block by its first sector, 4822 * 256 = 1234432; pass 2 narrows it down to
    // the single sector 1234567, which is 135 sectors into that block.
    EXPECT_EQ(verify["pass1"]["blocks"][0]["lba"].get<uint64_t>(), 1234432u);
    ASSERT_TRUE(verify.contains("pass2"));
    EXPECT_EQ(verify["pass2"]["sectors"][0]["lba"].get<uint64_t>(), 1234567u);
}

TEST_F(JobModeTest, SmartAsPrometheusHasTheDefaultDrivesAttributeLines) {
    const ChildRun run = runMorv({"--job=smart", "--report=prometheus"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Without --drive: the channel of the settings, the secondary's master.
    const std::string labels =
        "model=\"VPC HD500S SATA DISK\",serial=\"VPC5S0001D7734\",firmware=\"CC1H\","
        "drive=\"170:376\"";
    EXPECT_NE(run.out.find("# TYPE morv_smart_attribute_value gauge"), std::string::npos);
    // The label list is left open after the common labels, so the search covers the id but not
    // whatever follows it or the value.
    EXPECT_NE(run.out.find("morv_smart_attribute_value{" + labels + ",id=\"1\""), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("morv_smart_attribute_raw{" + labels + ",id=\"5\""), std::string::npos)
        << run.out;
}

TEST_F(JobModeTest, AllFindsEveryDriveOfTheMachineAndSkipsThePacketDevice) {
    const ChildRun run = runMorv({"--job=passport", "--drive=all", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json report = parsed(run);
    const struct {
        const char* drive;
        const char* model;
    } expected[] = {
        {"f", "VPC HD040A ATA-6 DISK"},
        {"s", "VPC HD500S SATA DISK"},
        {"p", "VPC HD008 ATA-4"},
        {"d000:d402", "VPC HD080S SATA DISK"},  // the add-in controller, found on PCI
    };
    // Looked up by name, so the order in which the drives were found does not matter.
    for (const auto& e : expected) {
        const nlohmann::json* drive = driveNamed(report, e.drive);
        ASSERT_NE(drive, nullptr) << e.drive << "\n" << run.out;
        EXPECT_EQ((*drive)["model"], e.model);
        EXPECT_EQ((*drive)["jobs"]["passport"]["state"], "ran") << e.drive;
    }
    const nlohmann::json* atapi = driveNamed(report, "f:slave");
    ASSERT_NE(atapi, nullptr);
    // The packet device keeps an entry that says it was skipped, with no jobs run on it.
    EXPECT_TRUE(atapi->contains("skipped"));
    EXPECT_TRUE((*atapi)["jobs"].empty());
    // Absent devices are not drives: four disks and the packet device.
    EXPECT_EQ(report["drives"].size(), 5u);
}

TEST_F(JobModeTest, ADriveThatHangsFailsAloneAndDoesNotHoldTheOther) {
    std::string profile = sim::defaultProfileText();
    const std::string section = "[drive pc3000 master]\n";
    const size_t at = profile.find(section);
    // Needed before the insertion: npos plus the header's length would wrap round to a small
    // position and put the line in the wrong place.
    ASSERT_NE(at, std::string::npos);
    // Inserted directly after the header, so the fault belongs to this drive's section. It keeps
    // the drive busy on command EC, IDENTIFY DEVICE.
    profile.insert(at + section.size(), "fault busy command EC\n");
    std::ofstream("hang.profile") << profile;
    ConfigRecord record = defaultConfigRecord();
    // Shorter than the default of 10, so the hanging drive is given up sooner. The child picks the
    // value up from the settings file written here, which must exist before it starts.
    record.bsyTimeout = 3;
    ASSERT_TRUE(writeConfigFile(kConfigFileName, record));

    // The hanging drive first: run one after the other, the healthy one would end after it.
    const ChildRun run =
        runMorv({"--sim=hang.profile", "--job=passport", "--drive=p", "--drive=s", "--json"});
    EXPECT_EQ(run.status, 4) << run.err;
    const nlohmann::json report = parsed(run);
    const nlohmann::json& hung = report["drives"][0]["jobs"]["passport"];
    const nlohmann::json& healthy = report["drives"][1]["jobs"]["passport"];
    EXPECT_EQ(hung["state"], "failed");
    EXPECT_NE(hung["error"].get<std::string>().find("BSY"), std::string::npos);
    // The model comes from the very command that hangs, so the entry has none.
    EXPECT_FALSE(report["drives"][0].contains("model"));
    EXPECT_EQ(healthy["state"], "ran");
    // The healthy drive was named second, yet must end strictly earlier, which is possible only if
    // the two do not wait for each other.
    EXPECT_LT(healthy["end_time"].get<int64_t>(), hung["end_time"].get<int64_t>());
}

TEST_F(JobModeTest, SigtermDuringALongVerifyStillWritesTheReport) {
    int outFd = -1, errFd = -1;
    const pid_t pid = startMorv({"--job=verify,passport", "--drive=s", "--json"}, outFd, errFd);
    // Must hold before the signal is sent: kill with a pid of -1 would signal every process this
    // user may signal.
    ASSERT_GT(pid, 0);
    // The whole drive takes far longer than this; the signal comes while pass 1 runs.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(pid, SIGTERM);
    const ChildRun run = finish(pid, outFd, errFd);
    EXPECT_EQ(run.status & 4, 4) << run.err;
    // Both jobs must appear: the verify that was interrupted, and the passport queued behind it,
    // which is reported as stopped instead of being left out.
    const nlohmann::json jobs = parsed(run)["drives"][0]["jobs"];
    EXPECT_EQ(jobs["verify"]["state"], "stopped");
    ASSERT_TRUE(jobs["verify"].contains("reached_lba"));
    // The place reached has to lie short of the drive's sector count, otherwise the pass was
    // complete and the signal came too late.
    EXPECT_LT(jobs["verify"]["reached_lba"].get<uint64_t>(), 976771055u);
    EXPECT_EQ(jobs["passport"]["state"], "stopped");
}

// The speed map of a range: one entry per 256-sector command, the unreadable block of the
// default second drive with its error, and the picture beside the report, named by the serial.
TEST_F(JobModeTest, SpeedMapsTheRangeAndDrawsItsPicture) {
    std::filesystem::create_directory("out");
    const ChildRun run = runMorv({"--job=speed", "--drive=s", "--range=1234000-1240000",
                                  "--speed-mode=read", "--json", "--output=out/report.json"});
    std::ifstream file("out/report.json");
    // The empty braces make the end-of-stream iterator, so the whole file is read. The extra
    // parentheses keep the line from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    const nlohmann::json report = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << run.err;
    const nlohmann::json& speed = report["drives"][0]["jobs"]["speed"];
    EXPECT_EQ(speed["state"], "ran") << text;
    const nlohmann::json& entries = speed["entries"];
    // 1233920 (the start rounded to a block) up to 1240000: 24 commands.
    ASSERT_EQ(entries.size(), 24u) << text;
    EXPECT_EQ(entries[0]["lba"], 1233920);
    int failed = 0;
    for (const nlohmann::json& e : entries) {
        if (!e.contains("error")) continue;
        ++failed;
        // The third entry: 1233920 + 2 * 256 = 1234432, the same block that the verify test finds.
        EXPECT_EQ(e["lba"], 1234432) << e;
    }
    EXPECT_EQ(failed, 1) << text;
    ASSERT_TRUE(speed.contains("png")) << text;
    const std::string png = speed["png"];
    // rfind with position 0 matches only at the start, so this checks that the picture went into
    // the report's folder.
    EXPECT_EQ(png.rfind("out/", 0), 0u) << png;
    EXPECT_TRUE(std::filesystem::is_regular_file(png)) << png;
    // Only this bit is tested; the exit status may carry others beside it.
    EXPECT_NE(run.status & 8, 0) << run.err;  // a failed command is a defect
}

TEST_F(JobModeTest, OutputFileHoldsTheWholeReport) {
    const ChildRun run = runMorv({"--job=passport", "--drive=f", "--output=report.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    // With --output the report goes to the file alone, and standard output stays empty.
    EXPECT_TRUE(run.out.empty());
    std::ifstream file("report.txt");
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("VPC HD040A ATA-6 DISK"), std::string::npos) << text;

    // "/" is a folder and cannot be opened as a file, even by root. The run then ends with status
    // 1 and says why on standard error.
    const ChildRun refused = runMorv({"--job=passport", "--drive=f", "--output=/"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot write the report"), std::string::npos);
}

TEST_F(JobModeTest, BadCommandLinesEndWithStatusTwo) {
    // Each row is a command line and a fragment of the message it must produce. The fragment shows
    // that the line was refused for the intended reason, since the status is 2 for all of them.
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"--job=passport,passport"}, "named twice"},
        {{"--job=smart", "--job=smart"}, "named twice"},
        {{"--job=fly"}, "unknown job"},
        {{"--drive=s"}, "need --job"},
        {{"--job=verify", "--range=10-5"}, "START must be below END"},
        {{"--job=verify", "--range=12"}, "invalid range"},
        {{"--job=passport", "--drive=q"}, "invalid drive"},
        {{"--job=passport", "--drive=zz:3f6"}, "invalid drive"},
        {{"--job=passport", "--report=xml"}, "invalid report"},
        {{"--job=passport", "--report=text", "--json"}, "contradicts"},
        {{"--job=verify", "--block-ms=0"}, "invalid time limit"},
        {{"--job=verify", "--measure", "--sector-ms=5"}, "--measure"},
        {{"--job=speed", "--speed-mode=write"}, "invalid speed mode"},
        {{"--job=passport", "s"}, "use --drive"},
        {{"--job=passport", "--device=/dev/null", "--drive=s"}, "not taken with --device"},
    };
    for (const auto& c : cases) {
        const ChildRun run = runMorv(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments[0] << " " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // A refused command line must not print even the beginning of a report.
        EXPECT_TRUE(run.out.empty());
    }
}

}  // namespace

namespace {

// Drive names are read without regard to case, as "F" and "SLAVE" show, and ports are hexadecimal
// without a prefix. A preset letter stands for a pair of ports: "s" gives the same 170h and 376h
// as writing "170:376".
TEST(JobDriveChoice, ReadsPresetsPortsAndTheSlaveDevice) {
    const struct {
        const char* text;
        DriveChoice::Kind kind;
        uint16_t base, control;
        bool slave;
    } cases[] = {
        {"p", DriveChoice::Kind::kChannel, 0x100, 0x10E, false},
        {"F", DriveChoice::Kind::kChannel, 0x1F0, 0x3F6, false},
        {"s:slave", DriveChoice::Kind::kChannel, 0x170, 0x376, true},
        {"d000:d402", DriveChoice::Kind::kChannel, 0xD000, 0xD402, false},
        {"170:376:SLAVE", DriveChoice::Kind::kChannel, 0x170, 0x376, true},
        {"all", DriveChoice::Kind::kAll, 0, 0, false},
    };
    for (const auto& c : cases) {
        const std::optional<DriveChoice> choice = driveChoiceFromText(c.text);
        // Ends the test on an empty result, because the lines below dereference it.
        ASSERT_TRUE(choice) << c.text;
        EXPECT_EQ(choice->kind, c.kind) << c.text;
        EXPECT_EQ(choice->base, c.base) << c.text;
        EXPECT_EQ(choice->control, c.control) << c.text;
        EXPECT_EQ(choice->slave, c.slave) << c.text;
        EXPECT_EQ(choice->name, c.text);  // the report names it as it was given
    }
    // Among the refused texts, "170" and "170:" lack the control port, "10000" does not fit in 16
    // bits, a base of 0 is not accepted, and "all" cannot be combined with a device.
    for (const char* wrong : {"", ":slave", "x", "170", "170:", "10000:376", "0:376", "all:slave"})
        EXPECT_FALSE(driveChoiceFromText(wrong)) << wrong;
}

}  // namespace

namespace {

TEST(JobProgressLine, ShowsTheJobItsShareAndTheEndOfEachDrive) {
    auto pc = bootVirtualPc();
    ASSERT_TRUE(pc);
    JobPlan plan;
    plan.jobs = {JobKind::kPassport, JobKind::kVerify};
    JobTarget target;
    target.result.name = "s:slave";
    EXPECT_EQ(jobProgressLine(target, plan), "s:slave");  // before its first job

    // The job is an index from 0 into plan.jobs, so 1 is the verify. Its share is done / total,
    // 250 / 1000 = 25%.
    target.progress.job = 1;
    target.progress.sectors = true;
    target.progress.startMs = jobClockMs();
    target.progress.done = 250;
    target.progress.total = 1000;
    const std::string running = jobProgressLine(target, plan);
    // Only the beginning is compared, because the text after the share depends on the clock.
    EXPECT_EQ(running.rfind("s:slave  verify  25%  ", 0), 0u) << running;
    EXPECT_NE(running.find("Прошло"), std::string::npos) << running;  // UTF-8, not CP866

    // The counts still say 250 of 1000; once `finished` is set, the end is shown in place of job
    // and share.
    target.progress.finished = true;
    EXPECT_EQ(jobProgressLine(target, plan), "s:slave  завершено");
}

}  // namespace
