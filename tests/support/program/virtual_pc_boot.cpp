/*
 * Replaces the current drive's ports as a whole, device bit included.
 */
#include "support/program/virtual_pc_boot.h"

#include "ata/drive_handle.h"

void useChannel(uint16_t base, uint16_t control, uint16_t deviceBit) {
    currentDrive().ports() = Channel::at(base, control, deviceBit);
}
