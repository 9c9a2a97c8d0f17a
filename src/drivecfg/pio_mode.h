// PIO modes 0-4 on both ends of the link: SET FEATURES (set transfer mode) for the drive, and
// the IDE timing register of an Intel PIIX/ICH IDE function for the controller.
#pragma once

#include <cstdint>

class DriveHandle;

constexpr int kPioModes = 5;

// The IDE timing register's high byte (decode enable, IORDY sample point, recovery time) and the
// per-device nibble (prefetch/posting, IORDY sample enable, fast timing) of a mode.
struct PioTiming {
    uint8_t high;
    uint8_t nibble;
};
PioTiming pioTiming(int mode);

// The mode chosen last: the dialog opens on it. Starts at 0 and is not saved.
extern uint16_t chosenPioMode;

// SET FEATURES 03h with 08h + mode: 1 when the drive refused the mode (ERR), or when the user
// abandoned the wait (the drive has not taken it either); 0 when it took it.
int setDrivePioMode(DriveHandle& drive, int mode);

// Writes the mode's timing for `drive`'s device (master or slave) into the timing register of
// the IDE function at bus 0 `device`.`function`: the high byte at `highOffset`, then the
// device's nibble of the byte below it, the other device's nibble kept.
void programIdeTiming(DriveHandle& drive, uint8_t device, uint8_t function, uint8_t highOffset,
                      int mode);
