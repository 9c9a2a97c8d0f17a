// The SMART side of a drive: the attribute data and threshold sectors, the summary error log
// (log 01h), the self-test log (log 06h) and the self-test that may be running. The sectors are
// kept exactly as READ DATA / READ LOG return them, so data captured from a real drive replays
// unchanged; events of this session (reallocations, errors, self-tests) edit them in place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/profile.h"

namespace sim {

using Sector = std::array<uint8_t, 512>;

// One command as the error log records it.
struct LoggedCommand {
    uint8_t deviceControl = 0, features = 0, count = 0, lbaLow = 0, lbaMid = 0, lbaHigh = 0,
            device = 0, command = 0;
    uint32_t timestampMs = 0;
};

struct LoggedError {
    uint8_t error = 0, count = 0, lbaLow = 0, lbaMid = 0, lbaHigh = 0, device = 0, status = 0;
    uint8_t state = 0x03;  // active or idle
    uint16_t hours = 0;
};

namespace smart_offset {
constexpr unsigned kOfflineStatus = 362;
constexpr unsigned kSelfTestStatus = 363;
constexpr unsigned kOfflineSeconds = 364;
constexpr unsigned kOfflineCapability = 367;
constexpr unsigned kSmartCapability = 368;
constexpr unsigned kErrorLogCapability = 370;
constexpr unsigned kShortMinutes = 372;
constexpr unsigned kExtendedMinutes = 373;
constexpr unsigned kExtendedMinutesWord = 375;
}  // namespace smart_offset

class SmartState {
  public:
    // Builds the sectors from the profile's attribute table (or a standard healthy one) and
    // its self-test history; files named in the profile replace the corresponding sector.
    bool init(const DriveProfile& profile, uint64_t sectors, std::string* error);

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool autosave() const { return autosave_; }
    void setAutosave(bool on) { autosave_ = on; }
    bool autoOffline() const { return autoOffline_; }
    void setAutoOffline(bool on);

    // The sectors as the host reads them (checksum in byte 511 made current).
    const Sector& data();
    const Sector& thresholds();
    const Sector& errorLog();
    const Sector& selfTestLog();

    // Attributes by identifier (nullptr when the table has none).
    uint8_t* attribute(uint8_t id);
    uint64_t raw(uint8_t id);
    void addRaw(uint8_t id, int64_t delta);
    // RETURN STATUS: true when some attribute is at or below its non-zero threshold.
    bool thresholdExceeded();

    void logError(const LoggedCommand* recent, unsigned recentCount, const LoggedError& error);
    void logSelfTest(uint8_t test, uint8_t status, uint16_t hours, uint8_t checkpoint,
                     uint64_t failingLba);
    // Self-test execution status (byte 363) and off-line status (byte 362).
    void setSelfTestStatus(uint8_t status) {
        data_[smart_offset::kSelfTestStatus] = status;
        dirty_ |= kData;
    }
    void setOfflineStatus(uint8_t code);  // bit 7 follows auto off-line
    unsigned shortTestMinutes() const;
    unsigned extendedTestMinutes() const;

  private:
    // A sector replayed from a file keeps its checksum byte (right or wrong, as the drive had it)
    // until this session changes the sector.
    enum : unsigned { kData = 1, kThresholds = 2, kErrorLog = 4, kSelfTestLog = 8 };
    const Sector& finished(Sector& sector, unsigned which);

    unsigned dirty_ = 0;
    Sector data_{}, thresholds_{}, errorLog_{}, selfTestLog_{};
    bool enabled_ = true, autosave_ = true, autoOffline_ = true;
};

}  // namespace sim
