// The ATA vocabulary of the program: register offsets and bits, command opcodes, the
// subcommands of SET FEATURES and SMART, and the IDENTIFY words and bits the program reads.
// Values as the ATA/ATAPI command set (ATA-3 to ACS) defines them; the virtual PC keeps its own
// table of the same numbers on purpose, so that a wrong value here shows up as a failing test
// instead of agreeing with itself.
#pragma once

#include <cstdint>

// Offsets from the channel's base port.
namespace ata_port {
constexpr uint16_t kData = 0, kError = 1, kFeatures = 1, kSectorCount = 2, kLbaLow = 3, kLbaMid = 4,
                   kLbaHigh = 5, kDeviceHead = 6, kStatus = 7, kCommand = 7;
}  // namespace ata_port

// The status register (base+7, or the alternate status at the control port).
namespace ata_status {
constexpr uint8_t kErr = 0x01, kInx = 0x02, kCor = 0x04, kDrq = 0x08, kDsc = 0x10, kDwf = 0x20,
                  kRdy = 0x40, kBsy = 0x80;
}  // namespace ata_status

// The error register (base+1) after ERR.
namespace ata_error {
constexpr uint8_t kAmnf = 0x01, kTk0nf = 0x02, kAbrt = 0x04, kMcr = 0x08, kIdnf = 0x10, kMc = 0x20,
                  kUnc = 0x40, kBbk = 0x80;
}  // namespace ata_error

// The device control register (the control port, written).
namespace ata_control {
constexpr uint8_t kNien = 0x02;  // no drive interrupts: the program polls
constexpr uint8_t kSrst = 0x04;  // software reset of both devices
constexpr uint8_t kHob = 0x80;   // read back the previous (high-order) byte of a 48-bit pair
}  // namespace ata_control

// The device/head register.
namespace ata_device_head {
constexpr uint8_t kObsolete = 0xA0;  // bits 7 and 5, set by convention
constexpr uint8_t kLba = 0x40;       // LBA addressing
constexpr uint8_t kLbaMode = 0xE0;   // kObsolete | kLba
constexpr uint8_t kDevice1 = 0x10;   // the slave device
}  // namespace ata_device_head

// Command opcodes.
namespace ata_cmd {
constexpr uint8_t kNop = 0x00;
constexpr uint8_t kDownloadMicrocode = 0x92;
constexpr uint8_t kDeviceReset = 0x08;
constexpr uint8_t kRecalibrate = 0x10;
constexpr uint8_t kReadSectors = 0x20;
constexpr uint8_t kReadSectorsExt = 0x24;
constexpr uint8_t kReadNativeMaxExt = 0x27;
constexpr uint8_t kReadMultipleExt = 0x29;
constexpr uint8_t kWriteSectors = 0x30;
constexpr uint8_t kWriteSectorsExt = 0x34;
constexpr uint8_t kSetMaxAddressExt = 0x37;
constexpr uint8_t kWriteMultipleExt = 0x39;
constexpr uint8_t kReadVerify = 0x40;
constexpr uint8_t kReadVerifyExt = 0x42;
constexpr uint8_t kFormatTrack = 0x50;
constexpr uint8_t kSeek = 0x70;
constexpr uint8_t kExecuteDeviceDiagnostic = 0x90;
constexpr uint8_t kInitializeDeviceParameters = 0x91;
constexpr uint8_t kPacket = 0xA0;
constexpr uint8_t kIdentifyPacketDevice = 0xA1;
constexpr uint8_t kSmart = 0xB0;
constexpr uint8_t kReadMultiple = 0xC4;
constexpr uint8_t kWriteMultiple = 0xC5;
constexpr uint8_t kSetMultipleMode = 0xC6;
constexpr uint8_t kStandbyImmediate = 0xE0;
constexpr uint8_t kIdleImmediate = 0xE1;
constexpr uint8_t kStandby = 0xE2;
constexpr uint8_t kIdle = 0xE3;
constexpr uint8_t kCheckPowerMode = 0xE5;
constexpr uint8_t kSleep = 0xE6;
constexpr uint8_t kFlushCache = 0xE7;
constexpr uint8_t kIdentifyDevice = 0xEC;
constexpr uint8_t kSetFeatures = 0xEF;
constexpr uint8_t kSecuritySetPassword = 0xF1;
constexpr uint8_t kSecurityUnlock = 0xF2;
constexpr uint8_t kSecurityErasePrepare = 0xF3;
constexpr uint8_t kSecurityEraseUnit = 0xF4;
constexpr uint8_t kSecurityFreezeLock = 0xF5;
constexpr uint8_t kSecurityDisablePassword = 0xF6;
constexpr uint8_t kReadNativeMax = 0xF8;
constexpr uint8_t kSetMax = 0xF9;
}  // namespace ata_cmd

// Opcodes of the surface tests.
namespace ata_cmd {
constexpr uint8_t kReadSectorsNoRetry = 0x21;
}  // namespace ata_cmd

// SET FEATURES subcommands (the features register).
namespace ata_feature {
constexpr uint8_t kEnableWriteCache = 0x02;
constexpr uint8_t kSetTransferMode = 0x03;  // the mode in the sector count register
constexpr uint8_t kEnableApm = 0x05;        // the level in the sector count register
constexpr uint8_t kEnableAam = 0x42;        // the level in the sector count register
constexpr uint8_t kDisableReadLookAhead = 0x55;
constexpr uint8_t kDisableWriteCache = 0x82;
constexpr uint8_t kDisableApm = 0x85;
constexpr uint8_t kEnableReadLookAhead = 0xAA;
constexpr uint8_t kDisableAam = 0xC2;
// The sector count of kSetTransferMode: PIO flow-control mode n is 08h + n.
constexpr uint8_t kPioFlowControlMode = 0x08;
}  // namespace ata_feature

// SMART (B0h): the subcommand in the features register, the key in LBA mid/high.
namespace ata_smart {
constexpr uint8_t kReadData = 0xD0;
constexpr uint8_t kReadThresholds = 0xD1;
constexpr uint8_t kAttributeAutosave = 0xD2;  // sector count F1h on, 00h off
constexpr uint8_t kExecuteOfflineImmediate = 0xD4;
constexpr uint8_t kReadLog = 0xD5;
constexpr uint8_t kWriteLog = 0xD6;
constexpr uint8_t kEnableOperations = 0xD8;
constexpr uint8_t kDisableOperations = 0xD9;
constexpr uint8_t kReturnStatus = 0xDA;
constexpr uint8_t kKeyMid = 0x4F, kKeyHigh = 0xC2;
// RETURN STATUS: LBA mid/high after a threshold exceeded.
constexpr uint8_t kExceededMid = 0xF4, kExceededHigh = 0x2C;
constexpr uint8_t kAutosaveOn = 0xF1, kAutosaveOff = 0x00;
// EXECUTE OFF-LINE IMMEDIATE subcommands (LBA low).
constexpr uint8_t kOfflineRoutine = 0x00, kShortSelfTest = 0x01, kExtendedSelfTest = 0x02,
                  kAbortSelfTest = 0x7F, kShortSelfTestCaptive = 0x81,
                  kExtendedSelfTestCaptive = 0x82;
// Log addresses.
constexpr uint8_t kLogDirectory = 0x00, kSummaryErrorLog = 0x01, kSelfTestLog = 0x06;
}  // namespace ata_smart

// IDENTIFY DEVICE words the program reads.
namespace idw {
constexpr int kGeneral = 0;  // bit 15 clear: ATA device
constexpr int kCylinders = 1, kHeads = 3, kSectorsPerTrack = 6;
constexpr int kSerial = 10, kSerialWords = 10;
constexpr int kFirmware = 23, kFirmwareWords = 4;
constexpr int kModel = 27, kModelWords = 20;
constexpr int kMaxMultiple = 47;  // low byte: the most sectors of one DRQ block
constexpr int kCapabilities = 49;
constexpr int kValidity = 53;  // bit 0: words 54-58 valid, bit 1: words 64-70, bit 2: word 88
constexpr int kCurCylinders = 54, kCurHeads = 55, kCurSectors = 56;
constexpr int kCurCapacity = 57;  // 57-58
constexpr int kMultipleSetting = 59;
constexpr int kLba28Sectors = 60;  // 60-61
constexpr int kMultiwordDma = 63;
constexpr int kAdvancedPio = 64;
constexpr int kMinPioCycle = 67, kMinPioCycleIordy = 68;
constexpr int kQueueDepth = 75;
constexpr int kMajorVersion = 80, kMinorVersion = 81;
constexpr int kSupported82 = 82, kSupported83 = 83, kSupported84 = 84;
constexpr int kEnabled85 = 85, kEnabled86 = 86, kEnabled87 = 87;
constexpr int kUltraDma = 88;
constexpr int kEraseTime = 89, kEnhancedEraseTime = 90;  // units of 2 minutes
constexpr int kApmLevel = 91;
constexpr int kMasterPasswordRevision = 92;
constexpr int kAcoustic = 94;       // low byte current, high byte recommended
constexpr int kLba48Sectors = 100;  // 100-103
constexpr int kSecurityStatus = 128;
constexpr int kIntegrity = 255;  // low byte A5h: high byte is the checksum
constexpr int kWords = 256;
}  // namespace idw

// Bits of IDENTIFY words.
namespace idbit {
// Words 82 (supported) and 85 (enabled).
constexpr int kSmart = 0;
constexpr int kSecurity = 1;
constexpr int kRemovableMedia = 2;
constexpr int kPowerManagement = 3;
constexpr int kPacket = 4;
constexpr int kWriteCache = 5;
constexpr int kLookAhead = 6;
constexpr int kProtectedArea = 10;  // 82 supported, 85 enabled
// Words 83 (supported) and 86 (enabled).
constexpr int kDownloadMicrocode = 0;
constexpr int kApm = 3;
constexpr int kAcoustic = 9;
constexpr int kLba48 = 10;
// Word 84 and 87.
constexpr int kSmartErrorLog = 0, kSmartSelfTest = 1;
// Word 128.
constexpr int kSecuritySupported = 0, kSecurityEnabled = 1, kSecurityLocked = 2,
              kSecurityFrozen = 3, kSecurityCountExpired = 4, kEnhancedErase = 5,
              kSecurityLevelMaximum = 8;
// Word 59.
constexpr int kMultipleValid = 8;
}  // namespace idbit
