/*
 * Sounds one tone and waits for it, unless configRecord.beepEnabled is off.
 */
#include "app/done_beep.h"

#include "app/config.h"
#include "platform/pc.h"

void doneBeep() {
    if (!configRecord.beepEnabled) return;
    sound(300);
    delay(500);
    nosound();
}
