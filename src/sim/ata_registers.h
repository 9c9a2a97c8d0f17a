// Bit names of the ATA status, error and device-control registers, and the opcodes the virtual
// drive knows, as the ATA/ATAPI command set defines them.
#pragma once

#include <cstdint>

namespace sim {

namespace status {
constexpr uint8_t kErr = 0x01;
constexpr uint8_t kIdx = 0x02;
constexpr uint8_t kCorr = 0x04;
constexpr uint8_t kDrq = 0x08;
constexpr uint8_t kDsc = 0x10;  // device seek complete (ATA-6: "vendor specific", still set)
constexpr uint8_t kDf = 0x20;
constexpr uint8_t kDrdy = 0x40;
constexpr uint8_t kBsy = 0x80;
}  // namespace status

namespace error {
constexpr uint8_t kAmnf = 0x01;
constexpr uint8_t kTk0nf = 0x02;
constexpr uint8_t kAbrt = 0x04;
constexpr uint8_t kIdnf = 0x10;
constexpr uint8_t kUnc = 0x40;
constexpr uint8_t kIcrc = 0x80;
}  // namespace error

namespace control {
constexpr uint8_t kNien = 0x02;
constexpr uint8_t kSrst = 0x04;
constexpr uint8_t kHob = 0x80;
}  // namespace control

// Offsets of the command-block registers from the base port.
namespace reg {
constexpr unsigned kData = 0;
constexpr unsigned kFeatures = 1;  // error on read
constexpr unsigned kCount = 2;
constexpr unsigned kLbaLow = 3;
constexpr unsigned kLbaMid = 4;
constexpr unsigned kLbaHigh = 5;
constexpr unsigned kDevice = 6;
constexpr unsigned kCommand = 7;  // status on read
}  // namespace reg

namespace op {
constexpr uint8_t kNop = 0x00;
constexpr uint8_t kDeviceReset = 0x08;
constexpr uint8_t kRecalibrate = 0x10;
constexpr uint8_t kReadSectors = 0x20;
constexpr uint8_t kReadSectorsNoRetry = 0x21;
constexpr uint8_t kReadSectorsExt = 0x24;
constexpr uint8_t kReadNativeMaxExt = 0x27;
constexpr uint8_t kReadMultipleExt = 0x29;
constexpr uint8_t kWriteSectors = 0x30;
constexpr uint8_t kWriteSectorsNoRetry = 0x31;
constexpr uint8_t kWriteSectorsExt = 0x34;
constexpr uint8_t kSetMaxExt = 0x37;
constexpr uint8_t kWriteMultipleExt = 0x39;
constexpr uint8_t kReadVerify = 0x40;
constexpr uint8_t kReadVerifyNoRetry = 0x41;
constexpr uint8_t kReadVerifyExt = 0x42;
constexpr uint8_t kFormatTrack = 0x50;
constexpr uint8_t kSeek = 0x70;
constexpr uint8_t kExecuteDiagnostic = 0x90;
constexpr uint8_t kInitializeParameters = 0x91;
constexpr uint8_t kDownloadMicrocode = 0x92;
constexpr uint8_t kPacket = 0xA0;
constexpr uint8_t kIdentifyPacket = 0xA1;
constexpr uint8_t kSmart = 0xB0;
constexpr uint8_t kReadMultiple = 0xC4;
constexpr uint8_t kWriteMultiple = 0xC5;
constexpr uint8_t kSetMultipleMode = 0xC6;
constexpr uint8_t kStandbyImmediate = 0xE0;
constexpr uint8_t kIdleImmediate = 0xE1;
constexpr uint8_t kStandby = 0xE2;
constexpr uint8_t kIdle = 0xE3;
constexpr uint8_t kReadBuffer = 0xE4;
constexpr uint8_t kCheckPowerMode = 0xE5;
constexpr uint8_t kSleep = 0xE6;
constexpr uint8_t kFlushCache = 0xE7;
constexpr uint8_t kWriteBuffer = 0xE8;
constexpr uint8_t kFlushCacheExt = 0xEA;
constexpr uint8_t kIdentify = 0xEC;
constexpr uint8_t kSetFeatures = 0xEF;
constexpr uint8_t kSecuritySetPassword = 0xF1;
constexpr uint8_t kSecurityUnlock = 0xF2;
constexpr uint8_t kSecurityErasePrepare = 0xF3;
constexpr uint8_t kSecurityEraseUnit = 0xF4;
constexpr uint8_t kSecurityFreezeLock = 0xF5;
constexpr uint8_t kSecurityDisablePassword = 0xF6;
constexpr uint8_t kReadNativeMax = 0xF8;
constexpr uint8_t kSetMax = 0xF9;
}  // namespace op

constexpr unsigned kSectorBytes = 512;

}  // namespace sim
