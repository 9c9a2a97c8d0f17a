// IDENTIFY DEVICE and READ NATIVE MAX ADDRESS on the current channel and device.
#pragma once

#include <cstdint>

#include "ata/identify_data.h"

class DriveHandle;

// How a drive operation waits for the drive.
enum class DriveWait {
    // The BSY limit, then the "Ожидание BSY" dialog lets the user decide.
    kAsk,
    // The BSY limit alone: no dialog, no message box. For reads made while a view draws, where
    // a dialog would uncover the view and start the next read without end.
    kQuiet,
    // As kQuiet, but each wait is cut to kBriefWaitTicks (or the BSY limit when that is
    // shorter): a redraw must never hold the screen for the BSY limit.
    kBrief,
};

// The longest a kBrief wait lasts, in BIOS ticks (3 ticks: at most about 0.16 s).
constexpr uint32_t kBriefWaitTicks = 3;

// How a read ended: with its data, refused by the drive (ERR, fewer words than asked), or
// without an answer (a wait ran out: BSY stayed set or DRQ never came).
enum class DriveAnswer { kDone, kRefused, kNoAnswer };

// IDENTIFY DEVICE (ECh) into `destination`: 1 when all 256 words came, 0 when a wait failed,
// the drive ended with ERR or offered fewer words.
int readIdentify(DriveHandle& drive, IdentifyData& destination, DriveWait wait = DriveWait::kAsk);
int readIdentify(IdentifyData& destination, DriveWait wait = DriveWait::kAsk);
// The same read, telling a drive that does not answer from one that refuses.
DriveAnswer readIdentifyAnswer(DriveHandle& drive, IdentifyData& destination, DriveWait wait);
DriveAnswer readIdentifyAnswer(IdentifyData& destination, DriveWait wait);

// READ NATIVE MAX ADDRESS (F8h): the 28-bit native maximum address, 0 when the wait failed or
// the drive ended with ERR (a busy drive's registers all read as its status).
uint32_t readNativeMax(DriveWait wait = DriveWait::kAsk);

// READ NATIVE MAX ADDRESS EXT (27h) for drives with 48-bit addressing: the 48-bit native
// maximum address, the high bytes read back through the HOB bit of device control; 0 on
// failure as above.
uint64_t readNativeMax48(DriveWait wait = DriveWait::kAsk);
