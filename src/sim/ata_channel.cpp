/*
 * Routes the port accesses of one channel to its two drives. Each access is sorted by port into
 * control, data or register traffic; data and commands go to the selected drive (the diagnostic
 * command to both), while register writes and device control reach both. selected_ and hob_ carry
 * state from one access to the next, and values read from the drives pass the hostile bus, if set,
 * on their way back. Ports are decoded only between attach and detach.
 */
#include "sim/ata_channel.h"

#include <cstring>

namespace sim {

AtaChannel::AtaChannel(std::string name, uint16_t base, uint16_t control)
    : name_(std::move(name)), base_(base), control_(control) {}

void AtaChannel::setDrive(int unit, std::unique_ptr<Drive> drive) {
    drives_[unit & 1] = std::move(drive);
    // Device 0 keeps its own note of device 1's result, so it is renewed whenever either drive
    // changes.
    tellDeviceZero();
}

void AtaChannel::tellDeviceZero() {
    // Device 1 asserts PDIAG- when its diagnostics pass; device 0 reports what it saw.
    Drive* slave = drives_[1].get();
    if (drives_[0])
        drives_[0]->setDeviceOneResult(slave != nullptr,
                                       !slave || slave->selfDiagnosticCode() == 0x01);
}

bool AtaChannel::interruptAsserted() const {
    Drive* d = drives_[selected_].get();
    return d && d->interruptPending();
}

void AtaChannel::attach(platform::PortBus& bus) {
    // Empty channels stay undecoded, so a first drive must be set before this call.
    if (empty()) return;
    bus.attach(base_, 8, this);
    bus.attach(control_, 1, this);
    attached_ = true;
}

void AtaChannel::detach(platform::PortBus& bus) {
    if (!attached_) return;
    // Another device may have taken the ports since; only those still held by this channel are
    // released.
    if (bus.deviceAt(base_) == this) bus.detach(base_, 8);
    if (bus.deviceAt(control_) == this) bus.detach(control_, 1);
    attached_ = false;
}

void AtaChannel::move(platform::PortBus& bus, uint16_t base, uint16_t control) {
    // Must precede the new addresses, since detach releases the ports named by base_ and control_.
    detach(bus);
    base_ = base;
    control_ = control;
    attach(bus);
}

// ---- register access ----

uint8_t AtaChannel::readStatus(bool acknowledge) {
    Drive* d = drives_[selected_].get();
    uint8_t real = 0xFF;
    if (d) {
        real = d->readStatus(acknowledge);
    } else if (selected_ == 1 && drives_[0]) {
        real = 0x00;  // device 0 answers for a missing device 1
    }
    return hostile_ ? hostile_->status(selected_, real) : real;
}

uint8_t AtaChannel::readRegister(unsigned offset) {
    if (offset == reg::kCommand) return readStatus(true);
    Drive* d = drives_[selected_].get();
    uint8_t real = 0xFF;
    if (d) {
        real = d->readRegister(offset, hob_);
    } else if (Drive* master = drives_[0].get(); selected_ == 1 && master) {
        // Device 0 answers for a missing device 1.
        real = offset == reg::kFeatures ? 0x00 : master->readRegister(offset, hob_);
    }
    return hostile_ ? hostile_->registerRead(selected_, offset, real) : real;
}

void AtaChannel::writeRegister(unsigned offset, uint8_t value) {
    hob_ = false;  // a write to any command-block register clears HOB
    if (offset == reg::kCommand) return writeCommand(value);
    if (offset == reg::kDevice) {
        // Bit 4: A0h selects unit 0, B0h unit 1. The write itself still goes to both drives below.
        selected_ = (value >> 4) & 1;
        if (hostile_ && !drives_[selected_]) hostile_->absentSelected(selected_);
    }
    for (unsigned unit = 0; unit < 2; ++unit) {
        if (drives_[unit] && !gone(unit)) drives_[unit]->writeRegister(offset, value);
        if (hostile_ && !drives_[unit]) hostile_->phantomWrite(unit, offset, value);
    }
}

void AtaChannel::writeCommand(uint8_t opcode) {
    if (opcode == op::kExecuteDiagnostic) {
        // Both devices run it whatever device/head selects; device 0 then reports for both, and
        // the signature leaves device 0 selected.
        Drive* slave = drives_[1].get();
        if (hostile_) hostile_->commandWritten(0, drives_[0] != nullptr, opcode);
        // Device 1 runs first and its result is passed on before device 0 starts, so that device 0
        // can report for both.
        if (slave) slave->writeCommand(opcode);
        tellDeviceZero();
        if (drives_[0]) drives_[0]->writeCommand(opcode);
        selected_ = 0;
        return;
    }
    Drive* d = drives_[selected_].get();
    if (hostile_) {
        if (gone(selected_)) return;  // lost on the way to a device that is not there
        hostile_->commandWritten(selected_, d != nullptr, opcode);
    }
    if (d) d->writeCommand(opcode);
}

void AtaChannel::writeDeviceControl(uint8_t value) {
    // Reset ends when SRST goes from 1 to 0, as with 04h then 00h, so the old value is tested
    // before it is overwritten.
    bool resetEnds = (deviceControl_ & control::kSrst) && !(value & control::kSrst);
    deviceControl_ = value;
    hob_ = (value & control::kHob) != 0;
    if (hostile_ && (value & control::kSrst)) hostile_->reset();
    tellDeviceZero();
    for (auto& d : drives_)
        if (d) d->writeControl(value);
    if (resetEnds) selected_ = 0;  // the reset signature clears device/head
}

uint8_t AtaChannel::in8(uint16_t port) {
    // Alternate status: reading it does not acknowledge the interrupt, unlike the status register
    // at offset 7.
    if (port == control_) return readStatus(false);
    // The cast wraps ports below base_ to large offsets: with base 1F0h, port 1EFh gives FFFFh and
    // fails the test.
    unsigned offset = static_cast<uint16_t>(port - base_);
    if (offset > 7) return 0xFF;
    if (offset == reg::kData) {
        // A byte access still takes a whole word from the drive; the high byte is dropped.
        uint8_t word[2];
        readData(word, 2);
        return word[0];
    }
    return readRegister(offset);
}

void AtaChannel::out8(uint16_t port, uint8_t value) {
    if (port == control_) return writeDeviceControl(value);
    unsigned offset = static_cast<uint16_t>(port - base_);
    if (offset > 7) return;
    if (offset == reg::kData) {
        // The high byte is filled with zero, so the drive still gets a whole word.
        uint8_t word[2] = {value, 0};
        return writeData(word, 2);
    }
    writeRegister(offset, value);
}

// ---- data port ----

void AtaChannel::readData(void* dst, size_t bytes) {
    Drive* d = drives_[selected_].get();
    if (!d || gone(selected_)) {
        std::memset(dst, 0xFF, bytes);
    } else {
        d->readData(static_cast<uint8_t*>(dst), bytes);
    }
    // Called even when no drive answered, so the hostile bus sees the FFh filler too.
    if (hostile_) hostile_->dataRead(selected_, static_cast<uint8_t*>(dst), bytes);
}

void AtaChannel::writeData(const void* src, size_t bytes) {
    Drive* d = drives_[selected_].get();
    if (d && !gone(selected_)) d->writeData(static_cast<const uint8_t*>(src), bytes);
}

uint16_t AtaChannel::in16(uint16_t port) {
    // Only the data port is wide; other ports take the base class's path.
    if (!isData(port)) return IoDevice::in16(port);
    uint16_t v;
    readData(&v, 2);
    return v;
}

void AtaChannel::out16(uint16_t port, uint16_t value) {
    if (!isData(port)) return IoDevice::out16(port, value);
    writeData(&value, 2);
}

uint32_t AtaChannel::in32(uint16_t port) {
    if (!isData(port)) return IoDevice::in32(port);
    uint32_t v;
    readData(&v, 4);
    return v;
}

void AtaChannel::out32(uint16_t port, uint32_t value) {
    if (!isData(port)) return IoDevice::out32(port, value);
    writeData(&value, 4);
}

void AtaChannel::ins16(uint16_t port, uint16_t* dst, size_t count) {
    if (!isData(port)) return IoDevice::ins16(port, dst, count);
    // The block goes to the drive as one transfer of count * 2 bytes, not word by word.
    readData(dst, count * 2);
}

void AtaChannel::outs16(uint16_t port, const uint16_t* src, size_t count) {
    if (!isData(port)) return IoDevice::outs16(port, src, count);
    writeData(src, count * 2);
}

void AtaChannel::ins32(uint16_t port, uint32_t* dst, size_t count) {
    if (!isData(port)) return IoDevice::ins32(port, dst, count);
    readData(dst, count * 4);
}

void AtaChannel::outs32(uint16_t port, const uint32_t* src, size_t count) {
    if (!isData(port)) return IoDevice::outs32(port, src, count);
    writeData(src, count * 4);
}

}  // namespace sim
