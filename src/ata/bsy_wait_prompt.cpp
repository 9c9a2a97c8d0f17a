#include "ata/bsy_wait_prompt.h"

namespace {
BsyWaitPrompt installedPrompt = nullptr;
}

BsyWaitPrompt setBsyWaitPrompt(BsyWaitPrompt prompt) {
    const BsyWaitPrompt previous = installedPrompt;
    installedPrompt = prompt;
    return previous;
}

BsyWaitChoice promptBsyWait(unsigned seconds) {
    return installedPrompt != nullptr ? installedPrompt(seconds) : BsyWaitChoice::kAbandon;
}
