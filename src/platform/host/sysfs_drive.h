// What sysfs tells about the disk node that --device opened: its name, and the controller it
// hangs on. The node's folder (/sys/dev/block/8:0 for /dev/sda, /sys/dev/char/21:0 for
// /dev/sg0) is a link into the device tree, whose path runs from the PCI function of the host
// adapter (and, for an enclosure, the USB device of its bridge) down to the disk.
#pragma once

#include <optional>
#include <string>

#include "platform/kernel_drive.h"

namespace platform {

// The name and adapter of the node at `devicePath` (links followed), with sysfs mounted at
// `sysfsRoot`. A node sysfs does not know keeps its name and has no adapter.
KernelDrive kernelDriveOf(const std::string& devicePath, const std::string& sysfsRoot = "/sys");

// The adapter nearest above the device folder `deviceDir` (links followed): the first USB
// device (a folder with idVendor and idProduct) or PCI function (a folder named like
// 0000:00:1f.2 with a vendor file) on the way up. Empty when there is neither.
std::optional<DriveAdapter> findDriveAdapter(const std::string& deviceDir);

}  // namespace platform
