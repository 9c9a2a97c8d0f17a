// The spindle stop command of the menu.
#pragma once

// STANDBY IMMEDIATE while the window "Стоп шпинделя" shows, then the outcome in a message box:
// "Шпиндель остановлен", or "Ошибка остановки шпинделя" when the drive reported ERR or the
// user abandoned the wait (a drive still busy has not stopped).
void ataSpindleStop();
