// ATA PASS-THROUGH of the SCSI/ATA Translation standard: the command descriptor blocks (16
// bytes with the 48-bit registers, 12 where the command is a 28-bit one) and the sense data that
// carries the device's registers back (CK_COND asks for them after every command: the ATA
// Status Return descriptor of descriptor-format sense, or the fields of fixed-format sense).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/ata_pass_through.h"

namespace platform {

// The CDB for `command` moving `transferBytes` (a multiple of 512; 0 for none).
std::vector<uint8_t> satPassThroughCdb(const PassThroughCommand& command, size_t transferBytes);

// The device's registers from `sense` into `reply` (registersReturned, upperLbaUnknown and the
// task file); false when the sense carries none.
bool satParseSense(const uint8_t* sense, size_t length, PassThroughReply& reply);

}  // namespace platform
