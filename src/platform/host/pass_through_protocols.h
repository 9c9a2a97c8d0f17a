// The data phase of every command the program sends, as a pass-through transport must be told
// it: a register write cannot show whether a command moves data, in which direction, or how
// much. A command (or SMART / SET MAX subcommand) missing here is refused, never guessed: a
// wrong guess would hang the bridge or move data the wrong way.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/host/ata_pass_through.h"

namespace platform {

struct PassThroughPhase {
    const char* name;  // the command's name, for messages
    AtaProtocol protocol;
    bool extend;           // a 48-bit command
    size_t transferBytes;  // what the data phase moves (0 for none)
    uint32_t timeoutMs;
};

// The phase of the command in `taskFile` (its command, feature and count registers as written),
// or nullopt when the table does not know it.
std::optional<PassThroughPhase> passThroughPhase(const AtaTaskFile& taskFile);

// Whether the command in `taskFile` writes the medium or changes the drive in a way the
// kernel's view of the disk depends on: sector, stream, queued and log writes, trim, format,
// sanitize, capacity (SET MAX, configuration overlay, sector size), security, trusted send and
// microcode. Reads, verifies, identify, SMART reads and self-tests, power and SET FEATURES
// commands are not. The table is the ATA command set's, wider than the commands sent above.
bool changesDrive(const AtaTaskFile& taskFile);

}  // namespace platform
