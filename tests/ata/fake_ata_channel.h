// A scripted ATA channel for register-level tests: it logs every write in order, answers the
// status register from a script, reads back the task-file registers like a drive (or floats
// like an empty channel), and offers or takes data words while it shows DRQ.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

#include "platform/port_bus.h"

class FakeAtaChannel final : public platform::IoDevice {
  public:
    static constexpr size_t kEndless = std::numeric_limits<size_t>::max();

    FakeAtaChannel(uint16_t base, uint16_t control) : base_(base), control_(control) {}

    void attachTo(platform::PortBus& bus) {
        bus.attach(base_, 8, this);
        bus.attach(control_, 1, this);
    }

    uint8_t in8(uint16_t port) override {
        if (port == control_ || port == base_ + 7) {
            ++statusReads;
            return status();
        }
        if (absent) return 0xFF;
        return taskFile_[port - base_];
    }
    void out8(uint16_t port, uint8_t value) override {
        writes.emplace_back(port, value);
        if (port != control_) taskFile_[port - base_] = value;
    }
    uint16_t in16(uint16_t port) override {
        if (port != base_) return static_cast<uint16_t>(in8(port) | in8(port + 1) << 8);
        return takeWord();
    }
    void out16(uint16_t port, uint16_t value) override {
        if (port != base_) return IoDevice::out16(port, value);
        written.push_back(value);
        if (drqWords != kEndless && drqWords > 0) --drqWords;
    }
    void ins32(uint16_t port, uint32_t* dst, size_t count) override {
        ++stringTransfers;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t low = in16(port);
            dst[i] = low | static_cast<uint32_t>(in16(port)) << 16;
        }
    }
    void outs32(uint16_t port, const uint32_t* src, size_t count) override {
        ++stringTransfers;
        for (size_t i = 0; i < count; ++i) {
            out16(port, static_cast<uint16_t>(src[i]));
            out16(port, static_cast<uint16_t>(src[i] >> 16));
        }
    }

    // The writes to the command block only, in order.
    std::vector<std::pair<uint16_t, uint8_t>> commandBlockWrites() const {
        std::vector<std::pair<uint16_t, uint8_t>> out;
        for (const auto& w : writes) {
            if (w.first != control_) out.push_back(w);
        }
        return out;
    }

    // Status script: BSY for the first `busyReads` status reads (kEndless: for ever), then
    // `readyStatus`, with DRQ while words are offered or wanted.
    size_t busyReads = 0;
    uint8_t readyStatus = 0x50;  // RDY DSC
    size_t drqWords = 0;         // words the drive still offers or wants; kEndless: never drops
    bool absent = false;         // registers float (FFh): no drive
    uint16_t nextWord = 0;       // the first word offered; each further one is one more

    std::vector<std::pair<uint16_t, uint8_t>> writes;
    std::vector<uint16_t> written;  // data words the program sent
    size_t statusReads = 0;
    size_t stringTransfers = 0;

  private:
    uint8_t status() {
        if (busyReads == kEndless) return 0x80;
        if (busyReads > 0) {
            --busyReads;
            return 0x80;
        }
        return static_cast<uint8_t>(readyStatus | (drqWords > 0 ? 0x08 : 0));
    }
    uint16_t takeWord() {
        if (drqWords == 0) return 0xFFFF;
        if (drqWords != kEndless) --drqWords;
        return nextWord++;
    }

    const uint16_t base_;
    const uint16_t control_;
    uint8_t taskFile_[8] = {};
};
