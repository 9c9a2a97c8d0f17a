// Shared by the IDENTIFY commands of ATA disks and ATAPI devices.
#pragma once

#include "sim/identify_image.h"

namespace sim {

class Drive;

// IDENTIFY DEVICE data as the drive returns it now.
IdentifyWords currentIdentify(Drive& d);
// The drive's template with its state now written in, before a replayed drive's captured words
// are put back where nothing has changed them.
IdentifyWords liveIdentify(Drive& d);
// Offers 256 words as one DRQ block (low byte first) and completes when the host has read them.
void sendWords(Drive& d, const IdentifyWords& words);

}  // namespace sim
