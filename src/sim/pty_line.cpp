#include "sim/pty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sim {

std::unique_ptr<PtyLine> PtyLine::open(platform::Clock& clock, std::string* error) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        if (error) *error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) ::close(master);
        return nullptr;
    }
    const char* name = ptsname(master);
    std::string path = name ? name : "";
    // Holding the slave open keeps the master readable while no program has the pty open, and
    // lets the line start raw: bytes pass unchanged in both directions.
    int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
        ::close(master);
        return nullptr;
    }
    termios tio{};
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    return std::unique_ptr<PtyLine>(new PtyLine(clock, master, slave, path));
}

PtyLine::PtyLine(platform::Clock& clock, int master, int slave, std::string path)
    : master_(master), slave_(slave), path_(std::move(path)), sender_(clock), reader_([this] {
          readLoop();
      }) {}

PtyLine::~PtyLine() {
    stopping_ = true;
    reader_.join();
    ::close(slave_);
    ::close(master_);
}

void PtyLine::transmit(uint8_t byte) {
    ssize_t n = ::write(master_, &byte, 1);
    (void)n;  // a full pty drops the byte, as a line without flow control would
}

void PtyLine::readLoop() {
    while (!stopping_) {
        pollfd p{master_, POLLIN, 0};
        int ready = ::poll(&p, 1, 50);
        if (ready <= 0 || !(p.revents & POLLIN)) continue;
        char buffer[256];
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) sender_.send(std::string(buffer, static_cast<size_t>(n)));
    }
}

}  // namespace sim
