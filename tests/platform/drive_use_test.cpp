// A disk on a real machine and the other users of it: the lock a second program finds on the
// disk node, and what sysfs and the mount table say is using the disk, on a small copy of
// both.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/disk_use.h"
#include "platform/host/drive_lock.h"
#include "platform/host/pass_through_machine.h"
#include "platform_fixtures.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::DriveLock;
using platform::HostOptions;
using platform::PassThroughMachine;
using platform_test::OtherProcess;

// Answers every command as a good end; the lock tests send none.
class IdleTransport final : public platform::PassThroughTransport {
  public:
    platform::PassThroughReply passThrough(const platform::PassThroughCommand&,
                                           std::vector<uint8_t>&) override {
        platform::PassThroughReply reply;
        reply.delivered = true;
        return reply;
    }
};

std::unique_ptr<PassThroughMachine> machineOn(const TempFolder& dir, const std::string& node) {
    HostOptions options;
    options.pciSysfsRoot = dir.file("no-pci");
    options.sysfsRoot = dir.file("no-sys");
    options.com1Device = dir.file("no-tty");
    options.com2Device = dir.file("no-tty");
    return std::make_unique<PassThroughMachine>(options, std::make_unique<IdleTransport>(),
                                                platform::KernelDrive{}, node);
}

// A regular file stands in for the disk node: flock treats both alike.
TEST(DeviceLock, ASecondProgramOnTheDiskIsToldWhoHoldsItAndLeavesIt) {
    TempFolder dir;
    dir.write("sdz", "");
    const std::string node = dir.file("sdz");
    OtherProcess other([&] {
        static std::unique_ptr<PassThroughMachine> first;  // lives until the child ends
        first = machineOn(dir, node);
        return first->openAtaChannel(0x1F0, 0x3F6).empty();
    });
    ASSERT_TRUE(other.ok());

    auto second = machineOn(dir, node);
    const std::string message = second->openAtaChannel(0x1F0, 0x3F6);
    EXPECT_NE(message.find(node), std::string::npos) << message;
    if (fs::exists("/proc/locks")) {
        EXPECT_NE(message.find("pid " + std::to_string(other.pid())), std::string::npos) << message;
    }
    EXPECT_FALSE(second->bus().decoded(0x1F7));  // the drive is not reachable
    // Another channel of the same disk is the same disk.
    EXPECT_NE(second->openAtaChannel(0x170, 0x376), "");

    other.finish();
    EXPECT_EQ(second->openAtaChannel(0x1F0, 0x3F6), "");
    EXPECT_TRUE(second->bus().decoded(0x1F7));
    // Kept while the machine lives, whichever channel it opens.
    EXPECT_EQ(second->openAtaChannel(0x170, 0x376), "");
    std::string refusal;
    EXPECT_FALSE(DriveLock::forDevice(node, &refusal).held());
    second.reset();
    EXPECT_TRUE(DriveLock::forDevice(node, &refusal).held()) << refusal;
}

TEST(DeviceLock, TheHolderIsFoundInTheKernelsListOfLocks) {
    TempFolder dir;
    // Device 08:02, inode 131090; a waiter for the same file and a POSIX lock are no holders.
    dir.write("proc/locks",
              "1: POSIX  ADVISORY  WRITE 111 08:02:131090 0 EOF\n"
              "2: FLOCK  ADVISORY  WRITE 4321 08:02:131090 0 EOF\n"
              "2: -> FLOCK  ADVISORY  WRITE 999 08:02:131090 0 EOF\n"
              "3: FLOCK  ADVISORY  READ 77 00:05:131090 0 EOF\n");
    dir.write("proc/4321/comm", "sfdisk\n");
    EXPECT_EQ(platform::flockHolder(makedev(8, 2), 131090, dir.file("proc")), "pid 4321 (sfdisk)");
    EXPECT_EQ(platform::flockHolder(makedev(0, 5), 131090, dir.file("proc")), "pid 77");
    EXPECT_EQ(platform::flockHolder(makedev(8, 2), 5, dir.file("proc")), "");
}

// /sys/block/sdz with three partitions and the disk sdy beside it.
class DiskUse : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        dir_.write("sys/block/sdz/dev", "8:0\n");
        dir_.write("sys/block/sdz/size", "1000\n");
        dir_.write("sys/block/sdz/queue/rotational", "1\n");
        for (int i = 1; i <= 3; ++i) {
            const std::string part = "sys/block/sdz/sdz" + std::to_string(i);
            dir_.write(part + "/partition", std::to_string(i) + "\n");
            dir_.write(part + "/dev", "8:" + std::to_string(i) + "\n");
            fs::create_directories(dir_.file(part + "/holders"));
        }
        fs::create_directories(dir_.file("sys/block/sdz/holders"));
        dir_.write("sys/block/sdy/dev", "8:16\n");
        dir_.write("sys/block/sdy/sdy1/partition", "1\n");
        dir_.write("sys/block/sdy/sdy1/dev", "8:17\n");
        dir_.write("sys/block/dm-0/dm/name", "vg0-root\n");
        mountinfo("");
        swaps("");
    }
    void swaps(const std::string& extra) {
        dir_.write("swaps",
                   "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
                   "/dev/sdy2                               partition\t2097148\t\t0\t\t-2\n"
                   "/swapfile                               file\t\t1048572\t\t0\t\t-3\n" +
                       extra);
    }
    void mountinfo(const std::string& extra) {
        dir_.write("mountinfo",
                   "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
                   "25 1 8:17 / / rw,relatime - ext4 /dev/sdy1 rw\n" +
                       extra);
    }
    std::string inUse() {
        return platform::diskInUse("sdz", dir_.file("sys"), dir_.file("mountinfo"),
                                   dir_.file("swaps"));
    }

    TempFolder dir_;
};

TEST_F(DiskUse, MountsAndHoldersOfTheDiskAndItsPartitionsAreNamed) {
    EXPECT_EQ(inUse(), "");  // the other disk's root file system and swap are not this disk's

    struct Case {
        const char* what;
        std::string mounts;
        std::string swap;    // a line of the swap list
        std::string holder;  // a folder to make under sys/block
        std::string says;
    };
    const Case cases[] = {
        {"a mounted partition, its path unescaped",
         "30 25 8:1 / /boot/my\\040efi rw - vfat /dev/sdz1 rw\n", "", "",
         "раздел sdz1 смонтирован в /boot/my efi"},
        {"a whole-disk file system", "31 25 8:0 / /mnt rw - ext4 /dev/sdz rw\n", "", "",
         "диск sdz смонтирован в /mnt"},
        {"a swap partition", "", "/dev/sdz3 partition 1024 0 -4\n", "",
         "раздел sdz3 занят подкачкой (swap)"},
        {"a RAID member", "", "", "sys/block/sdz/sdz2/holders/md0", "раздел sdz2 входит в md0"},
        {"a device-mapper volume", "", "", "sys/block/sdz/sdz3/holders/dm-0",
         "раздел sdz3 входит в dm-0 (vg0-root)"},
        {"the whole disk under device mapper", "", "", "sys/block/sdz/holders/dm-0",
         "диск sdz входит в dm-0 (vg0-root)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mountinfo(c.mounts);
        swaps(c.swap);
        if (!c.holder.empty()) fs::create_directories(dir_.file(c.holder));
        EXPECT_EQ(inUse(), c.says);
        if (!c.holder.empty()) fs::remove(dir_.file(c.holder));
    }

    // Several at once: each is named.
    mountinfo("30 25 8:1 / /boot rw - vfat /dev/sdz1 rw\n");
    fs::create_directories(dir_.file("sys/block/sdz/sdz2/holders/md0"));
    EXPECT_EQ(inUse(), "раздел sdz1 смонтирован в /boot; раздел sdz2 входит в md0");
}

TEST_F(DiskUse, ADiskSysfsDoesNotKnowIsNotInUse) {
    EXPECT_EQ(
        platform::diskInUse("sdq", dir_.file("sys"), dir_.file("mountinfo"), dir_.file("swaps")),
        "");
    EXPECT_EQ(platform::diskInUse("sdz", dir_.file("sys"), dir_.file("no-mountinfo"),
                                  dir_.file("no-swaps")),
              "");
}

TEST_F(DiskUse, AGenericNodeLeadsToItsBlockDiskAndAFileToNone) {
    // /dev/null is a character node every system has: 1:3 stands in for a SCSI generic node.
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    const std::string number =
        std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    fs::create_directories(dir_.file("sys/dev/char/" + number + "/device/block/sdz"));
    EXPECT_EQ(platform::blockDiskOf("/dev/null", dir_.file("sys")), "sdz");
    EXPECT_EQ(platform::blockDiskOf(dir_.file("mountinfo"), dir_.file("sys")), "");
    EXPECT_EQ(platform::blockDiskOf(dir_.file("missing"), dir_.file("sys")), "");
}

}  // namespace
