/*
 * Holds the caller while the tone lasts, between sound and nosound.
 */
#include "services/done_beep.h"

#include "platform/pc.h"
#include "services/config.h"

void doneBeep() {
    if (!configRecord.beepEnabled) return;
    sound(300);
    delay(500);
    nosound();
}
