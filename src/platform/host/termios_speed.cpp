/*
 * Sets a serial device to raw mode at a numeric speed and reads its speed back, both through the
 * termios2 ioctls. The settings are read, changed and written back, so flags not named here keep
 * their values. A descriptor that is not a terminal already fails at the first ioctl.
 */
#include "platform/host/termios_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

namespace platform {

bool configureRawLine(int fd, uint32_t baud, std::string* error) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) {
        if (error) *error = std::string("TCGETS2: ") + std::strerror(errno);
        return false;
    }
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // The old speed codes must be cleared before BOTHER goes in, because they share the CBAUD
    // bits; BOTHER makes the driver take the speed from c_ispeed and c_ospeed.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | CIBAUD);
    tio.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER;
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    // With both at 0, a read returns at once with whatever is there; the waiting is left to poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (ioctl(fd, TCSETS2, &tio) != 0) {
        if (error) *error = std::string("TCSETS2: ") + std::strerror(errno);
        return false;
    }
    return true;
}

uint32_t lineSpeed(int fd) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return 0;
    return tio.c_ospeed;
}

}  // namespace platform
