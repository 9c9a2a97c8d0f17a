#include "platform/host/port_hardware.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define MORV_HAS_PORT_IO 1
#else
#define MORV_HAS_PORT_IO 0
#endif

namespace platform {

#if MORV_HAS_PORT_IO

namespace {
// Any port does for the check: permission is only granted and taken back, never used.
constexpr uint16_t kProbePort = 0x1F0;
}  // namespace

std::string DirectPortHardware::checkAccess() {
    if (ioperm(kProbePort, 1, 1) != 0) {
        return std::string("ядро не даёт доступа к портам ввода-вывода (ioperm: ") +
               std::strerror(errno) +
               "); нужны права root с CAP_SYS_RAWIO и ядро без режима lockdown";
    }
    ioperm(kProbePort, 1, 0);
    return "";
}

std::string DirectPortHardware::grant(uint16_t first, uint32_t count) {
    if (ioperm(first, count, 1) != 0) {
        char range[32];
        std::snprintf(range, sizeof range, "%04Xh-%04Xh", first,
                      static_cast<unsigned>(first + count - 1));
        return std::string("ядро не дало доступа к портам ") + range +
               " (ioperm: " + std::strerror(errno) + ")";
    }
    return "";
}

void DirectPortHardware::revoke(uint16_t first, uint32_t count) {
    ioperm(first, count, 0);
}

bool DirectPortHardware::isProcessorPorts() const {
    return true;
}

uint8_t DirectPortHardware::in8(uint16_t port) {
    return inb(port);
}
void DirectPortHardware::out8(uint16_t port, uint8_t value) {
    outb(value, port);
}
uint16_t DirectPortHardware::in16(uint16_t port) {
    return inw(port);
}
void DirectPortHardware::out16(uint16_t port, uint16_t value) {
    outw(value, port);
}
uint32_t DirectPortHardware::in32(uint16_t port) {
    return inl(port);
}
void DirectPortHardware::out32(uint16_t port, uint32_t value) {
    outl(value, port);
}
void DirectPortHardware::ins16(uint16_t port, uint16_t* dst, size_t count) {
    insw(port, dst, count);
}
void DirectPortHardware::outs16(uint16_t port, const uint16_t* src, size_t count) {
    outsw(port, src, count);
}
void DirectPortHardware::ins32(uint16_t port, uint32_t* dst, size_t count) {
    insl(port, dst, count);
}
void DirectPortHardware::outs32(uint16_t port, const uint32_t* src, size_t count) {
    outsl(port, src, count);
}

#else  // no x86 port I/O: the host machine refuses to start, these are never reached

std::string DirectPortHardware::checkAccess() {
    return "у этого процессора нет портов ввода-вывода x86";
}
std::string DirectPortHardware::grant(uint16_t, uint32_t) {
    return checkAccess();
}
void DirectPortHardware::revoke(uint16_t, uint32_t) {}
bool DirectPortHardware::isProcessorPorts() const {
    return false;
}
uint8_t DirectPortHardware::in8(uint16_t) {
    return 0xFF;
}
void DirectPortHardware::out8(uint16_t, uint8_t) {}
uint16_t DirectPortHardware::in16(uint16_t) {
    return 0xFFFF;
}
void DirectPortHardware::out16(uint16_t, uint16_t) {}
uint32_t DirectPortHardware::in32(uint16_t) {
    return 0xFFFFFFFFu;
}
void DirectPortHardware::out32(uint16_t, uint32_t) {}
void DirectPortHardware::ins16(uint16_t, uint16_t* dst, size_t count) {
    for (size_t i = 0; i < count; ++i) dst[i] = 0xFFFF;
}
void DirectPortHardware::outs16(uint16_t, const uint16_t*, size_t) {}
void DirectPortHardware::ins32(uint16_t, uint32_t* dst, size_t count) {
    for (size_t i = 0; i < count; ++i) dst[i] = 0xFFFFFFFFu;
}
void DirectPortHardware::outs32(uint16_t, const uint32_t*, size_t) {}

#endif

}  // namespace platform
