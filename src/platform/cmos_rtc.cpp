#include "platform/cmos_rtc.h"

#include "platform/bcd.h"

namespace platform {

namespace {
constexpr uint16_t kIndexPort = 0x70;

// Clock and status registers.
constexpr uint8_t kSeconds = 0x00, kMinutes = 0x02, kHours = 0x04, kWeekday = 0x06;
constexpr uint8_t kDay = 0x07, kMonth = 0x08, kYear = 0x09;
constexpr uint8_t kStatusA = 0x0A, kStatusB = 0x0B, kStatusC = 0x0C, kStatusD = 0x0D;
constexpr uint8_t kCentury = 0x32;

constexpr uint8_t kStatusAValue = 0x26;  // 32.768 kHz time base, 1024 Hz rate, no update now
constexpr uint8_t kStatusBValue = 0x02;  // 24-hour mode, BCD, no interrupts
constexpr uint8_t kStatusDValue = 0x80;  // battery good

bool isClockRegister(uint8_t index) {
    return index == kSeconds || index == kMinutes || index == kHours || index == kWeekday ||
           index == kDay || index == kMonth || index == kYear || index == kCentury;
}

bool isStatusRegister(uint8_t index) {
    return index >= kStatusA && index <= kStatusD;
}
}  // namespace

CmosRtc::CmosRtc(const BiosClock& clock) : clock_(clock) {}

uint8_t CmosRtc::readRegisterLocked(uint8_t index) const {
    if (isClockRegister(index)) {
        const std::tm t = clock_.rtcDateTime();
        switch (index) {
            case kSeconds:
                return toBcd(t.tm_sec);
            case kMinutes:
                return toBcd(t.tm_min);
            case kHours:
                return toBcd(t.tm_hour);
            case kWeekday:
                return toBcd(t.tm_wday + 1);
            case kDay:
                return toBcd(t.tm_mday);
            case kMonth:
                return toBcd(t.tm_mon + 1);
            case kYear:
                return toBcd((t.tm_year + 1900) % 100);
            default:
                return toBcd((t.tm_year + 1900) / 100);
        }
    }
    switch (index) {
        case kStatusA:
            return kStatusAValue;
        case kStatusB:
            return kStatusBValue;
        case kStatusC:
            return 0;
        case kStatusD:
            return kStatusDValue;
        default:
            return ram_[index];
    }
}

uint8_t CmosRtc::in8(uint16_t port) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (port == kIndexPort) return 0xFF;  // the index register is write-only
    return readRegisterLocked(index_);
}

void CmosRtc::out8(uint16_t port, uint8_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (port == kIndexPort) {
        index_ = value & 0x7F;
        return;
    }
    // The clock is the host's and is never set from here; the status registers stay as the
    // clock works (24-hour BCD, no interrupts).
    if (isClockRegister(index_) || isStatusRegister(index_)) return;
    ram_[index_] = value;
}

}  // namespace platform
