/*
 * Translates between task files and the SCSI bytes that carry them, in both directions.
 * satPassThroughCdb() wraps an outgoing command in a CDB that also asks for the registers back,
 * and satParseSense() picks those out of the sense data. Both work on their arguments alone. In a
 * parsed reply the task file's feature field holds the error register and its command field the
 * status.
 */
#include "platform/host/sat_pass_through.h"

#include <algorithm>

namespace platform {

namespace {

constexpr uint8_t kPassThrough16 = 0x85;
constexpr uint8_t kPassThrough12 = 0xA1;

// Byte 1: PROTOCOL (bits 4:1) and EXTEND (bit 0).
constexpr uint8_t kProtocolNonData = 3, kProtocolPioIn = 4, kProtocolPioOut = 5,
                  kProtocolDeviceDiagnostic = 8;
// Byte 2: CK_COND (return the registers in the sense data), T_DIR (from the device),
// BYT_BLOK (the length counts 512-byte blocks), T_LENGTH = 2 (the length is in the count
// field).
constexpr uint8_t kCheckCondition = 0x20, kFromDevice = 0x08, kLengthInBlocks = 0x04,
                  kLengthInCount = 0x02;

constexpr uint8_t kAtaStatusReturnDescriptor = 0x09;
constexpr uint8_t kDescriptorExtend = 0x01;
constexpr uint8_t kFixedExtend = 0x80, kFixedUpperCountNonZero = 0x40, kFixedUpperLbaNonZero = 0x20;

uint8_t protocolField(AtaProtocol protocol) {
    switch (protocol) {
        case AtaProtocol::kPioIn:
            return kProtocolPioIn;
        case AtaProtocol::kPioOut:
            return kProtocolPioOut;
        case AtaProtocol::kDeviceDiagnostic:
            return kProtocolDeviceDiagnostic;
        case AtaProtocol::kNonData:
            break;
    }
    return kProtocolNonData;
}

}  // namespace

std::vector<uint8_t> satPassThroughCdb(const PassThroughCommand& command, size_t transferBytes) {
    const AtaTaskFile& tf = command.taskFile;
    // Byte 2 comes to 2Eh for PIO in, 26h for PIO out and 20h without data.
    uint8_t transfer = kCheckCondition;
    if (transferBytes > 0) {
        transfer |= kLengthInBlocks | kLengthInCount;
        if (command.protocol == AtaProtocol::kPioIn) transfer |= kFromDevice;
    }
    // PROTOCOL starts at bit 1, so PIO in (4) becomes 08h, or 09h once the 16-byte form sets
    // EXTEND.
    const uint8_t protocol = static_cast<uint8_t>(protocolField(command.protocol) << 1);
    if (!command.extend) {
        return {kPassThrough12, protocol,   transfer,  tf.feature, tf.count, tf.lbaLow,
                tf.lbaMid,      tf.lbaHigh, tf.device, tf.command, 0,        0};
    }
    // In this form each register's previous byte goes ahead of its current one.
    return {kPassThrough16, static_cast<uint8_t>(protocol | 1),
            transfer,       tf.previousFeature,
            tf.feature,     tf.previousCount,
            tf.count,       tf.previousLbaLow,
            tf.lbaLow,      tf.previousLbaMid,
            tf.lbaMid,      tf.previousLbaHigh,
            tf.lbaHigh,     tf.device,
            tf.command,     0};
}

bool satParseSense(const uint8_t* sense, size_t length, PassThroughReply& reply) {
    if (length < 8) return false;
    AtaTaskFile& tf = reply.taskFile;
    const uint8_t format = sense[0] & 0x7F;
    if (format == 0x72 || format == 0x73) {
        // sense[7] counts the bytes after the 8-byte header; taking the smaller limit keeps
        // truncated sense from being read past its end.
        const size_t end = std::min(length, size_t{8} + sense[7]);
        for (size_t at = 8; at + 2 <= end; at += 2 + sense[at + 1]) {
            // The loop steps by a descriptor's two leading bytes plus the length in the second.
            // The registers need 14 bytes: with sense[7] = 14 the end is 22, and a descriptor at 8
            // just fits.
            if (sense[at] != kAtaStatusReturnDescriptor || at + 14 > end) continue;
            const uint8_t* d = sense + at;
            tf = AtaTaskFile{};
            tf.feature = d[3];
            tf.previousCount = d[4];
            tf.count = d[5];
            tf.previousLbaLow = d[6];
            tf.lbaLow = d[7];
            tf.previousLbaMid = d[8];
            tf.lbaMid = d[9];
            tf.previousLbaHigh = d[10];
            tf.lbaHigh = d[11];
            tf.device = d[12];
            tf.command = d[13];
            // Without EXTEND the high bytes are not register contents, so they are cleared.
            if (!(d[2] & kDescriptorExtend)) {
                tf.previousCount = tf.previousLbaLow = tf.previousLbaMid = tf.previousLbaHigh = 0;
            }
            reply.registersReturned = true;
            reply.upperLbaUnknown = false;
            return true;
        }
        return false;
    }
    if ((format == 0x70 || format == 0x71) && length >= 14) {
        // The INFORMATION field holds error, status, device and count(7:0); the COMMAND-
        // SPECIFIC INFORMATION field the 48-bit flags and LBA(23:0).
        tf = AtaTaskFile{};
        tf.feature = sense[3];
        tf.command = sense[4];
        tf.device = sense[5];
        tf.count = sense[6];
        tf.lbaLow = sense[9];
        tf.lbaMid = sense[10];
        tf.lbaHigh = sense[11];
        reply.registersReturned = true;
        // Fixed format has no room for the upper bytes, only flags that they are not zero: C0h or
        // A0h in byte 8 marks them unknown, 80h does not.
        reply.upperLbaUnknown = (sense[8] & kFixedExtend) &&
                                (sense[8] & (kFixedUpperCountNonZero | kFixedUpperLbaNonZero));
        return true;
    }
    return false;
}

}  // namespace platform
