/*
 * Sends ATA commands to a drive through the kernel's SG_IO ioctl and sorts the outcomes into
 * delivered and failed. open() accepts only a node that answers as a SCSI device. The first
 * passThrough() tries to switch the device to descriptor-format sense; each call then wraps its
 * command in a CDB, lets the kernel move the data straight to or from the caller's buffer, and
 * reads the drive's registers out of the sense data.
 */
#include "platform/host/sgio_transport.h"

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/sat_pass_through.h"

namespace platform {

namespace {

constexpr unsigned char kCheckConditionStatus = 0x02;
constexpr uint8_t kModeSense10 = 0x5A, kModeSelect10 = 0x55;
constexpr uint8_t kControlModePage = 0x0A;
constexpr uint8_t kDescriptorSenseBit = 0x04;  // D_SENSE, byte 2 of the control mode page
constexpr unsigned kModeTimeoutMs = 10000;

}  // namespace

std::unique_ptr<SgioTransport> SgioTransport::open(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error) {
            *error = "Не открыть " + path + ": " + std::strerror(errno);
            if (errno == EACCES || errno == EPERM) *error += " (нужны права root)";
        }
        return nullptr;
    }
    int version = 0;
    // The sg version number packs three parts, 3.5.36 being 30536, so 30000 asks for version 3,
    // the first with the sg_io_hdr interface used here. A node that does not know the ioctl fails
    // the first test.
    if (ioctl(fd, SG_GET_VERSION_NUM, &version) != 0 || version < 30000) {
        ::close(fd);
        if (error) *error = path + " не SCSI-устройство: команды SG_IO ему не передать";
        return nullptr;
    }
    return std::unique_ptr<SgioTransport>(new SgioTransport(fd, path));
}

SgioTransport::~SgioTransport() {
    ::close(fd_);
}

// For the mode commands only: any status but a clean success counts as failure, and the sense
// bytes are not looked at. The CDB is copied because cmdp takes a pointer to non-const.
bool SgioTransport::scsiCommand(const std::vector<uint8_t>& cdb, int direction, uint8_t* buffer,
                                size_t length) {
    std::vector<uint8_t> command = cdb;
    uint8_t sense[32] = {};
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.dxfer_direction = direction;
    io.cmd_len = static_cast<unsigned char>(command.size());
    io.cmdp = command.data();
    io.dxferp = buffer;
    io.dxfer_len = static_cast<unsigned>(length);
    io.sbp = sense;
    io.mx_sb_len = sizeof sense;
    io.timeout = kModeTimeoutMs;
    return ioctl(fd_, SG_IO, &io) == 0 && io.status == 0 && io.host_status == 0 &&
           io.driver_status == 0;
}

// Reads the control mode page, sets D_SENSE in it and writes it back. This is a preference, not a
// condition: each failure just returns, and the device goes on with the sense format it had.
void SgioTransport::preferDescriptorSense() {
    uint8_t page[64] = {};
    const std::vector<uint8_t> sense10 = {kModeSense10, 0x08, kControlModePage, 0, 0, 0, 0, 0,
                                          sizeof page,  0};
    if (!scsiCommand(sense10, SG_DXFER_FROM_DEV, page, sizeof page)) return;
    const size_t blockDescriptors = static_cast<size_t>(page[6]) << 8 | page[7];
    // The page follows the 8-byte header and any block descriptors. The request asks for none (08h
    // in byte 1), but a device may send them anyway: with 8 bytes of them the page starts at 16.
    const size_t at = 8 + blockDescriptors;
    if (at + 12 > sizeof page || (page[at] & 0x3F) != kControlModePage) return;
    if (page[at + 2] & kDescriptorSenseBit) return;
    const size_t pageLength = 2 + page[at + 1];
    // The length byte comes from the device and could reach past the buffer. As the page starts at
    // 8 or later, this test also keeps the copy below inside select. A usual page has 0Ah here: 12
    // bytes, 20 with the header.
    if (at + pageLength > sizeof page) return;
    uint8_t select[64] = {};  // the header (mode data length reserved: 0), then the page
    std::memcpy(select + 8, page + at, pageLength);
    select[8] &= 0x3F;  // PS is reserved in MODE SELECT
    select[8 + 2] |= kDescriptorSenseBit;
    const size_t total = 8 + pageLength;
    const std::vector<uint8_t> select10 = {
        kModeSelect10, 0x10, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(total), 0};
    scsiCommand(select10, SG_DXFER_TO_DEV, select, total);
}

PassThroughReply SgioTransport::passThrough(const PassThroughCommand& command,
                                            std::vector<uint8_t>& data) {
    // Not on opening: a disk another program holds is locked out before anything reaches it,
    // and the first command comes only once the lock is taken.
    if (!senseChosen_) {
        preferDescriptorSense();
        senseChosen_ = true;
    }
    PassThroughReply reply;
    // The caller sizes the buffer beforehand, for reads too: its size sets the transfer length,
    // and an empty one means no data phase whatever the protocol.
    std::vector<uint8_t> cdb = satPassThroughCdb(command, data.size());
    uint8_t sense[64] = {};
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.cmd_len = static_cast<unsigned char>(cdb.size());
    io.cmdp = cdb.data();
    io.dxfer_direction = data.empty()                              ? SG_DXFER_NONE
                         : command.protocol == AtaProtocol::kPioIn ? SG_DXFER_FROM_DEV
                                                                   : SG_DXFER_TO_DEV;
    io.dxferp = data.empty() ? nullptr : data.data();
    io.dxfer_len = static_cast<unsigned>(data.size());
    io.sbp = sense;
    io.mx_sb_len = sizeof sense;
    io.timeout = command.timeoutMs;
    if (ioctl(fd_, SG_IO, &io) != 0) {
        reply.failure = "SG_IO на " + path_ + ": " + std::strerror(errno);
        return reply;
    }
    // DRIVER_SENSE (08h) only says that sense data came back, which CK_COND asks for.
    const unsigned driverError = io.driver_status & 0x0F;
    // CHECK CONDITION is let through because it is also how the registers of a successful command
    // come back. A driver_status of 08h passes for the same reason, while 06h, a timeout, fails.
    if (io.host_status != 0 || (driverError != 0 && driverError != 0x08) ||
        (io.status != 0 && io.status != kCheckConditionStatus)) {
        reply.failure = "SG_IO на " + path_ + ": команда не дошла до винта (status " +
                        std::to_string(io.status) + ", host_status " +
                        std::to_string(io.host_status) + ", driver_status " +
                        std::to_string(io.driver_status) + ")";
        return reply;
    }
    if (io.sb_len_wr > 0) satParseSense(sense, io.sb_len_wr, reply);
    if (io.status == kCheckConditionStatus && !reply.registersReturned) {
        // Sense without the ATA registers: the translation layer itself refused the command
        // (ILLEGAL REQUEST from a bridge without ATA PASS-THROUGH, for one).
        char text[64];
        // Response codes 72h and above are descriptor format, with the key in byte 1 and ASC/ASCQ
        // in bytes 2 and 3; fixed format has them in bytes 2, 12 and 13.
        std::snprintf(text, sizeof text, "sense key %Xh, ASC/ASCQ %02Xh/%02Xh",
                      io.sb_len_wr > 2 ? sense[(sense[0] & 0x7F) >= 0x72 ? 1 : 2] & 0x0F : 0,
                      io.sb_len_wr > 13 ? sense[(sense[0] & 0x7F) >= 0x72 ? 2 : 12] : 0,
                      io.sb_len_wr > 13 ? sense[(sense[0] & 0x7F) >= 0x72 ? 3 : 13] : 0);
        reply.failure = path_ + " не передал команду винту (" + text + ")";
        return reply;
    }
    // Delivered does not mean successful: a command the drive itself ended with an error also gets
    // here, and the error shows in the returned registers.
    reply.delivered = true;
    return reply;
}

}  // namespace platform
