#include "drivecfg/max_lba.h"

#include "ata/ata_codes.h"
#include "ata/identify_read.h"
#include "ata/task_file.h"
#include "drivecfg/drive_command.h"

namespace {

constexpr uint8_t kVolatileValue = 0x01;  // sector count bit 0 (VV): keep over power cycles

}  // namespace

uint64_t readNativeMaxFor(DriveHandle& drive, bool lba48) {
    return lba48 ? readNativeMax48(drive) : readNativeMax(drive);
}

uint64_t maxLbaLimit(bool lba48) {
    return lba48 ? kLba48Limit - 1 : kLba28Limit - 1;
}

SetMaxResult setMaxAddress(DriveHandle& drive, uint64_t maxLba, bool permanent, bool lba48) {
    if (maxLba > maxLbaLimit(lba48)) return SetMaxResult::kTooLarge;
    const uint8_t count = permanent ? kVolatileValue : 0;
    // SET MAX must follow the read of the native maximum. A read given up leaves the drive busy
    // with it: the SET MAX block would be ignored and the read's own end taken for its success.
    if (readNativeMaxFor(drive, lba48) == 0) return SetMaxResult::kRejected;
    const TaskFile file =
        lba48 ? TaskFile::lba48(ata_cmd::kSetMaxAddressExt, maxLba, count)
              : TaskFile::lba28(ata_cmd::kSetMax, static_cast<uint32_t>(maxLba), count);
    return sendCommand(drive, file) ? SetMaxResult::kDone : SetMaxResult::kRejected;
}
