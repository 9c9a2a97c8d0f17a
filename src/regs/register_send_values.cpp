#include "regs/register_send_values.h"

#include "services/config.h"

RegisterSendValues registerSendValues;

namespace {

void storeIntoRecord(ConfigRecord& record) {
    record.registerData = registerSendValues.data;
    for (int i = 0; i < 7; ++i) record.registerValues[i] = registerSendValues.values[i];
}

// Set while the program starts, before main: whoever saves the settings (the settings dialog,
// the channel choice, the terminal) stores the values the register window last sent, and this
// layer's values are linked wherever anything refers to them.
[[maybe_unused]] const bool savedWithTheSettings = (setConfigSaveStep(storeIntoRecord), true);

}  // namespace
