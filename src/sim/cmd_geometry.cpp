// How the host lays out transfers and addresses: SET MULTIPLE MODE (C6h), the sectors per DRQ
// block of READ/WRITE MULTIPLE (IDENTIFY words 47 and 59), and INITIALIZE DEVICE PARAMETERS
// (91h), the current CHS translation (words 53-58). Both last until the next power on, or the
// next reset while SET FEATURES CCh (revert to the power-on defaults) is in force.
#include "sim/command_table.h"
#include "sim/drive.h"

namespace sim {

namespace {

// The count is the block size for the READ/WRITE MULTIPLE commands that follow; 0 turns them
// off. A block size the drive does not offer aborts, and leaves them off as well.
void setMultipleMode(Drive& d) {
    unsigned count = d.taskFile().count;
    if (d.multipleMax() == 0) {
        d.abort();
        return;
    }
    if (count != 0 && !d.multipleCountSupported(count)) {
        d.features().multipleCount = 0;
        d.abort();
        return;
    }
    d.features().multipleCount = count;
    d.complete();
}

// Sector count: logical sectors per track; device/head bits 3-0: the number of heads minus 1.
// A translation the drive cannot use is still taken: every CHS address then fails with IDNF
// (and IDENTIFY word 53 bit 0 is clear) until a usable one is set.
void initializeDeviceParameters(Drive& d) {
    if (!d.profile().initializeParameters) {
        d.abort();
        return;
    }
    const TaskFile& tf = d.taskFile();
    d.setChsTranslation((tf.device & 0x0F) + 1u, tf.count);
    d.complete();
}

}  // namespace

void addGeometryCommands(CommandTable& t) {
    t.add(op::kSetMultipleMode, "SET MULTIPLE MODE", 0, setMultipleMode);
    t.add(op::kInitializeParameters, "INITIALIZE DEVICE PARAMETERS", 0, initializeDeviceParameters);
}

}  // namespace sim
