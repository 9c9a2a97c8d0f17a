// "Параметры COMпорта": the terminal's speed and port. Handler of cmComParams; the new
// settings are kept in memory (saved with the others) and the UART is re-programmed.
#pragma once

void comParamsDialog();
