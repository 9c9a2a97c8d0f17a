// The virtual PC: the platform's Machine with simulated ATA channels and drives, PCI bus 0 and
// a drive console (or a pty) behind the serial ports, built from a profile. Its clock is a
// ScaledClock, so a test that speeds it up shortens every drive duration without changing the
// order of events, unless the maker gives it a clock of its own (a test's, which moves time as
// the test says); its time-stamp counter counts machine time at a nominal 3 GHz.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "sim/ata_channel.h"
#include "sim/drive.h"
#include "sim/pci_bus.h"
#include "sim/profile.h"

namespace platform {
class Clock;
class ScaledClock;
class SerialLine;
}  // namespace platform

namespace sim {

class DriveConsole;
class PtyLine;

class VirtualPc : public platform::Machine {
  public:
    static constexpr uint64_t kTscHz = 3000000000ull;

    // nullptr with the reason in `error` when a file named in the profile cannot be used.
    // `clock` replaces the real-time ScaledClock when given.
    static std::unique_ptr<VirtualPc> create(const Profile& profile, std::string* error,
                                             std::unique_ptr<platform::Clock> clock = nullptr);
    ~VirtualPc() override;

    const char* name() const override { return "virtual PC"; }
    uint64_t readTsc() override;
    // Every channel of the virtual PC is the program's to use.
    std::string openAtaChannel(uint16_t base, uint16_t control) override;

    // The device at (base port, unit 0/1), or nullptr; for fault injection and inspection.
    Drive* drive(uint16_t base, int unit);
    AtaChannel* channel(uint16_t base);
    AtaChannel* channelNamed(const std::string& name);
    const std::vector<std::unique_ptr<AtaChannel>>& channels() const { return channels_; }
    PciBus& pciBus() { return pci_; }

    // Machine time runs `speedup` times faster than the host's. A clock the maker gave keeps
    // its own pace: there the call changes nothing.
    void setTimeScale(double speedup);
    // Sets the time-stamp counter to `value` now (it keeps counting from there).
    void presetTsc(uint64_t value);

    // The pty of COM1 (1) or COM2 (2) when the profile asked for one, else empty.
    std::string serialPath(int com) const;
    // The drive console of COM1 or COM2, or nullptr.
    DriveConsole* console(int com) const;

  private:
    explicit VirtualPc(std::unique_ptr<platform::Clock> clock);
    bool build(const Profile& profile, std::string* error);
    bool wireSerial(int com, SerialPeer peer, std::string* error);
    void followBars(PciFunction& function);
    // Puts a HostileBus on every channel with a drive whose profile asks for one.
    void makeHostile(const Profile& profile);

    struct PciChannel {
        AtaChannel* channel;
        uint8_t bus, device, function;
        int bar, controlOffset;
    };

    platform::ScaledClock* clock_;  // null on a clock the maker gave
    uint64_t tscOffset_ = 0;
    PciBus pci_;
    std::vector<std::unique_ptr<AtaChannel>> channels_;
    std::vector<PciChannel> pciChannels_;
    std::unique_ptr<platform::SerialLine> lines_[2];
    std::string ptyPaths_[2];
};

// The virtual PC of a profile file, or of the built-in profile when the path is empty. A bad
// profile gives nullptr and "file: line N: what" in `error`.
std::unique_ptr<VirtualPc> makeVirtualPc(const std::string& profilePath, std::string* error);

}  // namespace sim
