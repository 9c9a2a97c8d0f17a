// Which PC the program's commands go to, in the words the screen shows: a technician must know
// before sending a command whether it reaches a real drive.
#pragma once

#include <string>

// CP866: "виртуальный ПК" on the simulated PC, "реальный ПК" on this computer's own hardware.
const char* machineKindText();

// CP866: `title` followed by the machine kind, e.g. "Регистры винта - виртуальный ПК".
std::string titleWithMachineKind(const char* title);
