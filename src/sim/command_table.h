// Opcode -> flags and handler, one table for ATA disks and one for ATAPI devices. Each command
// family adds its entries; the drive core looks the opcode up and applies the flags before the
// handler runs, so handlers hold only what their command does.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

class Drive;

namespace cmd_flag {
constexpr uint32_t kExt = 1u << 0;               // 48-bit command: aborted without LBA48
constexpr uint32_t kAbortWhenLocked = 1u << 1;   // aborted in security state SEC4
constexpr uint32_t kMedium = 1u << 2;            // touches the platters: spins up from standby
constexpr uint32_t kAllowedWhileBusy = 1u << 3;  // DEVICE RESET of ATAPI devices
constexpr uint32_t kNoOverhead = 1u << 4;        // starts at once (its handler schedules itself)
}  // namespace cmd_flag

struct CommandEntry {
    const char* name = nullptr;
    uint32_t flags = 0;
    void (*handler)(Drive&) = nullptr;
    // How long the handler, run at machine time `atNs` on the drive as it is, keeps BSY up with
    // nothing the host can see changing; 0 when it may change something at once. Lets a polling
    // host rest through the handler's start (Drive::restWhileBusy); computed exactly as the
    // handler computes it, without changing the drive.
    uint64_t (*quietNs)(Drive&, uint64_t atNs) = nullptr;
};

class CommandTable {
  public:
    void add(uint8_t opcode, const char* name, uint32_t flags, void (*handler)(Drive&),
             uint64_t (*quietNs)(Drive&, uint64_t) = nullptr) {
        entries_[opcode] = CommandEntry{name, flags, handler, quietNs};
    }
    const CommandEntry& operator[](uint8_t opcode) const { return entries_[opcode]; }

  private:
    std::array<CommandEntry, 256> entries_{};
};

const CommandTable& ataCommandTable();
const CommandTable& atapiCommandTable();

// The families.
void addReadWriteCommands(CommandTable& table);
void addIdentifyCommands(CommandTable& table);
void addFeatureCommands(CommandTable& table);
void addMaxAddressCommands(CommandTable& table);
void addSmartCommands(CommandTable& table);
void addSecurityCommands(CommandTable& table);
void addDeviceCommands(CommandTable& table);
void addGeometryCommands(CommandTable& table);  // SET MULTIPLE MODE, INITIALIZE DEVICE PARAMETERS
void addPacketCommands(CommandTable& table);
void addPacketDeviceCommands(CommandTable& table);  // the ATA commands an ATAPI device accepts

}  // namespace sim
