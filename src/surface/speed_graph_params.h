// The speed graph's parameter record and the run it describes.
#pragma once

#include <cstdint>

// The dialog's data record, kept for the whole program. The LBA texts hold a 48-bit LBA of 15
// digits; the speed text four digits (MB/s).
#pragma pack(push, 1)
struct GraphParams {
    char startText[16];
    char endText[16];
    char maxSpeedText[5];
    uint16_t autoSpeed;  // bit 0: measure the reference speed
    uint16_t lba48;      // bit 0: verify with the 48-bit command
    uint16_t readMode;   // 0 "Верификация", 1 "Чтение"
};
#pragma pack(pop)

extern GraphParams graphParams;

// One run of the graph: the range (multiples of 256 sectors), how each block is read, and the
// speed the graph is scaled to.
struct GraphRun {
    uint64_t start = 0;
    uint64_t end = 0;
    bool lba48 = false;
    bool readMode = false;
    bool autoSpeed = true;
    uint32_t refSpeed = 0;  // KB/s
};

// The values of each opening of the dialog: start "0", end the capacity, speed "%3u" of 0,
// automatic speed on, 28-bit verify.
void fillGraphParams(GraphParams& params, uint64_t capacity);

// The range and the modes from the record, the LBAs rounded down to multiples of 256 (the range
// is not tested further: a start at or above the end draws the frame and no curve). A typed
// speed sets refSpeed (MB/s × 1024); a typed 0 asks for the measurement as the check box does,
// since no graph can be scaled to nothing.
void takeGraphParams(const GraphParams& params, GraphRun& run);
