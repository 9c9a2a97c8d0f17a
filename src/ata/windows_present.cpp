/*
 * Issues one multiplex interrupt and turns the AX it leaves into a yes or no.
 */
#include "ata/windows_present.h"

#include "platform/pc.h"

bool windowsPresent() {
    platform::CpuRegs regs;
    regs.ax = 0x160A;
    int86(0x2F, regs);
    return regs.ax == 0;
}
