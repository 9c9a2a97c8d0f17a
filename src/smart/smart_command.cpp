#include "smart/smart_command.h"

#include "ata/ata_registers.h"
#include "ata/ata_transfer.h"
#include "ata/ata_wait.h"
#include "ata/channel.h"
#include "ata/status_refresh.h"
#include "platform/pc.h"
#include "services/ata_codes.h"
#include "services/command_block.h"

namespace {

constexpr int kEsc = 27;

void issueSmart(uint8_t feature, uint8_t sectorCount, uint8_t lbaLow) {
    CommandBlock block;
    block[CommandBlock::kFeatures] = feature;
    block[CommandBlock::kSectorCount] = sectorCount;
    block[CommandBlock::kLbaLow] = lbaLow;
    block[CommandBlock::kLbaMid] = ata_smart::kKeyMid;
    block[CommandBlock::kLbaHigh] = ata_smart::kKeyHigh;
    block[CommandBlock::kDeviceHead] = ata_device_head::kObsolete;
    block[CommandBlock::kCommand] = ata_cmd::kSmart;
    ataOutBlock(block);
}

// Read right after the wait ended with BSY clear, so that ERR belongs to this command.
bool errorBitSet() {
    return (inportb(channel.statusPort) & ata_status::kErr) != 0;
}

// ataWaitNotBusyEsc with a call once a tick, for a window that shows how long the drive has
// been at it.
int waitNotBusyTicking(const SmartWaitTick& eachTick) {
    uint32_t seen = biosTicks();
    while ((inportb(channel.statusPort) & ata_status::kBsy) != 0) {
        if (kbhit() && getch() == kEsc) return -1;
        refreshRegisterStatus();
        const uint32_t now = biosTicks();
        if (now != seen) {
            seen = now;
            eachTick();
        }
    }
    return 0;
}

}  // namespace

SmartOutcome smartRun(uint8_t feature, uint8_t sectorCount, uint8_t lbaLow) {
    issueSmart(feature, sectorCount, lbaLow);
    if (ataWaitNotBusy() != 1) return SmartOutcome::kAbandoned;
    return errorBitSet() ? SmartOutcome::kError : SmartOutcome::kDone;
}

int smartCommand(uint8_t feature, uint8_t sectorCount, uint8_t lbaLow) {
    return smartRun(feature, sectorCount, lbaLow) == SmartOutcome::kDone ? 0 : 1;
}

int smartCommandLong(uint8_t feature, uint8_t sectorCount, uint8_t lbaLow,
                     const SmartWaitTick& eachTick) {
    issueSmart(feature, sectorCount, lbaLow);
    const int waited = eachTick ? waitNotBusyTicking(eachTick) : ataWaitNotBusyEsc();
    if (waited != 0) return -1;
    return errorBitSet() ? 1 : 0;
}

bool smartFailureSignature() {
    return inportb(channel.port(ata_port::kLbaMid)) == ata_smart::kExceededMid &&
           inportb(channel.port(ata_port::kLbaHigh)) == ata_smart::kExceededHigh;
}

int smartReadSector(uint8_t* sector) {
    if (ataWaitDrq() != 1) return 0;
    return ataReadData(sector, kSmartSectorBytes) == kSmartSectorBytes ? 1 : 0;
}

int smartReadSector32(uint8_t* sector) {
    if (ataWaitDrq() != 1) return 0;
    return ataReadBlocks32(sector, kSmartSectorBytes);
}

bool smartChecksumOk(const uint8_t* sector) {
    uint8_t sum = 0;
    for (size_t i = 0; i < kSmartSectorBytes; ++i) sum = static_cast<uint8_t>(sum + sector[i]);
    return sum == 0;
}
