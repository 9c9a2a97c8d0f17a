/*
 * Keeps the process-wide keyboard source in an atomic pointer, not owned, null until set.
 */
#include "platform/keyboard.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<KeySource*> currentSource{nullptr};
}  // namespace

void setKeySource(KeySource* source) {
    currentSource.store(source);
}

KeySource* keySource() {
    return currentSource.load();
}

}  // namespace platform
