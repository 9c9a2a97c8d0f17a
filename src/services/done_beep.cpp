#include "services/done_beep.h"

#include "services/config.h"
#include "platform/pc.h"

void doneBeep() {
    if (!configRecord.beepEnabled) return;
    sound(300);
    delay(500);
    nosound();
}
