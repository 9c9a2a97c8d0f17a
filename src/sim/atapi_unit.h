// The SCSI side of the ATAPI device: what a 12-byte command packet does. A CD/DVD unit with a
// disc of 2048-byte blocks (deterministic content), sense data, the unit attention a reset
// leaves, and the commands INQUIRY, TEST UNIT READY, REQUEST SENSE, READ CAPACITY, READ(10),
// START STOP UNIT and PREVENT ALLOW MEDIUM REMOVAL. Others end with ILLEGAL REQUEST.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/profile.h"

namespace sim {

struct Sense {
    uint8_t key = 0, asc = 0, ascq = 0;
};

namespace sense_key {
constexpr uint8_t kNoSense = 0x0, kNotReady = 0x2, kIllegalRequest = 0x5, kUnitAttention = 0x6;
}

class AtapiUnit {
  public:
    explicit AtapiUnit(const DriveProfile& profile);

    // Runs one command packet. True for GOOD status; false for CHECK CONDITION (sense() says why).
    // `data` receives what the command returns to the host.
    bool execute(const uint8_t* packet, std::vector<uint8_t>& data);
    const Sense& sense() const { return sense_; }
    void reset();  // power on, hardware or software reset: a unit attention is pending

    bool mediumPresent() const { return medium_; }
    void setMediumPresent(bool present);
    uint32_t blocks() const { return blocks_; }
    static void blockContent(uint32_t lba, uint8_t* block);  // 2048 bytes

    // The data phase of the packet command in progress.
    struct Reply {
        std::vector<uint8_t> data;
        size_t sent = 0;
        bool good = true;
        uint32_t byteLimit = 0;  // LBA mid/high of the PACKET command
    } reply;

  private:
    bool check(uint8_t key, uint8_t asc, uint8_t ascq = 0);

    DriveProfile profile_;
    bool medium_;
    uint32_t blocks_;
    bool unitAttention_ = true;
    uint8_t attentionAsc_ = 0x29;  // 29h power on or reset, 28h medium changed
    Sense sense_;
};

}  // namespace sim
