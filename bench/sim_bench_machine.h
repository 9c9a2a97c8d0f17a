// The machine of the virtual PC benchmarks: one drive on the primary channel without latency,
// set as the current machine for as long as the object lives.
#pragma once

#include <memory>
#include <string>

#include "platform/pc.h"
#include "sim/virtual_pc.h"

class ZeroLatencyMachine {
  public:
    ZeroLatencyMachine() {
        sim::Profile profile;
        std::string error;
        sim::parseProfile(
            "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
            "[drive primary master]\nsectors 200000000\nlatency none\n",
            &profile, &error);
        pc_ = sim::VirtualPc::create(profile, &error);
        platform::setMachine(pc_.get());
    }
    ~ZeroLatencyMachine() { platform::setMachine(nullptr); }
    bool ok() const { return pc_ != nullptr; }

  private:
    std::unique_ptr<sim::VirtualPc> pc_;
};

// A 256-sector command at `lba` on the primary master, written as the program writes it: the
// seven command-block bytes, the command last.
inline void issue256(uint8_t command, uint32_t lba) {
    outportb(0x1F1, 0x00);
    outportb(0x1F2, 0x00);
    outportb(0x1F3, static_cast<uint8_t>(lba));
    outportb(0x1F4, static_cast<uint8_t>(lba >> 8));
    outportb(0x1F5, static_cast<uint8_t>(lba >> 16));
    outportb(0x1F6, static_cast<uint8_t>(0xE0 | ((lba >> 24) & 0x0F)));
    outportb(0x1F7, command);
}

// Polls the status register until BSY clears; the status.
inline uint8_t waitNotBusy() {
    uint8_t status;
    while ((status = inportb(0x1F7)) & 0x80) {
    }
    return status;
}
