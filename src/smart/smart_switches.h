// Switching SMART and attribute autosave on and off. Outcomes go to the user through the
// program's reports: failures as errors, the successes as warnings.
#pragma once

#include <cstdint>

class DriveHandle;

// How the step that makes sure SMART is on ended, and what the user was told.
enum class SmartOnStep {
    kWasOn,         // the READ DATA probe went through; nothing told
    kSwitchedOn,    // ENABLE OPERATIONS went through: "SMART включен"
    kSwitchFailed,  // ENABLE OPERATIONS rejected: "Ошибка включения SMART"
    kNoAnswer,      // the probe or its sector was given up; nothing told
    kLeftBusy,      // ENABLE OPERATIONS given up: "Ошибка включения SMART"
};

// The probe and, when the drive rejects it, ENABLE OPERATIONS, with their messages. With
// kWasOn the probe's sector is in `probeSector` (512 bytes) when one is given.
SmartOnStep smartSwitchOn(DriveHandle& drive, uint8_t* probeSector = nullptr);

// The same steps without a word to the user, for a job on a thread of its own, whose result
// says what happened.
SmartOnStep smartSwitchOnSilently(DriveHandle& drive, uint8_t* probeSector = nullptr);

// Whether a SMART operation may send its command after `step`: not when the drive was left
// busy with the probe or ENABLE OPERATIONS.
constexpr bool smartAnswered(SmartOnStep step) {
    return step != SmartOnStep::kNoAnswer && step != SmartOnStep::kLeftBusy;
}

// Makes sure SMART is on before a SMART operation: a READ DATA probe; when the drive rejects
// it, ENABLE OPERATIONS ("SMART включен", or "Ошибка включения SMART"). When the probe goes
// through, its sector is read and dropped and nothing is shown. False when the drive did not
// answer (a wait for the probe or its sector was abandoned): the drive may still be busy with
// it, so the operation must fail with its own message instead of sending its command.
bool smartEnsureEnabled(DriveHandle& drive);

// cmSmartEnable: as smartEnsureEnabled, but says "SMART уже включен" when SMART was on.
void smartEnable(DriveHandle& drive);

// cmSmartDisable: DISABLE OPERATIONS when the READ DATA probe shows SMART on; nothing is sent
// or shown when SMART is off already.
void smartDisable(DriveHandle& drive);

// ENABLE/DISABLE ATTRIBUTE AUTOSAVE (sector count F1h or 00h) with its messages.
void smartSetAutosave(DriveHandle& drive, bool on);
