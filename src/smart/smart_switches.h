// Switching SMART and attribute autosave on and off. Outcomes go to the user through the
// program's reports: failures as errors, the successes as warnings.
#pragma once

// Makes sure SMART is on before a SMART operation: a READ DATA probe; when the drive rejects
// it, ENABLE OPERATIONS ("SMART включен", or "Ошибка включения SMART"). When the probe goes
// through, its sector is read and dropped and nothing is shown. False when the drive did not
// answer (a wait for the probe or its sector was abandoned): the drive may still be busy with
// it, so the operation must fail with its own message instead of sending its command.
bool smartEnsureEnabled();

// cmSmartEnable: as smartEnsureEnabled, but says "SMART уже включен" when SMART was on.
void smartEnable();

// cmSmartDisable: DISABLE OPERATIONS when the READ DATA probe shows SMART on; nothing is sent
// or shown when SMART is off already.
void smartDisable();

// ENABLE/DISABLE ATTRIBUTE AUTOSAVE (sector count F1h or 00h) with its messages.
void smartSetAutosave(bool on);
