/*
 * Switches SMART and attribute autosave on and off, and uses READ DATA as the probe for whether
 * SMART is on, since a drive with SMART off rejects it. smartSwitchOnSilently does the work on the
 * drive, smartSwitchOn adds messages to it, and smartEnsureEnabled and smartEnable build on that.
 * What a lower layer has told must therefore not be told again above it. smartDisable sends the
 * same probe itself, while smartSetAutosave goes without one.
 */
#include "smart/smart_switches.h"

#include <cstdint>

#include "ata/ata_codes.h"
#include "services/report.h"
#include "smart/smart_command.h"
#include "text/cp866.h"

SmartOnStep smartSwitchOnSilently(DriveHandle& drive, uint8_t* probeSector) {
    switch (smartRun(drive, ata_smart::kReadData, 0, 0)) {
        case SmartOutcome::kDone: {
            // A drive that accepts READ DATA and then never offers the sector has not answered:
            // whether SMART is on stays unknown.
            uint8_t dropped[kSmartSectorBytes];
            // The sector is fetched even when the caller gave no buffer, because SMART counts as
            // on only after the whole exchange has worked.
            if (smartReadSector(drive, probeSector ? probeSector : dropped) != 1) {
                return SmartOnStep::kNoAnswer;
            }
            return SmartOnStep::kWasOn;
        }
        case SmartOutcome::kError:
            // A rejected probe is taken to mean that SMART is off, and leads on to ENABLE
            // OPERATIONS.
            break;
        case SmartOutcome::kAbandoned:
            return SmartOnStep::kNoAnswer;
    }
    switch (smartRun(drive, ata_smart::kEnableOperations, 0, 0)) {
        case SmartOutcome::kDone:
            return SmartOnStep::kSwitchedOn;
        case SmartOutcome::kError:
            return SmartOnStep::kSwitchFailed;
        case SmartOutcome::kAbandoned:
            break;
    }
    return SmartOnStep::kLeftBusy;
}

SmartOnStep smartSwitchOn(DriveHandle& drive, uint8_t* probeSector) {
    const SmartOnStep step = smartSwitchOnSilently(drive, probeSector);
    switch (step) {
        case SmartOnStep::kSwitchedOn:
            reportWarning(cp866("SMART включен"));
            break;
        case SmartOnStep::kSwitchFailed:
        case SmartOnStep::kLeftBusy:
            reportError(cp866("Ошибка включения SMART"));
            break;
        // kNoAnswer stays silent here because the callers word it themselves: smartEnable reports
        // it on its own, and a message here would make two.
        case SmartOnStep::kWasOn:
        case SmartOnStep::kNoAnswer:
            break;
    }
    return step;
}

// A rejected ENABLE OPERATIONS still gives true: the drive has answered and can take a command, so
// the operation goes ahead and meets its own refusal.
bool smartEnsureEnabled(DriveHandle& drive) {
    return smartAnswered(smartSwitchOn(drive));
}

void smartEnable(DriveHandle& drive) {
    switch (smartSwitchOn(drive)) {
        case SmartOnStep::kWasOn:
            reportWarning(cp866("SMART уже включен"));
            return;
        case SmartOnStep::kNoAnswer:
            // A probe the drive never finished leaves SMART's state unknown: the switch failed.
            reportError(cp866("Ошибка включения SMART"));
            return;
        case SmartOnStep::kSwitchedOn:
        case SmartOnStep::kSwitchFailed:
        case SmartOnStep::kLeftBusy:
            return;  // told already
    }
}

// The probe decides whether there is anything to switch off. Only an accepted probe leads to
// DISABLE OPERATIONS; one given up is an error, since the state of SMART is then unknown.
void smartDisable(DriveHandle& drive) {
    switch (smartRun(drive, ata_smart::kReadData, 0, 0)) {
        case SmartOutcome::kError:
            return;  // SMART is off already
        case SmartOutcome::kAbandoned:
            reportError(cp866("Ошибка отключения SMART"));
            return;
        case SmartOutcome::kDone:
            break;
    }
    // The sector the probe offers is not taken: the next command ends its data phase.
    if (smartCommand(drive, ata_smart::kDisableOperations, 0, 0) != 0) {
        reportError(cp866("Ошибка отключения SMART"));
        return;
    }
    reportWarning(cp866("SMART отключен"));
}

void smartSetAutosave(DriveHandle& drive, bool on) {
    const uint8_t count = on ? ata_smart::kAutosaveOn : ata_smart::kAutosaveOff;
    // Both directions use the same command and differ only in the sector count. With SMART off the
    // drive rejects it, and the user sees the autosave error.
    const int failed = smartCommand(drive, ata_smart::kAttributeAutosave, count, 0);
    if (on) {
        failed ? reportError(cp866("Ошибка включения автосохранения"))
               : reportWarning(cp866("Автосохранение включено"));
    } else {
        failed ? reportError(cp866("Ошибка отключения автосохранения"))
               : reportWarning(cp866("Автосохранение отключено"));
    }
}
