#include "drivecfg/pio_mode.h"

#include "ata/ata_codes.h"
#include "ata/drive_handle.h"
#include "drivecfg/drive_command.h"
#include "pci/pci_config.h"

uint16_t chosenPioMode = 0;

namespace {

constexpr PioTiming kTimings[kPioModes] = {
    {0x80, 0x4}, {0x80, 0x4}, {0x90, 0x5}, {0xA1, 0x7}, {0xA3, 0x7},
};

}  // namespace

// A mode outside 0 to 4 gets the timing of mode 0, so the table is not read out of bounds.
PioTiming pioTiming(int mode) {
    return kTimings[mode < 0 || mode >= kPioModes ? 0 : mode];
}

int setDrivePioMode(DriveHandle& drive, int mode) {
    TaskFile file;
    file.features = ata_feature::kSetTransferMode;
    file.count = static_cast<uint8_t>(ata_feature::kPioFlowControlMode | mode);
    file.device = ata_device_head::kLbaMode;
    file.command = ata_cmd::kSetFeatures;
    return sendCommand(drive, file) ? 0 : 1;
}

void programIdeTiming(DriveHandle& drive, uint8_t device, uint8_t function, uint8_t highOffset,
                      int mode) {
    const PioTiming timing = pioTiming(mode);
    pciWriteByte(0, device, function, highOffset, timing.high);
    const auto lowOffset = static_cast<uint8_t>(highOffset - 1);
    const uint8_t low = pciReadByte(0, device, function, lowOffset);
    const bool slave = drive.ports().deviceBit == ata_device::kSlave;
    const uint8_t value = slave ? static_cast<uint8_t>((low & 0x0F) | timing.nibble << 4)
                                : static_cast<uint8_t>((low & 0xF0) | timing.nibble);
    pciWriteByte(0, device, function, lowOffset, value);
}
