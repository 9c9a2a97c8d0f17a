/*
 * Holds one prompt pointer in static storage. Setting it hands back the previous one, so a caller
 * can put that back afterwards.
 */
#include "ata/bsy_wait_prompt.h"

namespace {
BsyWaitPrompt installedPrompt = nullptr;
}

BsyWaitPrompt setBsyWaitPrompt(BsyWaitPrompt prompt) {
    const BsyWaitPrompt previous = installedPrompt;
    installedPrompt = prompt;
    return previous;
}

BsyWaitChoice promptBsyWait(unsigned seconds, DriveWaitFor waitedFor) {
    return installedPrompt != nullptr ? installedPrompt(seconds, waitedFor)
                                      : BsyWaitChoice::kAbandon;
}
