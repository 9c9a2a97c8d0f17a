// Unattended jobs in the QEMU guest: the static MORV runs `--job=` with no screen on both of
// QEMU's ATA disks (the AHCI one through SG_IO, the PIIX one through its ports), and its JSON
// report, read back on the host, is checked against what the host knows of the disk. Then the
// register loops of its speed map are timed against the shortest register sequence (the raw loop
// built with the test) in the same guest run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "qemu/qemu_guest.h"

namespace {

using Json = nlohmann::json;

constexpr uint64_t kSectorBytes = 512;

class GuestJobs : public ::testing::Test {
  protected:
    void SetUp() override { MORV_NEED_QEMU_GUEST(guest_); }

    // Runs `morv <arguments> --json --output=<file>` in the guest with no terminal on its input
    // and returns the report with the exit status; a report that does not come back is a
    // failure of the caller's ASSERT on `has_value()`.
    std::optional<Json> job(const std::string& arguments, int* status) {
        const std::string file = "/root/job-" + std::to_string(++jobs_) + ".json";
        const std::optional<int> ended =
            guest_->run("morv " + arguments + " --json --output=" + file + " </dev/null");
        if (!ended) return std::nullopt;
        *status = *ended;
        const std::optional<std::string> text = guest_->fetch(file);
        if (!text) return std::nullopt;
        Json report = Json::parse(*text, nullptr, false);
        if (report.is_discarded()) return std::nullopt;
        return report;
    }

    // The raw loop's best time (ns) over `repetitions` passes and its command count.
    bool rawLoop(const std::string& mode, uint64_t start, uint64_t end, int repetitions,
                 uint64_t* commands, uint64_t* bestNs) {
        const std::string command = "register_loop " + mode + " " + std::to_string(start) + " " +
                                    std::to_string(end) + " " + std::to_string(repetitions);
        if (guest_->run(command + " >/root/raw.txt 2>&1; cat /root/raw.txt; grep -q best_ns "
                                  "/root/raw.txt") != 0)
            return false;
        std::smatch found;
        const std::string screen = guest_->pane().capture();
        if (!std::regex_search(screen, found, std::regex("commands=([0-9]+) best_ns=([0-9]+)")))
            return false;
        *commands = std::stoull(found[1].str());
        *bestNs = std::stoull(found[2].str());
        return true;
    }

    // The speed map's commands of one run: their count and their time in ms (each command
    // from its task file to its end, as the map's entries give it).
    struct MapTime {
        uint64_t commands = 0;
        double ms = 0;
    };
    std::optional<MapTime> speedMapTime(const std::string& mode, uint64_t start, uint64_t end) {
        int status = -1;
        const std::optional<Json> report = job(
            "--job=speed --speed-mode=" + mode +
                " --direct --drive=f --range=" + std::to_string(start) + "-" + std::to_string(end),
            &status);
        if (!report || status != 0) return std::nullopt;
        const Json& speed = (*report)["drives"][0]["jobs"]["speed"];
        if (speed.value("state", "") != "ran" || speed.value("mode", "") != mode)
            return std::nullopt;
        MapTime time;
        for (const Json& entry : speed["entries"]) {
            if (entry.contains("error")) return std::nullopt;
            time.ms += entry["ms"].get<double>();
            ++time.commands;
        }
        return time;
    }

    QemuGuest* guest_ = nullptr;
    int jobs_ = 0;
};

TEST_F(GuestJobs, PassportAndSmartOverThePassThroughDeviceDescribeTheAhciDisk) {
    int status = -1;
    const std::optional<Json> report = job("--job=passport,smart --device=/dev/sda", &status);
    ASSERT_TRUE(report.has_value()) << guest_->pane().capture();
    EXPECT_EQ(status, 0) << report->dump(2);
    EXPECT_EQ((*report)["machine"], "device");
    ASSERT_EQ((*report)["drives"].size(), 1u) << report->dump(2);
    const Json& drive = (*report)["drives"][0];
    EXPECT_EQ(drive["drive"], "/dev/sda");
    EXPECT_EQ(drive["model"], kGuestDisk.model);
    EXPECT_EQ(drive["serial"], kGuestDisk.serial);
    EXPECT_EQ(drive["firmware"], kGuestDisk.firmware);

    const Json& passport = drive["jobs"]["passport"];
    EXPECT_EQ(passport["state"], "ran") << passport.dump(2);
    EXPECT_EQ(passport["model"], kGuestDisk.model);
    EXPECT_EQ(passport["serial"], kGuestDisk.serial);
    EXPECT_EQ(passport["firmware"], kGuestDisk.firmware);
    EXPECT_EQ(passport["lba28_sectors"].get<uint64_t>(), kGuestDisk.sectors);
    EXPECT_EQ(passport["lba48_sectors"].get<uint64_t>(), kGuestDisk.sectors);
    EXPECT_EQ(passport["features"]["smart"]["supported"], true) << passport.dump(2);
    EXPECT_EQ(passport["features"]["lba48"]["supported"], true) << passport.dump(2);

    // QEMU keeps a SMART attribute table of its own, with no attribute near its threshold, and
    // answers RETURN STATUS with the "no threshold exceeded" signature.
    const Json& smart = drive["jobs"]["smart"];
    EXPECT_EQ(smart["state"], "ran") << smart.dump(2);
    ASSERT_TRUE(smart["attributes"].is_array()) << smart.dump(2);
    EXPECT_FALSE(smart["attributes"].empty()) << smart.dump(2);
    for (const Json& attribute : smart["attributes"]) {
        SCOPED_TRACE(attribute.dump());
        EXPECT_GT(attribute["id"].get<int>(), 0);
        EXPECT_EQ(attribute.value("failing", true), false);
        if (attribute.contains("threshold")) {
            EXPECT_GT(attribute["value"].get<int>(), attribute["threshold"].get<int>());
        }
    }
    EXPECT_EQ(smart["health"]["failing"], false) << smart.dump(2);
    EXPECT_EQ(smart["health"]["return_status_failing"], false) << smart.dump(2);
}

TEST_F(GuestJobs, VerifyOverTheDirectPortsCoversTheRangeOfThePiixDisk) {
    // The range starts on a block (the passes go in whole blocks of 256 sectors from one), ends
    // at the disk's last sector, and its last block is short.
    const uint64_t start = 1024, end = kGuestDisk.sectors;
    int status = -1;
    const std::optional<Json> report =
        job("--job=verify --direct --drive=f --range=" + std::to_string(start) + "-" +
                std::to_string(end),
            &status);
    ASSERT_TRUE(report.has_value()) << guest_->pane().capture();
    EXPECT_EQ(status, 0) << report->dump(2);
    EXPECT_EQ((*report)["machine"], "direct");
    ASSERT_EQ((*report)["drives"].size(), 1u) << report->dump(2);
    const Json& drive = (*report)["drives"][0];
    EXPECT_EQ(drive["drive"], "f");
    EXPECT_EQ(drive["model"], kGuestDisk.model);
    EXPECT_EQ(drive["serial"], kGuestDisk.serial);

    const Json& verify = drive["jobs"]["verify"];
    EXPECT_EQ(verify["state"], "ran") << verify.dump(2);
    EXPECT_EQ(verify["start"].get<uint64_t>(), start);
    EXPECT_EQ(verify["end"].get<uint64_t>(), end);
    EXPECT_EQ(verify["pass1"]["failed"].get<int>(), 0) << verify.dump(2);
    EXPECT_EQ(verify["pass1"]["slow"].get<int>(), 0) << verify.dump(2);
    EXPECT_TRUE(verify["pass1"]["blocks"].empty()) << verify.dump(2);
    // Nothing listed, so there is nothing for pass 2 to look at.
    EXPECT_FALSE(verify.contains("pass2") && !verify["pass2"]["sectors"].empty()) << verify.dump(2);
}

// The median of `values` (the mean of the middle two for an even count); 0 for none.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The speed map's loops against the raw loop in the same guest: READ VERIFY (QEMU answers it at
// once, so the time is the register accesses and the code between them) per command, and READ
// SECTORS throughput (the data port's string input). MORV's figure is the map's own time per
// command, from its task file to its end; the raw loop's is its whole loop. The guest's speed
// drifts between runs (the raw loop alone moves by a fifth), so the two take turns, a raw run
// (the better of two passes, the first paying for the guest's translation of the loop) right
// before each MORV run, and each pair gives a ratio; the figure is the median of the
// pairs' ratios, with every run printed. The goals (verify within 1.5x the raw loop's time, read
// at 0.98 of its throughput or better) are printed beside the figures and not asserted.
TEST_F(GuestJobs, SpeedMapLoopsAgainstTheRawRegisterLoop) {
    if (registerLoopProgram().empty()) GTEST_SKIP() << "this build has no raw register loop";
    constexpr int kRuns = 5;
    const uint64_t verifyEnd = kGuestDisk.sectors, readEnd = 16384;
    const double readMb = static_cast<double>(readEnd * kSectorBytes) / 1e6;

    std::vector<double> verifyRatios, readShares;
    for (int run = 1; run <= kRuns; ++run) {
        uint64_t rawVerifyCommands = 0, rawVerifyNs = 0, rawReadCommands = 0, rawReadNs = 0;
        ASSERT_TRUE(rawLoop("verify", 0, verifyEnd, 2, &rawVerifyCommands, &rawVerifyNs))
            << guest_->pane().capture();
        const std::optional<MapTime> verify = speedMapTime("verify", 0, verifyEnd);
        ASSERT_TRUE(verify.has_value()) << guest_->pane().capture();
        ASSERT_EQ(verify->commands, rawVerifyCommands);
        ASSERT_TRUE(rawLoop("read", 0, readEnd, 2, &rawReadCommands, &rawReadNs))
            << guest_->pane().capture();
        const std::optional<MapTime> read = speedMapTime("read", 0, readEnd);
        ASSERT_TRUE(read.has_value()) << guest_->pane().capture();
        ASSERT_EQ(read->commands, rawReadCommands);

        const double morvVerifyUs = verify->ms * 1e3 / static_cast<double>(verify->commands);
        const double rawVerifyUs =
            static_cast<double>(rawVerifyNs) / 1e3 / static_cast<double>(rawVerifyCommands);
        const double morvReadMbS = readMb / (read->ms / 1e3);
        const double rawReadMbS = readMb / (static_cast<double>(rawReadNs) / 1e9);
        verifyRatios.push_back(morvVerifyUs / rawVerifyUs);
        readShares.push_back(morvReadMbS / rawReadMbS);
        std::printf(
            "run %d: READ VERIFY MORV %.3f us, raw loop %.3f us (%.2fx); READ SECTORS MORV %.1f "
            "MB/s, raw loop %.1f MB/s (%.3f of it)\n",
            run, morvVerifyUs, rawVerifyUs, verifyRatios.back(), morvReadMbS, rawReadMbS,
            readShares.back());
    }

    const auto [fewestVerify, mostVerify] =
        std::minmax_element(verifyRatios.begin(), verifyRatios.end());
    const auto [fewestRead, mostRead] = std::minmax_element(readShares.begin(), readShares.end());
    std::printf(
        "READ VERIFY per command: median %.2fx the raw loop (runs %.2f-%.2f, goal 1.5x or less)\n"
        "READ SECTORS throughput: median %.3f of the raw loop (runs %.3f-%.3f, goal 0.98 or "
        "more)\n",
        median(verifyRatios), *fewestVerify, *mostVerify, median(readShares), *fewestRead,
        *mostRead);
    RecordProperty("verify_ratio", std::to_string(median(verifyRatios)));
    RecordProperty("read_share", std::to_string(median(readShares)));
}

}  // namespace
