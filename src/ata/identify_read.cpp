#include "ata/identify_read.h"

#include <algorithm>

#include "ata/ata_registers.h"
#include "ata/ata_transfer.h"
#include "ata/ata_wait.h"
#include "ata/command_block.h"
#include "ata/drive_handle.h"

namespace {

constexpr CommandBlock kIdentifyTemplate{
    {0, 0, 0, 0, 0, ata_device_head::kObsolete, ata_cmd::kIdentifyDevice}};
constexpr CommandBlock kReadNativeMaxTemplate{
    {0, 0, 0, 0, 0, ata_device_head::kLbaMode, ata_cmd::kReadNativeMax}};
constexpr uint8_t kReadNativeMaxExt = ata_cmd::kReadNativeMaxExt;
constexpr uint8_t kLbaMode = ata_device_head::kLba;
// Device control: bit 3 as the program always writes it, bit 7 (HOB) selects the previous
// (high-order) bytes of the LBA registers for reading.
constexpr uint8_t kControl = 0x08, kHighOrderByte = ata_control::kHob;

// The BSY limit, at least one tick so that a limit of 0 still looks at a ready drive; a brief
// wait takes no longer than kBriefWaitTicks.
uint32_t quietLimit(DriveWait wait) {
    // With a brief wait, a limit of 0 gives 1 tick, 2 stays 2 and 100 is cut to 3.
    const uint32_t limit = std::max<uint32_t>(ataBsyLimitTicks(), 1);
    return wait == DriveWait::kBrief ? std::min(limit, kBriefWaitTicks) : limit;
}

bool waitFor(DriveHandle& drive, DriveCondition condition, DriveWait wait) {
    if (wait == DriveWait::kAsk) return drive.waitOrAsk(condition) == WaitResult::kReady;
    return drive.wait(condition, WaitDeadline::ticks(quietLimit(wait)), EscStops::kNo) ==
           WaitResult::kReady;
}

}  // namespace

int readIdentify(DriveHandle& drive, IdentifyData& destination, DriveWait wait) {
    return readIdentifyAnswer(drive, destination, wait) == DriveAnswer::kDone ? 1 : 0;
}

int readIdentify(IdentifyData& destination, DriveWait wait) {
    return readIdentify(currentDrive(), destination, wait);
}

DriveAnswer readIdentifyAnswer(DriveHandle& drive, IdentifyData& destination, DriveWait wait) {
    drive.issue(TaskFile::of(kIdentifyTemplate));
    if (!waitFor(drive, DriveCondition::kNotBusy, wait)) return DriveAnswer::kNoAnswer;
    // The wait's last status read tells ERR, and DRQ when the drive raised it with BSY clear.
    if (drive.lastShowedErr()) return DriveAnswer::kRefused;
    if ((drive.lastStatus() & ata_status::kDrq) == 0 &&
        !waitFor(drive, DriveCondition::kDataRequest, wait)) {
        return DriveAnswer::kNoAnswer;
    }
    uint8_t bytes[sizeof(IdentifyData)];
    if (ataReadData(drive, bytes, sizeof bytes) != sizeof bytes) return DriveAnswer::kRefused;
    for (int i = 0; i < 256; ++i) {
        destination.word[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    return DriveAnswer::kDone;
}

DriveAnswer readIdentifyAnswer(IdentifyData& destination, DriveWait wait) {
    return readIdentifyAnswer(currentDrive(), destination, wait);
}

uint32_t readNativeMax(DriveHandle& drive, DriveWait wait) {
    drive.issue(TaskFile::of(kReadNativeMaxTemplate));
    if (!waitFor(drive, DriveCondition::kNotBusy, wait) || drive.endedWithErr()) return 0;
    auto reg = [&drive](uint16_t offset) { return drive.readRegister(offset); };
    return reg(ata_port::kLbaLow) | uint32_t{reg(ata_port::kLbaMid)} << 8 |
           uint32_t{reg(ata_port::kLbaHigh)} << 16 |
           uint32_t(reg(ata_port::kDeviceHead) & 0x0F) << 24;
}

uint32_t readNativeMax(DriveWait wait) {
    return readNativeMax(currentDrive(), wait);
}

uint64_t readNativeMax48(DriveHandle& drive, DriveWait wait) {
    // Only the registers the command reads: the LBA registers keep what they hold.
    drive.writeRegister(ata_port::kFeatures, 0);
    drive.writeRegister(ata_port::kSectorCount, 0);
    drive.writeRegister(ata_port::kDeviceHead,
                        static_cast<uint8_t>(kLbaMode | drive.ports().deviceSelect()));
    drive.writeRegister(ata_port::kCommand, kReadNativeMaxExt);
    if (!waitFor(drive, DriveCondition::kNotBusy, wait) || drive.endedWithErr()) return 0;
    auto lbaBytes = [&drive] {
        return drive.readRegister(ata_port::kLbaLow) |
               uint64_t{drive.readRegister(ata_port::kLbaMid)} << 8 |
               uint64_t{drive.readRegister(ata_port::kLbaHigh)} << 16;
    };
    const uint64_t low = lbaBytes();
    drive.writeControl(kControl | kHighOrderByte);
    const uint64_t high = lbaBytes();
    drive.writeControl(kControl);
    return high << 24 | low;
}

uint64_t readNativeMax48(DriveWait wait) {
    return readNativeMax48(currentDrive(), wait);
}
