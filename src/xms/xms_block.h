// One extended memory block from the XMS driver, moved word by word to and from ordinary
// memory, and the registry of live blocks that lets every way out of the program give all XMS
// memory back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/xms_driver.h"

class XmsBlock {
  public:
    // Asks the driver for `sizeKb` kilobytes. The object always exists; `allocated` tells
    // whether it got memory (no driver, no free registry slot, or the driver refused).
    explicit XmsBlock(uint16_t sizeKb);
    ~XmsBlock();
    XmsBlock(const XmsBlock&) = delete;
    XmsBlock& operator=(const XmsBlock&) = delete;

    // Little-endian: the byte at offset 2k is the low byte of word k. Reads of a block without
    // memory, or beyond its end, give 0; such writes are dropped. Neither reaches the driver.
    uint8_t readByte(uint32_t offset);
    uint16_t readWord(uint32_t offset);
    void readBlock(uint32_t offset, void* destination, size_t byteCount);
    void writeWord(uint32_t offset, uint16_t value);
    void writeByte(uint32_t offset, uint8_t value);
    void writeBlock(uint32_t offset, const void* source, size_t byteCount);

    uint32_t sizeBytes() const { return sizeKb_ * 1024u; }

    platform::XmsMove readMove;
    platform::XmsMove writeMove;
    uint16_t lastError = 0;  // BL of the allocation
    int16_t slot = -1;       // index in xmsRegistry; -1 without one
    uint16_t handle = 0;
    uint16_t driverSegment = 0;  // the driver's far entry point
    uint16_t driverOffset = 0;
    uint16_t allocated = 0;

  private:
    bool wordInside(uint32_t offset) const;
    void move(platform::XmsMove& structure);

    uint16_t sizeKb_;
};

constexpr int kXmsRegistrySlots = 16;
extern XmsBlock* xmsRegistry[kXmsRegistrySlots];

// All slots free. Called once before anything allocates.
void xmsInitRegistry();
// Destroys every block still registered (each frees its memory and its slot).
void xmsReleaseAll();
