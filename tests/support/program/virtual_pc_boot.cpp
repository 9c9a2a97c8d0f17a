#include "support/program/virtual_pc_boot.h"

#include "ata/channel.h"

void useChannel(uint16_t base, uint16_t control, uint16_t deviceBit) {
    channel.base = base;
    channel.control = control;
    channel.deviceBit = deviceBit;
    channel.derivePorts();
}
