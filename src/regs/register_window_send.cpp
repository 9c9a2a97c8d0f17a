// The register window's reads and sends: the window's values and flags on the program's current
// drive, and the window shown again afterwards.
#include "ata/drive_handle.h"
#include "ata/task_file.h"
#include "regs/register_send_values.h"
#include "regs/register_window.h"
#include "regs/register_window_io.h"
#include "regs/register_window_state.h"

namespace {

// The window's LBA48 box: whether the high bytes of registers 1..5 are read and written.
bool lba48Box() {
    return lba48Chosen(registerState.lba48 != 0);
}

void readRegisters(DriveHandle& drive) {
    readDriveRegisters(drive, lba48Box(), registerState);
    refreshRegisterWindow();
}

// With "Авто": waits for the drive, then reads the registers back. The read-back follows however
// the wait ends: after "Прервать" it shows the drive still busy, which is what the user needs to
// see.
void readBackIfAuto(DriveHandle& drive) {
    if (!registerState.autoRead) return;
    drive.waitOrAsk(DriveCondition::kNotBusy);
    readRegisters(drive);
}

}  // namespace

void readRegisters() {
    readRegisters(currentDrive());
}

void sendRegisters() {
    sendRegisterSet(registerSendValues.data, registerSendValues.values, DataWordWrite::kWhenIdle);
}

void sendRegisterSet(uint16_t data, const uint16_t registers[7], DataWordWrite dataWrite) {
    DriveHandle& drive = currentDrive();
    writeDriveRegisters(drive, data, registers, lba48Box(), dataWrite);
    readBackIfAuto(drive);
}

void refreshRegisterWindow() {
    if (registerWindow != nullptr) registerWindow->showState();
}
