#include "platform/host/termios_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/own_terminal.h"
#include "platform/host/termios_speed.h"
#include "platform/uart16550.h"

namespace platform {

namespace {
constexpr int kTransmitWaitMs = 1000;  // a line that takes no byte for this long drops it

// Ten bits per character (start, 8 data, stop) at the line's speed, at least 50 µs.
int characterTimeUs(uint32_t baud) {
    // Only guards the division, since setSpeed ignores 0. At 9600 baud the result is 1041 µs, at
    // 115200 it is 86, and at 250000 the computed 40 is raised to 50.
    if (baud == 0) return 1000;
    const int us = static_cast<int>(10'000'000u / baud);
    return us < 50 ? 50 : us;
}
}  // namespace

TermiosLine::TermiosLine(std::string device) : device_(std::move(device)) {}

TermiosLine::~TermiosLine() {
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
}

// The pointer is atomic because the reader loads it anew for each byte; while it is null, received
// bytes are dropped.
void TermiosLine::connect(Uart16550* uart) {
    uart_.store(uart);
}

bool TermiosLine::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fd_ >= 0;
}

std::string TermiosLine::lastError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

uint32_t TermiosLine::deviceSpeed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fd_ >= 0 ? lineSpeed(fd_) : 0;
}

// The caller holds mutex_. The thread must be joined before the descriptors close, or it could
// poll a number the system has already given to another file. A reader that ended by itself is
// still joinable and is joined here too, as openLocked may not assign a new thread over it.
void TermiosLine::closeLocked() {
    if (reader_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(stopFd_, &one, sizeof one);
        reader_.join();
    }
    if (stopFd_ >= 0) close(stopFd_);
    if (fd_ >= 0) close(fd_);
    stopFd_ = fd_ = -1;
    // Cleared after the join, because the old thread may set it up to its last moment.
    readerEnded_ = false;
}

bool TermiosLine::openLocked() {
    triedOpen_ = true;
    // A line that hung up (an adapter pulled out) is opened afresh.
    if (fd_ >= 0 && readerEnded_) closeLocked();
    if (fd_ >= 0) return true;

    const int fd = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error_ = "не удалось открыть " + device_ + ": " + std::strerror(errno);
        return false;
    }
    // Checked before anything is set on the line: raw modes would already take the screen.
    if (isOwnTerminal(fd)) {
        // Short enough for a message box with the port before it.
        error_ = device_ +
                 " - терминал, на котором работает MORV; COM-портом он быть не может (другое "
                 "устройство: --com1/--com2)";
        close(fd);
        return false;
    }
    std::string why;
    if (!configureRawLine(fd, baud_, &why)) {
        error_ = device_ + " не настраивается как последовательный порт (" + why + ")";
        close(fd);
        return false;
    }
    const int stopFd = eventfd(0, EFD_CLOEXEC);
    if (stopFd < 0) {
        error_ = std::string("eventfd: ") + std::strerror(errno);
        close(fd);
        return false;
    }
    fd_ = fd;
    stopFd_ = stopFd;
    error_.clear();
    reader_ = std::thread([this, fd, stopFd] { readerLoop(fd, stopFd); });
    return true;
}

std::string TermiosLine::unusableReason() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0 && !readerEnded_) return "";
    return openLocked() ? "" : error_;
}

void TermiosLine::setSpeed(uint32_t baud) {
    if (baud == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored before opening, since openLocked configures the line from baud_.
    baud_ = baud;
    if (fd_ < 0 || readerEnded_) {
        openLocked();  // it configures the new speed
        return;
    }
    std::string why;
    if (!configureRawLine(fd_, baud, &why)) {
        error_ = device_ + ": скорость " + std::to_string(baud) + " не установлена (" + why + ")";
    }
}

void TermiosLine::transmit(uint8_t byte) {
    std::lock_guard<std::mutex> lock(mutex_);
    // After a failed open, bytes are dropped without trying again; only setSpeed makes another
    // attempt.
    if (fd_ < 0 && (triedOpen_ || !openLocked())) return;  // nothing on the line
    for (;;) {
        const ssize_t n = write(fd_, &byte, 1);
        if (n == 1) return;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The output queue is full: wait for room and write again. The mutex stays held
            // meanwhile, so the other calls that lock it can wait as long.
            pollfd out{fd_, POLLOUT, 0};
            if (poll(&out, 1, kTransmitWaitMs) > 0) continue;
        }
        error_ = device_ + ": байт не отправлен";
        return;
    }
}

void TermiosLine::deliver(uint8_t byte, int stopFd) {
    Uart16550* uart = uart_.load();
    if (!uart) return;
    // The wire brings one character per character time; a full FIFO would mean an overrun that
    // only our thread's bursts, not the line, could cause.
    while (uart->receiveRoom() == 0) {
        pollfd stop{stopFd, POLLIN, 0};
        // Rounded up to whole milliseconds so that poll never gets 0 and spins: 1041 µs gives 2
        // ms, 86 µs gives 1 ms.
        const int waitMs = characterTimeUs(baud_) / 1000 + 1;
        if (poll(&stop, 1, waitMs) > 0) return;
    }
    uart->receive(byte);
}

void TermiosLine::readerLoop(int fd, int stopFd) {
    uint8_t buffer[256];
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Nobody reads the eventfd, so once written it stays readable: a stop noticed inside
        // deliver is seen again here.
        if (fds[1].revents) return;
        // Input is read before a hang-up is considered, so bytes that arrived ahead of it still
        // reach the UART.
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                for (ssize_t i = 0; i < n; ++i) deliver(buffer[i], stopFd);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
        if (!(fds[0].revents & POLLIN)) continue;
        break;  // end of file or a read error
    }
    // Set only when the line itself ended, not on a requested stop; the next setSpeed then reopens
    // the device.
    readerEnded_ = true;
}

}  // namespace platform
