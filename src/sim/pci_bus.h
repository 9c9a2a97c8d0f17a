// The virtual PC's PCI bus 0: the configuration space of each function as a 256-byte image with
// a mask of the bits software may change. BARs size themselves the standard way (write all
// ones, read back the size mask); a listener hears when a function's I/O BARs or its I/O enable
// change, so that the channel behind an add-in controller follows its BARs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/pci.h"
#include "sim/profile.h"

namespace sim {

class PciFunction {
  public:
    explicit PciFunction(const PciFunctionProfile& profile);

    uint8_t bus() const { return bus_; }
    uint8_t device() const { return device_; }
    uint8_t function() const { return function_; }
    uint8_t readByte(uint8_t reg) const { return config_[reg]; }
    uint32_t readDword(uint8_t reg) const;
    void writeByte(uint8_t reg, uint8_t value);
    // The I/O address a BAR decodes now (0 when it is a memory BAR or not implemented).
    uint16_t ioBar(int index) const;
    bool ioEnabled() const { return (config_[0x04] & 0x01) != 0; }

  private:
    uint8_t bus_, device_, function_;
    std::array<uint8_t, 256> config_{};
    std::array<uint8_t, 256> writable_{};
};

class PciBus final : public platform::PciConfigSource {
  public:
    void add(const PciFunctionProfile& profile);
    PciFunction* find(uint8_t bus, uint8_t device, uint8_t function);
    const std::vector<std::unique_ptr<PciFunction>>& functions() const { return functions_; }
    // Called after a write that changed a BAR or the command register of `function`.
    void setDecodeListener(std::function<void(PciFunction&)> listener) {
        listener_ = std::move(listener);
    }

    uint32_t readDword(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) override;
    void write(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg, uint32_t value,
               unsigned size) override;

  private:
    std::vector<std::unique_ptr<PciFunction>> functions_;
    std::function<void(PciFunction&)> listener_;
};

}  // namespace sim
