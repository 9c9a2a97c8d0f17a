#include "platform/host/channel_window.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {
constexpr uint8_t kStatusBsy = 0x80;

// PAUSE: tells the processor this is a spin-wait.
inline void spinWaitHint() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}
}  // namespace

namespace platform {

bool ChannelWindow::covers(uint16_t port, unsigned width) const {
    for (unsigned i = 0; i < width; ++i) {
        const uint32_t byte = static_cast<uint32_t>(port) + i;
        const bool inside = std::any_of(ranges_.begin(), ranges_.end(), [byte](const PortRange& r) {
            return byte >= r.first && byte < r.first + r.count;
        });
        if (!inside) return false;
    }
    return true;
}

uint8_t ChannelWindow::in8(uint16_t port) {
    if (!covers(port, 1)) return 0xFF;
    const uint8_t value = hardware_.in8(port);
    if ((value & kStatusBsy) && (port == statusPort_ || port == alternateStatusPort_))
        spinWaitHint();
    return value;
}
void ChannelWindow::out8(uint16_t port, uint8_t value) {
    if (covers(port, 1)) hardware_.out8(port, value);
}
uint16_t ChannelWindow::in16(uint16_t port) {
    return covers(port, 2) ? hardware_.in16(port) : 0xFFFF;
}
void ChannelWindow::out16(uint16_t port, uint16_t value) {
    if (covers(port, 2)) hardware_.out16(port, value);
}
uint32_t ChannelWindow::in32(uint16_t port) {
    return covers(port, 4) ? hardware_.in32(port) : 0xFFFFFFFFu;
}
void ChannelWindow::out32(uint16_t port, uint32_t value) {
    if (covers(port, 4)) hardware_.out32(port, value);
}
void ChannelWindow::ins16(uint16_t port, uint16_t* dst, size_t count) {
    if (covers(port, 2)) {
        hardware_.ins16(port, dst, count);
    } else {
        std::fill(dst, dst + count, uint16_t{0xFFFF});
    }
}
void ChannelWindow::outs16(uint16_t port, const uint16_t* src, size_t count) {
    if (covers(port, 2)) hardware_.outs16(port, src, count);
}
void ChannelWindow::ins32(uint16_t port, uint32_t* dst, size_t count) {
    if (covers(port, 4)) {
        hardware_.ins32(port, dst, count);
    } else {
        std::fill(dst, dst + count, 0xFFFFFFFFu);
    }
}
void ChannelWindow::outs32(uint16_t port, const uint32_t* src, size_t count) {
    if (covers(port, 4)) hardware_.outs32(port, src, count);
}

}  // namespace platform
