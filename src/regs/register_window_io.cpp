#include "regs/register_window_io.h"

#include "ata/drive_handle.h"

namespace {

constexpr int kRegisterCount = 7;
constexpr int kHobRegisterCount = 5;  // features/error to LBA high have a previous byte

bool transferPending(uint8_t status) {
    return (status & (ata_status::kBsy | ata_status::kDrq)) != 0;
}

// Registers 1..7 as the window numbers them from 0.
uint16_t registerOffset(int index) {
    return static_cast<uint16_t>(ata_port::kFeatures + index);
}

}  // namespace

void readDriveRegisters(DriveHandle& drive, bool lba48, RegisterWindowState& state) {
    for (uint16_t& value : state.readValues) value = 0;
    if (lba48) {
        drive.writeControl(kDeviceControlHob);
        for (int i = 0; i < kHobRegisterCount; ++i) {
            state.readValues[i] = static_cast<uint16_t>(drive.readRegister(registerOffset(i)) << 8);
        }
    }
    drive.writeControl(kDeviceControlPlain);
    for (int i = 0; i < kRegisterCount; ++i) {
        state.readValues[i] |= drive.readRegister(registerOffset(i));
    }
    state.readData = transferPending(drive.status()) ? 0 : drive.readData16();
}

void readDriveRegistersPlain(DriveHandle& drive, RegisterWindowState& state) {
    for (int i = 0; i < kRegisterCount; ++i) {
        state.readValues[i] = drive.readRegister(registerOffset(i));
    }
    state.readData = 0;
}

void writeDriveRegisters(DriveHandle& drive, uint16_t data, const uint16_t registers[7], bool lba48,
                         DataWordWrite dataWrite) {
    if (dataWrite == DataWordWrite::kAlways || !transferPending(drive.status())) {
        drive.writeData16(data);
    }
    if (lba48) {
        for (int i = 0; i < kHobRegisterCount; ++i) {
            drive.writeRegister(registerOffset(i), static_cast<uint8_t>(registers[i] >> 8));
        }
    }
    for (int i = 0; i < kRegisterCount; ++i) {
        drive.writeRegister(registerOffset(i), static_cast<uint8_t>(registers[i]));
    }
}
