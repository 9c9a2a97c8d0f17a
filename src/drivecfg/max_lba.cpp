#include "drivecfg/max_lba.h"

#include "ata/ata_operations.h"
#include "ata/ata_registers.h"
#include "ata/identify_read.h"
#include "drivecfg/drive_command.h"
#include "services/ata_codes.h"

namespace {

constexpr uint8_t kVolatileValue = 0x01;  // sector count bit 0 (VV): keep over power cycles

}  // namespace

uint64_t readNativeMaxFor(bool lba48) {
    return lba48 ? readNativeMax48() : readNativeMax();
}

uint64_t maxLbaLimit(bool lba48) {
    return lba48 ? kLba48Limit - 1 : kLba28Limit - 1;
}

SetMaxResult setMaxAddress(uint64_t maxLba, bool permanent, bool lba48) {
    if (maxLba > maxLbaLimit(lba48)) return SetMaxResult::kTooLarge;
    const uint8_t count = permanent ? kVolatileValue : 0;
    // SET MAX must follow the read of the native maximum. A read given up leaves the drive busy
    // with it: the SET MAX block would be ignored and the read's own end taken for its success.
    if (readNativeMaxFor(lba48) == 0) return SetMaxResult::kRejected;
    if (lba48) {
        ataIssueLba48(0, count, maxLba, ata_cmd::kSetMaxAddressExt);
        return driveFinishedCleanly() ? SetMaxResult::kDone : SetMaxResult::kRejected;
    }
    CommandBlock block{{0x00, count, 0x00, 0x00, 0x00, 0x00, ata_cmd::kSetMax}};
    block.setLba28(static_cast<uint32_t>(maxLba));
    return sendCommand(block) ? SetMaxResult::kDone : SetMaxResult::kRejected;
}
