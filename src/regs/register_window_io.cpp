/*
 * Moves register sets between memory and the drive's ports. Array index i always pairs with
 * register 1+i, so index 0 is error/features and index 6 is status/command. Callers choose byte
 * pairs with `lba48`.
 */
#include "regs/register_window_io.h"

#include "ata/channel.h"
#include "platform/pc.h"

namespace {

constexpr int kRegisterCount = 7;
constexpr int kHobRegisterCount = 5;  // features/error to LBA high have a previous byte

bool transferPending(uint8_t status) {
    return (status & (ata_status::kBsy | ata_status::kDrq)) != 0;
}

}  // namespace

void readDriveRegisters(bool lba48, RegisterWindowState& state) {
    for (uint16_t& value : state.readValues) value = 0;
    if (lba48) {
        // HOB has to be set before the high bytes are read. A previous byte 01h and a current byte
        // 20h end up as 0120h.
        outportb(channel.control, kDeviceControlHob);
        for (int i = 0; i < kHobRegisterCount; ++i) {
            state.readValues[i] = static_cast<uint16_t>(inportb(channel.port(1 + i)) << 8);
        }
    }
    // Needed without LBA48 too: with HOB still set, the next loop would read the previous bytes
    // again. Its |= relies on the zeroing above.
    outportb(channel.control, kDeviceControlPlain);
    for (int i = 0; i < kRegisterCount; ++i) state.readValues[i] |= inportb(channel.port(1 + i));
    const uint8_t status = inportb(channel.statusPort);
    state.readData = transferPending(status) ? 0 : inport(channel.base);
}

void readDriveRegistersPlain(RegisterWindowState& state) {
    for (int i = 0; i < kRegisterCount; ++i) state.readValues[i] = inportb(channel.port(1 + i));
    state.readData = 0;
}

void writeDriveRegisters(uint16_t data, const uint16_t registers[7], bool lba48,
                         DataWordWrite dataWrite) {
    // With kAlways the status port is not even read.
    if (dataWrite == DataWordWrite::kAlways || !transferPending(inportb(channel.statusPort))) {
        outport(channel.base, data);
    }
    if (lba48) {
        // Each register keeps its last two bytes, so the high one goes first: 0120h is sent as
        // 01h, then 20h.
        for (int i = 0; i < kHobRegisterCount; ++i) {
            outportb(channel.port(1 + i), static_cast<uint8_t>(registers[i] >> 8));
        }
    }
    for (int i = 0; i < kRegisterCount; ++i) {
        outportb(channel.port(1 + i), static_cast<uint8_t>(registers[i]));
    }
}
