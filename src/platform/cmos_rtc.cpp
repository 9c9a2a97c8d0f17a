#include "platform/cmos_rtc.h"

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

uint8_t bcd(int value) {
    return static_cast<uint8_t>((value / 10 % 10) << 4 | (value % 10));
}
}  // namespace

CmosRtc::CmosRtc(const BiosClock& clock) : clock_(clock) {}

uint8_t CmosRtc::readRegisterLocked(uint8_t index) const {
    switch (index) {
        case kSeconds:
        case kMinutes:
        case kHours:
        case kWeekday:
        case kDay:
        case kMonth:
        case kYear:
        case kCentury: {
            const std::tm t = clock_.rtcDateTime();
            switch (index) {
                case kSeconds:
                    return bcd(t.tm_sec);
                case kMinutes:
                    return bcd(t.tm_min);
                case kHours:
                    return bcd(t.tm_hour);
                case kWeekday:
                    return bcd(t.tm_wday + 1);
                case kDay:
                    return bcd(t.tm_mday);
                case kMonth:
                    return bcd(t.tm_mon + 1);
                case kYear:
                    return bcd((t.tm_year + 1900) % 100);
                default:
                    return bcd((t.tm_year + 1900) / 100);
            }
        }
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
    switch (index_) {
        case kSeconds:
        case kMinutes:
        case kHours:
        case kWeekday:
        case kDay:
        case kMonth:
        case kYear:
        case kCentury:
        case kStatusA:
        case kStatusB:
        case kStatusC:
        case kStatusD:
            return;  // the clock is the host's and is never set from here
        default:
            ram_[index_] = value;
            return;
    }
}

}  // namespace platform
