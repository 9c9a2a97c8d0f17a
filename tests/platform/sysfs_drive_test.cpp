// The disk that --device opened, as sysfs shows it: the controller it really hangs on, found
// on a small copy of the kernel's device tree (an AHCI disk, a USB enclosure, a loop device),
// and what the pass-through machine then tells the program about itself and its serial lines.
#include "platform/host/sysfs_drive.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/host/pass_through_machine.h"
#include "platform/pc.h"
#include "platform_fixtures.h"

namespace {

namespace fs = std::filesystem;
using platform::DriveAdapter;

constexpr char kAhciDisk[] = "devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0";
constexpr char kUsbDisk[] =
    "devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0";

// The folders and attributes the kernel shows for the three disks, with the links of
// /sys/dev/block and /sys/dev/char into them.
class SysfsDeviceTree : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(sys_.path().empty());
        // An ICH9 AHCI function; the SCSI device of the disk has a vendor file of its own.
        sys_.write("devices/pci0000:00/0000:00:1f.2/vendor", "0x8086\n");
        sys_.write("devices/pci0000:00/0000:00:1f.2/device", "0x2922\n");
        sys_.write("devices/pci0000:00/0000:00:1f.2/class", "0x010601\n");
        sys_.write(std::string(kAhciDisk) + "/vendor", "ATA     \n");
        sys_.write(std::string(kAhciDisk) + "/block/sda/size", "2097152\n");
        sys_.write(std::string(kAhciDisk) + "/scsi_generic/sg0/dev", "21:0\n");
        // A USB bridge behind an xHCI controller, under the root hub.
        sys_.write("devices/pci0000:00/0000:00:14.0/vendor", "0x8086\n");
        sys_.write("devices/pci0000:00/0000:00:14.0/device", "0xa36d\n");
        sys_.write("devices/pci0000:00/0000:00:14.0/class", "0x0c0330\n");
        sys_.write("devices/pci0000:00/0000:00:14.0/usb2/idVendor", "1d6b\n");
        sys_.write("devices/pci0000:00/0000:00:14.0/usb2/idProduct", "0003\n");
        sys_.write("devices/pci0000:00/0000:00:14.0/usb2/2-1/idVendor", "152d\n");
        sys_.write("devices/pci0000:00/0000:00:14.0/usb2/2-1/idProduct", "0578\n");
        sys_.write("devices/pci0000:00/0000:00:14.0/usb2/2-1/manufacturer", "JMicron\n");
        sys_.write("devices/pci0000:00/0000:00:14.0/usb2/2-1/product", "USB to ATA/ATAPI Bridge\n");
        sys_.write(std::string(kUsbDisk) + "/vendor", "WDC     \n");
        sys_.write(std::string(kUsbDisk) + "/block/sdb/size", "1000\n");
        sys_.write("devices/virtual/block/loop0/size", "0\n");
        link("dev/block/8:0", std::string("../../") + kAhciDisk + "/block/sda");
        link("dev/char/21:0", std::string("../../") + kAhciDisk + "/scsi_generic/sg0");
        link("dev/block/8:16", std::string("../../") + kUsbDisk + "/block/sdb");
        link("dev/block/7:0", "../../devices/virtual/block/loop0");
    }
    void link(const std::string& name, const std::string& target) {
        fs::create_directories(fs::path(sys_.file(name)).parent_path());
        fs::create_symlink(target, sys_.file(name));
    }
    TempFolder sys_;
};

TEST_F(SysfsDeviceTree, TheAdapterIsTheNearestUsbDeviceOrPciFunctionAboveTheDisk) {
    struct Case {
        const char* folder;
        std::optional<DriveAdapter> adapter;
    };
    const DriveAdapter ahci{DriveAdapter::Bus::kPci, 0x8086, 0x2922, 0x010601, "0000:00:1f.2", ""};
    const DriveAdapter bridge{DriveAdapter::Bus::kUsb,          0x152d, 0x0578, 0, "2-1",
                              "JMicron USB to ATA/ATAPI Bridge"};
    const Case cases[] = {
        {"dev/block/8:0", ahci},     // the disk node
        {"dev/char/21:0", ahci},     // its generic node, the same disk
        {"dev/block/8:16", bridge},  // the bridge, not the xHCI controller or the root hub
        {"dev/block/7:0", std::nullopt}, {"dev/block/8:32", std::nullopt},  // no such node
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::optional<DriveAdapter> found = platform::findDriveAdapter(sys_.file(c.folder));
        ASSERT_EQ(found.has_value(), c.adapter.has_value());
        if (!found) continue;
        EXPECT_EQ(found->bus, c.adapter->bus);
        EXPECT_EQ(found->vendor, c.adapter->vendor);
        EXPECT_EQ(found->device, c.adapter->device);
        EXPECT_EQ(found->classCode, c.adapter->classCode);
        EXPECT_EQ(found->address, c.adapter->address);
        EXPECT_EQ(found->product, c.adapter->product);
    }
}

// The node is looked up by its device number; a character device this test can open stands
// for the disk's generic node.
TEST_F(SysfsDeviceTree, TheNodeIsFoundByItsDeviceNumberAndKeepsItsName) {
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    link("dev/char/" + std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)),
         std::string("../../") + kAhciDisk + "/scsi_generic/sg0");
    const platform::KernelDrive drive = platform::kernelDriveOf("/dev/null", sys_.path());
    EXPECT_EQ(drive.name, "null");
    ASSERT_TRUE(drive.adapter.has_value());
    EXPECT_EQ(drive.adapter->device, 0x2922);

    const platform::KernelDrive missing = platform::kernelDriveOf("/dev/morv-no-disk", sys_.path());
    EXPECT_EQ(missing.name, "morv-no-disk");
    EXPECT_FALSE(missing.adapter.has_value());
}

// Answers every command with a good end; the machine's own answers are what is looked at.
class QuietTransport final : public platform::PassThroughTransport {
  public:
    platform::PassThroughReply passThrough(const platform::PassThroughCommand& command,
                                           std::vector<uint8_t>&) override {
        platform::PassThroughReply reply;
        reply.delivered = true;
        reply.registersReturned = true;
        reply.taskFile = command.taskFile;
        reply.taskFile.command = 0x50;
        return reply;
    }
};

TEST(PassThroughMachine, SaysItDrivesARealDiskAndNamesIt) {
    platform::HostOptions options;
    options.com1Device = "/nonexistent/ttyMORV1";
    options.com2Device = "/nonexistent/ttyMORV2";
    platform::KernelDrive drive;
    drive.name = "sda";
    drive.adapter =
        DriveAdapter{DriveAdapter::Bus::kPci, 0x8086, 0x2922, 0x010601, "0000:00:1f.2", ""};
    platform::PassThroughMachine machine(options, std::make_unique<QuietTransport>(), drive);
    EXPECT_TRUE(machine.drivesRealHardware());
    ASSERT_NE(machine.kernelDrive(), nullptr);
    EXPECT_EQ(machine.kernelDrive()->name, "sda");
    EXPECT_EQ(machine.kernelDrive()->adapter->address, "0000:00:1f.2");

    platform::setMachine(&machine);
    EXPECT_EQ(kernelDrive(), machine.kernelDrive());
    // Each UART's own device is opened when asked, and one that is not there says so.
    EXPECT_NE(serialLineProblem(0x3F8).find("/nonexistent/ttyMORV1"), std::string::npos);
    EXPECT_NE(serialLineProblem(0x2F8).find("/nonexistent/ttyMORV2"), std::string::npos);
    EXPECT_EQ(serialLineProblem(0x3E8), "");  // no UART there
    platform::setMachine(nullptr);
    EXPECT_EQ(kernelDrive(), nullptr);
}

}  // namespace
