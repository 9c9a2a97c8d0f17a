#include "services/machine_kind.h"

#include <string>

#include "platform/machine.h"
#include "text/cp866.h"

const char* machineKindText() {
    return platform::machine().drivesRealHardware() ? cp866("реальный ПК")
                                                    : cp866("виртуальный ПК");
}

std::string titleWithMachineKind(const char* title) {
    return std::string(title) + " - " + machineKindText();
}
