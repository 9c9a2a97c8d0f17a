#include "smart/smart_switches.h"

#include <cstdint>

#include "services/ata_codes.h"
#include "services/report.h"
#include "smart/smart_command.h"
#include "tv/cp866.h"

namespace {

// kEnableLeftBusy: ENABLE OPERATIONS was sent and its wait given up (told already); like
// kNoAnswer, the drive may still be busy, so nothing more may follow.
enum class ProbeAnswer { kEnabledAlready, kSwitchedOn, kFailed, kNoAnswer, kEnableLeftBusy };

// The READ DATA probe, then ENABLE OPERATIONS when the drive rejected it.
ProbeAnswer probeAndEnable() {
    switch (smartRun(ata_smart::kReadData, 0, 0)) {
        case SmartOutcome::kDone: {
            // A drive that accepts READ DATA and then never offers the sector has not answered:
            // whether SMART is on stays unknown.
            uint8_t dropped[kSmartSectorBytes];
            if (smartReadSector(dropped) != 1) return ProbeAnswer::kNoAnswer;
            return ProbeAnswer::kEnabledAlready;
        }
        case SmartOutcome::kError:
            break;
        case SmartOutcome::kAbandoned:
            return ProbeAnswer::kNoAnswer;
    }
    switch (smartRun(ata_smart::kEnableOperations, 0, 0)) {
        case SmartOutcome::kDone:
            break;
        case SmartOutcome::kError:
            reportError(cp866("Ошибка включения SMART"));
            return ProbeAnswer::kFailed;
        case SmartOutcome::kAbandoned:
            reportError(cp866("Ошибка включения SMART"));
            return ProbeAnswer::kEnableLeftBusy;
    }
    reportWarning(cp866("SMART включен"));
    return ProbeAnswer::kSwitchedOn;
}

}  // namespace

bool smartEnsureEnabled() {
    const ProbeAnswer answer = probeAndEnable();
    return answer != ProbeAnswer::kNoAnswer && answer != ProbeAnswer::kEnableLeftBusy;
}

void smartEnable() {
    switch (probeAndEnable()) {
        case ProbeAnswer::kEnabledAlready:
            reportWarning(cp866("SMART уже включен"));
            return;
        case ProbeAnswer::kNoAnswer:
            // A probe the drive never finished leaves SMART's state unknown: the switch failed.
            reportError(cp866("Ошибка включения SMART"));
            return;
        case ProbeAnswer::kSwitchedOn:
        case ProbeAnswer::kFailed:
        case ProbeAnswer::kEnableLeftBusy:
            return;  // told already
    }
}

void smartDisable() {
    switch (smartRun(ata_smart::kReadData, 0, 0)) {
        case SmartOutcome::kError:
            return;  // SMART is off already
        case SmartOutcome::kAbandoned:
            reportError(cp866("Ошибка отключения SMART"));
            return;
        case SmartOutcome::kDone:
            break;
    }
    // The sector the probe offers is not taken: the next command ends its data phase.
    if (smartCommand(ata_smart::kDisableOperations, 0, 0) != 0) {
        reportError(cp866("Ошибка отключения SMART"));
        return;
    }
    reportWarning(cp866("SMART отключен"));
}

void smartSetAutosave(bool on) {
    const uint8_t count = on ? ata_smart::kAutosaveOn : ata_smart::kAutosaveOff;
    const int failed = smartCommand(ata_smart::kAttributeAutosave, count, 0);
    if (on) {
        failed ? reportError(cp866("Ошибка включения автосохранения"))
               : reportWarning(cp866("Автосохранение включено"));
    } else {
        failed ? reportError(cp866("Ошибка отключения автосохранения"))
               : reportWarning(cp866("Автосохранение отключено"));
    }
}
