// What the SMART tests stand on: a virtual PC whose primary master is the drive under test, a
// recorder of the SMART command blocks the program writes (which can make the drive reject one
// subcommand or never finish it), and a recorder of the reports the command code gives.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/port_bus.h"
#include "services/report.h"

namespace sim {
class Drive;
}

// A quick 1000000-sector disk on the primary master (1F0h/3F6h), with `driveLines` added to its
// section, and no serial ports.
std::string smartDiskProfile(const std::string& driveLines = "");

struct ReportRecord {
    ReportKind kind;
    std::string text;  // UTF-8

    friend bool operator==(const ReportRecord&, const ReportRecord&) = default;
    friend void PrintTo(const ReportRecord& r, std::ostream* os);
};

// Installs itself as the report sink while it lives.
class ReportRecorder {
  public:
    ReportRecorder();
    ~ReportRecorder();
    // Puts the recorder back as the sink (after something removed it).
    void install();
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    std::vector<ReportRecord> taken();  // the reports so far, and forgets them
    static std::vector<ReportRecord> records;

  private:
    ReportSink previous_;
};

struct SentCommand {
    uint8_t features, count, lbaLow, lbaMid, lbaHigh, device, command;
    friend bool operator==(const SentCommand&, const SentCommand&) = default;
};

// What to do to a command the program is about to start.
enum class Sabotage {
    kNone,
    kReject,    // the drive sees a subcommand it does not know: ERR with ABRT
    kStayBusy,  // the drive never finishes it (until a reset)
    kNoData,    // the drive finishes it without ever offering its data
};

// Sits between the program and the drive on the command block of one channel.
class CommandRecorder : public platform::IoDevice {
  public:
    CommandRecorder(platform::PortBus& bus, sim::Drive& drive, uint16_t base);
    ~CommandRecorder() override;
    CommandRecorder(const CommandRecorder&) = delete;
    CommandRecorder& operator=(const CommandRecorder&) = delete;

    uint8_t in8(uint16_t port) override { return target(port)->in8(port); }
    void out8(uint16_t port, uint8_t value) override;
    uint16_t in16(uint16_t port) override;
    uint32_t in32(uint16_t port) override;
    void ins16(uint16_t port, uint16_t* dst, size_t count) override;
    void ins32(uint16_t port, uint32_t* dst, size_t count) override;

    // Features of the SMART subcommands sent, in order.
    std::vector<uint8_t> subcommands() const;

    std::vector<SentCommand> sent;
    size_t dataBytesRead = 0;
    size_t dataBytesRead32 = 0;  // of them, by 32-bit transfers
    // Asked before each command goes to the drive.
    std::function<Sabotage(const SentCommand&)> sabotage;

  private:
    platform::IoDevice* target(uint16_t port) const { return original_[port - base_]; }

    platform::PortBus& bus_;
    sim::Drive& drive_;
    uint16_t base_;
    uint8_t shadow_[8] = {};
    platform::IoDevice* original_[8] = {};
};

// A sector as the drive files of the virtual PC hold it: two hex digits a byte.
std::string sectorHex(const uint8_t* sector);
// Sets byte 511 so that the 512 bytes sum to 0.
void sealSector(uint8_t* sector);

// Makes the drive reject (or never finish) every SMART subcommand `feature`.
std::function<Sabotage(const SentCommand&)> sabotageSubcommand(uint8_t feature, Sabotage what);
