/*
 * Stands between the bus and the devices behind nine ports: construction saves each port's device
 * and attaches the recorder in its place, and destruction puts them back. In between, accesses are
 * forwarded to the saved device. The bus must outlive the recorder.
 */
#include "support/program/port_recorder.h"

PortRecorder::PortRecorder(platform::PortBus& bus, uint16_t base, uint16_t control)
    : bus_(bus), base_(base), control_(control) {
    for (int i = 0; i < 8; ++i) {
        // Looked up before attaching, or the recorder would save itself and forward to itself
        // without end.
        original_[i] = bus.deviceAt(static_cast<uint16_t>(base + i));
        bus.attach(static_cast<uint16_t>(base + i), 1, this);
    }
    original_[8] = bus.deviceAt(control);
    bus.attach(control, 1, this);
}

PortRecorder::~PortRecorder() {
    for (int i = 0; i < 8; ++i) bus_.attach(static_cast<uint16_t>(base_ + i), 1, original_[i]);
    bus_.attach(control_, 1, original_[8]);
}

platform::IoDevice* PortRecorder::target(uint16_t port) const {
    return port == control_ ? original_[8] : original_[port - base_];
}

void PortRecorder::out8(uint16_t port, uint8_t value) {
    writes.push_back({port, value, 8});
    target(port)->out8(port, value);
}

uint16_t PortRecorder::in16(uint16_t port) {
    if (port == base_) ++dataReads;
    return target(port)->in16(port);
}

void PortRecorder::out16(uint16_t port, uint16_t value) {
    writes.push_back({port, value, 16});
    target(port)->out16(port, value);
}

void PortRecorder::ins16(uint16_t port, uint16_t* dst, size_t count) {
    // Goes word by word through in16 so that each word from the base port is counted.
    for (size_t i = 0; i < count; ++i) dst[i] = in16(port);
}

void PortRecorder::outs16(uint16_t port, const uint16_t* src, size_t count) {
    for (size_t i = 0; i < count; ++i) out16(port, src[i]);
}
