#include "platform/host/own_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/file_descriptor.h"

namespace platform {

namespace {

// The terminal device behind `fd`, 0 when it is no terminal. TIOCGDEV gives the real
// device behind /dev/tty and /dev/console, whose own numbers name no line.
dev_t terminalDevice(int fd) {
    struct stat st {};
    if (!isatty(fd) || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
#ifdef TIOCGDEV
    unsigned int real = 0;
    // The kernel's 32-bit encoding: minor bits 0-7, major bits 8-19, minor bits 8-19 above.
    if (ioctl(fd, TIOCGDEV, &real) == 0)
        return makedev((real >> 8) & 0xFFF, (real & 0xFF) | ((real >> 12) & 0xFFF00));
#endif
    return st.st_rdev;
}

}  // namespace

bool isOwnTerminal(int fd) {
    const dev_t line = terminalDevice(fd);
    if (line == 0) return false;
    for (int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (terminalDevice(own) == line) return true;
    }
    const FileDescriptor controlling(
        open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    return controlling.valid() && terminalDevice(controlling.get()) == line;
}

}  // namespace platform
