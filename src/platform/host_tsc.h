// The host's time-stamp counter: RDTSC on x86, a steady nanosecond count elsewhere.
#pragma once

#include <cstdint>

#include "platform/clock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace platform {

inline uint64_t hostReadTsc() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return hostSteadyNs();
#endif
}

}  // namespace platform
