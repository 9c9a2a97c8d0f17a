// The host protected area: READ NATIVE MAX ADDRESS (F8h, 27h) and SET MAX ADDRESS (F9h, 37h).
//  - SET MAX must come right after a successful READ NATIVE MAX of the same width, or it aborts
//    (F9h would be one of the SET MAX security subcommands, which this drive does not have);
//  - a maximum above the native one aborts;
//  - sector count bit 0 (VV) makes the limit survive power cycles; only one such SET MAX is
//    accepted per power cycle, a second one ends with IDNF;
//  - once SET MAX ADDRESS EXT has been used, the 28-bit SET MAX ADDRESS aborts.
// IDENTIFY words 60-61 and 100-103 (and the CHS words) follow the new maximum.
#include <algorithm>

#include "sim/command_table.h"
#include "sim/drive.h"

namespace sim {

namespace {

bool hpaSupported(Drive& d) {
    return d.supports(idw::kCommandSet1, idbit::kHpa);
}

void readNativeMax(Drive& d) {
    if (!hpaSupported(d)) {
        d.abort();
        return;
    }
    bool ext = d.opcode() == op::kReadNativeMaxExt;
    uint64_t native = d.address().nativeSectors - 1;
    // The 28-bit form reports at most 0FFFFFFFh on drives larger than 28 bits can address.
    d.setResultLba(ext ? native : std::min<uint64_t>(native, 0x0FFFFFFF), ext);
    d.address().nativeJustRead = d.opcode();
    d.complete();
}

void setMax(Drive& d) {
    AddressState& a = d.address();
    bool ext = d.opcode() == op::kSetMaxExt;
    uint8_t needed = ext ? op::kReadNativeMaxExt : op::kReadNativeMax;
    if (!hpaSupported(d) || a.nativeReadBefore != needed || (!ext && a.extSetUsed)) {
        d.abort();
        return;
    }
    uint64_t newMax = d.commandLba(ext);
    if (newMax >= a.nativeSectors) {
        d.abort();
        return;
    }
    bool nonVolatile = (d.taskFile().count & 0x01) != 0;
    if (nonVolatile && a.nonVolatileSetThisPowerCycle) {
        d.fail(error::kIdnf);
        return;
    }
    a.sectors = newMax + 1;
    if (nonVolatile) {
        a.nonVolatileSectors = a.sectors;
        a.nonVolatileSetThisPowerCycle = true;
    }
    if (ext) a.extSetUsed = true;
    d.setResultLba(newMax, ext);
    d.complete();
}

}  // namespace

void addMaxAddressCommands(CommandTable& t) {
    using namespace cmd_flag;
    t.add(op::kReadNativeMax, "READ NATIVE MAX ADDRESS", 0, readNativeMax);
    t.add(op::kReadNativeMaxExt, "READ NATIVE MAX ADDRESS EXT", kExt, readNativeMax);
    t.add(op::kSetMax, "SET MAX ADDRESS", kAbortWhenLocked, setMax);
    t.add(op::kSetMaxExt, "SET MAX ADDRESS EXT", kAbortWhenLocked | kExt, setMax);
}

}  // namespace sim
