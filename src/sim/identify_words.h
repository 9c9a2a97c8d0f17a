// Where things sit in the IDENTIFY DEVICE and IDENTIFY PACKET DEVICE data the virtual drives
// return: word indices, the lengths of the multi-word fields, and the bits the drives set and
// act on. The virtual PC keeps these definitions of its own on purpose, apart from the
// program's: a drive model that shared the program's table would agree with any mistake in it.
#pragma once

namespace sim {

namespace idw {
constexpr unsigned kGeneralConfig = 0;
constexpr unsigned kDefaultCylinders = 1;
constexpr unsigned kSpecificConfig = 2;
constexpr unsigned kDefaultHeads = 3;
constexpr unsigned kDefaultSectorsPerTrack = 6;
constexpr unsigned kSerial = 10, kSerialWords = 10;
constexpr unsigned kBufferType = 20;  // obsolete
constexpr unsigned kBufferSize = 21;  // in 512-byte units (obsolete)
constexpr unsigned kEccBytes = 22;    // obsolete
constexpr unsigned kFirmware = 23, kFirmwareWords = 4;
constexpr unsigned kModel = 27, kModelWords = 20;
constexpr unsigned kMultipleMax = 47;  // 80h in the high byte, sectors per DRQ block in the low
constexpr unsigned kCapabilities = 49;
constexpr unsigned kCapabilities2 = 50;
constexpr unsigned kPioTiming = 51;      // obsolete
constexpr unsigned kFieldValidity = 53;  // which of words 54-58, 64-70 and 88 are valid
constexpr unsigned kCurrentCylinders = 54;
constexpr unsigned kCurrentHeads = 55;
constexpr unsigned kCurrentSectorsPerTrack = 56;
constexpr unsigned kCurrentCapacity = 57;  // two words, low first
constexpr unsigned kMultipleSetting = 59;
constexpr unsigned kLba28Sectors = 60;  // two words, low first
constexpr unsigned kMwdmaModes = 63;    // supported in the low byte, selected in the high
constexpr unsigned kPioModes = 64;      // advanced PIO modes supported
constexpr unsigned kMinMwdmaCycle = 65;
constexpr unsigned kRecommendedMwdmaCycle = 66;
constexpr unsigned kMinPioCycle = 67;
constexpr unsigned kMinPioIordyCycle = 68;
constexpr unsigned kSataCapabilities = 76;
constexpr unsigned kMajorVersion = 80;
constexpr unsigned kMinorVersion = 81;
constexpr unsigned kCommandSet1 = 82;  // supported
constexpr unsigned kCommandSet2 = 83;
constexpr unsigned kCommandSetExt = 84;
constexpr unsigned kEnabled1 = 85;  // enabled, bit for bit as 82-84
constexpr unsigned kEnabled2 = 86;
constexpr unsigned kEnabledExt = 87;
constexpr unsigned kUdmaModes = 88;  // supported in the low byte, selected in the high
constexpr unsigned kEraseTime = 89;  // SECURITY ERASE UNIT, in units of two minutes
constexpr unsigned kEnhancedEraseTime = 90;
constexpr unsigned kApmLevel = 91;
constexpr unsigned kMasterRevision = 92;
constexpr unsigned kResetResult = 93;
constexpr unsigned kAam = 94;            // recommended level in the high byte, current in the low
constexpr unsigned kLba48Sectors = 100;  // four words, low first
constexpr unsigned kSecurityStatus = 128;
constexpr unsigned kRotationRate = 217;
constexpr unsigned kIntegrity = 255;  // A5h in the low byte, the checksum in the high
constexpr unsigned kCount = 256;
}  // namespace idw

namespace idbit {
// Words 82 (supported) and 85 (enabled).
constexpr unsigned kSmart = 0;
constexpr unsigned kSecurity = 1;
constexpr unsigned kPowerManagement = 3;
constexpr unsigned kWriteCache = 5;
constexpr unsigned kLookAhead = 6;
constexpr unsigned kHpa = 10;
constexpr unsigned kWriteBuffer = 12;
constexpr unsigned kReadBuffer = 13;
constexpr unsigned kNop = 14;
// Words 83 and 86.
constexpr unsigned kMicrocode = 0;
constexpr unsigned kApm = 3;
constexpr unsigned kAamSet = 9;
constexpr unsigned kLba48 = 10;
constexpr unsigned kFlushCache = 12;
constexpr unsigned kFlushCacheExt = 13;
// Words 84 and 87.
constexpr unsigned kSmartErrorLog = 0;
constexpr unsigned kSmartSelfTest = 1;
// Word 53: the fields that are valid.
constexpr unsigned kChsValid = 0;   // 54-58
constexpr unsigned kUdmaValid = 2;  // 88
// Word 59: a multiple count is set (in the low byte).
constexpr unsigned kMultipleValid = 8;
// Word 64.
constexpr unsigned kPio3 = 0;
constexpr unsigned kPio4 = 1;
// Words 63 and 88: mode n supported in bit n, selected in bit n + 8.
constexpr unsigned kModeSelected = 8;
// Word 128.
constexpr unsigned kSecuritySupported = 0;
constexpr unsigned kSecurityEnabled = 1;
constexpr unsigned kSecurityLocked = 2;
constexpr unsigned kSecurityFrozen = 3;
constexpr unsigned kSecurityCountExpired = 4;
constexpr unsigned kSecurityEnhancedErase = 5;
constexpr unsigned kSecurityLevelMaximum = 8;
}  // namespace idbit

// The low byte of word 255 when the checksum in its high byte is meant to be valid.
constexpr unsigned kIdentifySignature = 0xA5;

}  // namespace sim
