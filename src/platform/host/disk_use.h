// Whether the kernel uses a disk that --device reaches: a file system mounted from it or from
// one of its partitions, a partition swapped to, or a partition (or the whole disk) held by another
// block device (a RAID set of md, a volume of device mapper), as sysfs and the mount table show
// them. A command that writes the medium or changes the drive under such a user would corrupt what
// the kernel has cached or assembled, so it is refused while the disk is in use; reading is not.
#pragma once

#include <string>

namespace platform {

// The block disk behind the node at `devicePath` ("sda" for /dev/sda and for the SCSI generic
// node of the same disk), with sysfs at `sysfsRoot`; empty when sysfs shows none.
std::string blockDiskOf(const std::string& devicePath, const std::string& sysfsRoot = "/sys");

// What uses the disk `disk` ("sda") now, in UTF-8, naming each partition and its mount point or
// holder; empty when nothing does. `mountinfoPath` is a mount table in the form of
// /proc/self/mountinfo, `swapsPath` a list of swap areas in the form of /proc/swaps.
std::string diskInUse(const std::string& disk, const std::string& sysfsRoot = "/sys",
                      const std::string& mountinfoPath = "/proc/self/mountinfo",
                      const std::string& swapsPath = "/proc/swaps");

}  // namespace platform
