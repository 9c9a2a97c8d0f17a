// Automatic acoustic management: which choice the dialog opens on for the drive's current
// level, the level each choice stands for, and SET FEATURES 42h.
#pragma once

#include <cstdint>

class DriveHandle;

constexpr uint8_t kAcousticLoudest = 0xFE;   // "Максимальный": fastest seeks
constexpr uint8_t kAcousticQuietest = 0x80;  // "Минимальный"

enum AcousticChoice : uint16_t { kAcousticMaximum = 0, kAcousticMiddle = 1, kAcousticMinimum = 2 };

// Whether the low byte of IDENTIFY word 94 (FFFFh: IDENTIFY failed) is a level the drive has.
bool acousticLevelUsable(uint16_t value);

// The radio index and the text of the "Средний ----" field (3 bytes: two hex digits and NUL)
// the dialog opens with for the drive's `value`.
void initialAcousticChoice(uint16_t value, uint16_t& index, char text[3]);

// The level of the choice: FEh, 80h, or the low byte of the hexadecimal `text`. False when the
// middle choice's text holds no hexadecimal number.
bool acousticLevelOf(uint16_t index, const char* text, uint8_t& level);

// SET FEATURES 42h with `level` in the sector count: 1 when the drive took it.
int sendAcousticLevel(DriveHandle& drive, uint8_t level);
