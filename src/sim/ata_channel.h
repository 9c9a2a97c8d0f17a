// One ATA channel: the command block at base+0..7 and the device-control / alternate-status
// register at the control port, shared by a master and a slave.
//
// Both devices latch every write to the command block (a busy one ignores it); bit 4 of
// device/head selects which one drives the bus on reads and takes commands. What the host reads
// when the selected device is missing:
//   - device 1 missing beside device 0: device 0 answers for it, as the standard requires:
//     status, alternate status and error read 00h, the other registers read back what was last
//     written; commands are ignored, the data port is not driven (FFh);
//   - device 0 missing (device 1 alone) while device 0 is selected: nothing drives the bus (FFh);
//   - no device at all: the channel is not decoded, every port reads FFh and keeps nothing.
// A channel may be hostile (HostileBus): then what the host reads passes through it on the way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/port_bus.h"
#include "sim/drive.h"
#include "sim/hostile_bus.h"

namespace sim {

class AtaChannel final : public platform::IoDevice {
  public:
    AtaChannel(std::string name, uint16_t base, uint16_t control);

    const std::string& name() const { return name_; }
    uint16_t base() const { return base_; }
    uint16_t control() const { return control_; }
    void setDrive(int unit, std::unique_ptr<Drive> drive);
    Drive* drive(int unit) const { return drives_[unit & 1].get(); }
    bool empty() const { return !drives_[0] && !drives_[1]; }
    unsigned selectedUnit() const { return selected_; }
    // INTRQ towards the interrupt controller: the selected device's, unless nIEN masks it.
    bool interruptAsserted() const;
    // Makes the channel hostile (see hostile_bus.h); nullptr when it is not.
    void setHostile(std::unique_ptr<HostileBus> hostile) { hostile_ = std::move(hostile); }
    HostileBus* hostile() const { return hostile_.get(); }

    // Decodes the channel's ports on `bus` (nothing when no device is present).
    void attach(platform::PortBus& bus);
    void detach(platform::PortBus& bus);
    // The ports moved (an add-in controller's BARs were reprogrammed).
    void move(platform::PortBus& bus, uint16_t base, uint16_t control);

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;
    uint16_t in16(uint16_t port) override;
    void out16(uint16_t port, uint16_t value) override;
    uint32_t in32(uint16_t port) override;
    void out32(uint16_t port, uint32_t value) override;
    void ins16(uint16_t port, uint16_t* dst, size_t count) override;
    void outs16(uint16_t port, const uint16_t* src, size_t count) override;
    void ins32(uint16_t port, uint32_t* dst, size_t count) override;
    void outs32(uint16_t port, const uint32_t* src, size_t count) override;

  private:
    void readData(void* dst, size_t bytes);
    void writeData(const void* src, size_t bytes);
    uint8_t readRegister(unsigned offset);
    void writeRegister(unsigned offset, uint8_t value);
    void writeDeviceControl(uint8_t value);
    void writeCommand(uint8_t opcode);
    void tellDeviceZero();
    bool isData(uint16_t port) const { return port == base_; }
    // Whether the device in `unit` is off the bus now (a hostile channel's vanished device).
    bool gone(unsigned unit) const { return hostile_ && hostile_->vanished(unit); }
    // The status (or alternate status) the host reads from the selected device.
    uint8_t readStatus(bool acknowledge);

    std::string name_;
    uint16_t base_, control_;
    std::unique_ptr<Drive> drives_[2];
    unsigned selected_ = 0;
    uint8_t deviceControl_ = 0;
    bool hob_ = false;
    bool attached_ = false;
    std::unique_ptr<HostileBus> hostile_;
};

}  // namespace sim
