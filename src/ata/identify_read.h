// IDENTIFY DEVICE and READ NATIVE MAX ADDRESS on the current channel and device.
#pragma once

#include <cstdint>

#include "ata/identify_data.h"

// How a drive operation waits for the drive.
enum class DriveWait {
    // The BSY limit, then the "Ожидание BSY" dialog lets the user decide.
    kAsk,
    // The BSY limit alone: no dialog, no message box. For reads made while a view draws, where
    // a dialog would uncover the view and start the next read without end.
    kQuiet,
};

// IDENTIFY DEVICE (ECh) into `destination`: 1 when all 256 words came, 0 when a wait failed,
// the drive ended with ERR or offered fewer words.
int readIdentify(IdentifyData& destination, DriveWait wait = DriveWait::kAsk);

// READ NATIVE MAX ADDRESS (F8h): the 28-bit native maximum address, 0 when the wait failed or
// the drive ended with ERR (a busy drive's registers all read as its status).
uint32_t readNativeMax(DriveWait wait = DriveWait::kAsk);

// READ NATIVE MAX ADDRESS EXT (27h) for drives with 48-bit addressing: the 48-bit native
// maximum address, the high bytes read back through the HOB bit of device control; 0 on
// failure as above.
uint64_t readNativeMax48(DriveWait wait = DriveWait::kAsk);
