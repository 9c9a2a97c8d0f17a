/*
 * Plays a CD/DVD unit: execute takes a command packet, fills the reply data and returns false
 * after storing sense data that says why. Conditions raised by reset or a disc change wait in
 * unitAttention_ and attentionAsc_ and fail the next command that is not INQUIRY or REQUEST SENSE.
 * The host then fetches the reason with REQUEST SENSE, which clears it. Disc contents are computed
 * from the block address, not stored.
 */
#include "sim/atapi_unit.h"

#include <algorithm>
#include <cstring>

#include "sim/medium.h"

namespace sim {

namespace {
constexpr uint32_t kBlockBytes = 2048;
constexpr uint32_t kMaxReadBlocks = 8192;  // 16 MB in one READ(10)

uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
void putBe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
// Fills exactly width bytes: longer text is cut, shorter is padded with spaces and gets no NUL.
void putText(uint8_t* p, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) p[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}
}  // namespace

AtapiUnit::AtapiUnit(const DriveProfile& profile)
    : profile_(profile), medium_(profile.atapiMedium), blocks_(profile.atapiBlocks) {}

void AtapiUnit::reset() {
    unitAttention_ = true;
    attentionAsc_ = 0x29;
    sense_ = Sense{};
}

void AtapiUnit::setMediumPresent(bool present) {
    medium_ = present;
    unitAttention_ = true;
    attentionAsc_ = 0x28;
}

void AtapiUnit::blockContent(uint32_t lba, uint8_t* block) {
    // A 2048-byte block is four 512-byte pattern sectors: block 5 uses numbers 20 to 23, plus bit
    // 40. That bit lies above the largest 32-bit address shifted by 2, so the two never mix.
    for (uint32_t i = 0; i < 4; ++i)
        patternSector((uint64_t{lba} << 2) | i | (1ull << 40), block + 512 * i);
}

bool AtapiUnit::check(uint8_t key, uint8_t asc, uint8_t ascq) {
    sense_ = Sense{key, asc, ascq};
    return false;
}

bool AtapiUnit::execute(const uint8_t* cdb, std::vector<uint8_t>& data) {
    data.clear();
    uint8_t opcode = cdb[0];
    // INQUIRY and REQUEST SENSE are answered even with a unit attention pending.
    if (opcode != 0x12 && opcode != 0x03) {
        if (unitAttention_) {
            // Reported once: this command is not run, but the same one sent again goes on to the
            // switch.
            unitAttention_ = false;
            return check(sense_key::kUnitAttention, attentionAsc_);
        }
        // Older sense is dropped, so what REQUEST SENSE returns belongs to the latest other
        // command.
        sense_ = Sense{};
    }
    switch (opcode) {
        case 0x00:  // TEST UNIT READY
            if (!medium_) return check(sense_key::kNotReady, 0x3A);
            return true;
        case 0x03: {  // REQUEST SENSE: fixed format, then the sense is used up
            data.assign(18, 0);
            data[0] = 0x70;
            data[2] = sense_.key;
            data[7] = 10;
            data[12] = sense_.asc;
            data[13] = sense_.ascq;
            // cdb[4] is the host's allocation length: the 18 bytes are cut to 8 if it asks for 8.
            data.resize(std::min<size_t>(data.size(), cdb[4]));
            sense_ = Sense{};
            return true;
        }
        case 0x12: {  // INQUIRY
            data.assign(36, 0);
            data[0] = 0x05;  // CD/DVD device
            data[1] = 0x80;  // removable medium
            data[2] = 0x00;
            data[3] = 0x21;  // response data format 1, ATAPI
            data[4] = 31;
            std::string model = profile_.model;
            putText(&data[8], "VIRTUAL", 8);
            putText(&data[16], model.size() > 16 ? model.substr(0, 16) : model, 16);
            putText(&data[32], profile_.firmware, 4);
            data.resize(std::min<size_t>(data.size(), cdb[4]));
            return true;
        }
        case 0x1B: {  // START STOP UNIT: LoEj with Start loads, without ejects
            if (cdb[4] & 0x02) {
                bool load = (cdb[4] & 0x01) != 0;
                // Loading with a disc already in raises no attention; ejecting here raises none
                // either.
                if (load && !medium_) {
                    unitAttention_ = true;
                    attentionAsc_ = 0x28;
                }
                medium_ = load;
            }
            return true;
        }
        case 0x1E:  // PREVENT ALLOW MEDIUM REMOVAL
            return true;
        case 0x25: {  // READ CAPACITY
            if (!medium_) return check(sense_key::kNotReady, 0x3A);
            data.assign(8, 0);
            // The reply holds the last address, not the number of blocks: 1000 blocks give 999.
            putBe32(&data[0], blocks_ - 1);
            putBe32(&data[4], kBlockBytes);
            return true;
        }
        case 0x28: {  // READ(10)
            if (!medium_) return check(sense_key::kNotReady, 0x3A);
            uint32_t lba = be32(&cdb[2]);
            uint32_t count = static_cast<uint32_t>(cdb[7] << 8 | cdb[8]);
            // Written as a subtraction because lba + count could wrap in 32 bits; with 1000
            // blocks, address 998 allows a count of 2 but not 3.
            if (lba >= blocks_ || count > blocks_ - lba)
                return check(sense_key::kIllegalRequest, 0x21);  // LBA out of range
            if (count > kMaxReadBlocks) return check(sense_key::kIllegalRequest, 0x24);
            data.resize(size_t{count} * kBlockBytes);
            for (uint32_t i = 0; i < count; ++i)
                blockContent(lba + i, &data[size_t{i} * kBlockBytes]);
            return true;
        }
        default:
            return check(sense_key::kIllegalRequest, 0x20);  // invalid command operation code
    }
}

}  // namespace sim
