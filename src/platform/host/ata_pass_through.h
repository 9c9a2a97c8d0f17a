// One ATA command as a pass-through transport carries it (SCSI/ATA Translation, SG_IO): the
// task file as the program wrote it, the protocol of its data phase, and the task file the
// device returned. Register images are small value types, the 48-bit high bytes ("previous",
// what the HOB bit reads back) beside the current ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct AtaTaskFile {
    uint8_t feature = 0;  // the error register in a returned task file
    uint8_t count = 0;
    uint8_t lbaLow = 0;
    uint8_t lbaMid = 0;
    uint8_t lbaHigh = 0;
    uint8_t device = 0;
    uint8_t command = 0;  // the status register in a returned task file
    // The bytes written before the last write of each register: bits 15:8 of the feature and
    // count, bits 47:24 of the LBA for a 48-bit command.
    uint8_t previousFeature = 0;
    uint8_t previousCount = 0;
    uint8_t previousLbaLow = 0;
    uint8_t previousLbaMid = 0;
    uint8_t previousLbaHigh = 0;
};

enum class AtaProtocol { kNonData, kPioIn, kPioOut, kDeviceDiagnostic };

struct PassThroughCommand {
    AtaTaskFile taskFile;
    AtaProtocol protocol = AtaProtocol::kNonData;
    bool extend = false;  // a 48-bit command: the previous bytes go to the device too
    uint32_t timeoutMs = 0;
};

struct PassThroughReply {
    // False: the command never reached the device or the transport failed (`failure` says why,
    // UTF-8); the task file is then not the device's.
    bool delivered = false;
    std::string failure;
    // Whether the transport returned the device's registers (ATA status return); without them
    // a completed command is all that is known.
    bool registersReturned = false;
    // A fixed-format sense reports only that bits 47:24 of a 48-bit LBA are not zero.
    bool upperLbaUnknown = false;
    AtaTaskFile taskFile;
};

// Carries one command to the device and back. `data` holds what a PIO-out command sends, and
// is filled with what a PIO-in command receives (its size is the transfer length).
class PassThroughTransport {
  public:
    virtual ~PassThroughTransport() = default;
    virtual PassThroughReply passThrough(const PassThroughCommand& command,
                                         std::vector<uint8_t>& data) = 0;
};

}  // namespace platform
