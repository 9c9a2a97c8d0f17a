// EXECUTE DEVICE DIAGNOSTIC and the drive's verdict in words.
#pragma once

#include <cstdint>
#include <string>

class DriveHandle;

// The text of a diagnostic code of the error register (CP866).
std::string diagnosticText(uint8_t code);

// The handler of cmInternalDiagnostics: runs the diagnostic and shows its verdict. A wait the
// user abandons shows "Диагностика не завершена": the error register holds no verdict yet.
void internalDiagnostics(DriveHandle& drive);
