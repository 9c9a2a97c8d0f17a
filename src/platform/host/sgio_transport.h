// ATA PASS-THROUGH through Linux's SG_IO ioctl on a SCSI disk or generic node (/dev/sdX,
// /dev/sgN): SATA drives behind AHCI controllers (libata translates) and behind USB bridges
// that implement the SCSI/ATA Translation.
#pragma once

#include <memory>
#include <string>

#include "platform/host/ata_pass_through.h"

namespace platform {

class SgioTransport final : public PassThroughTransport {
  public:
    // The device opened for SG_IO, or nullptr with the reason (UTF-8) in `error`.
    static std::unique_ptr<SgioTransport> open(const std::string& path, std::string* error);
    ~SgioTransport() override;

    PassThroughReply passThrough(const PassThroughCommand& command,
                                 std::vector<uint8_t>& data) override;

  private:
    SgioTransport(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    // Asks the translation layer for descriptor-format sense (D_SENSE in the control mode page),
    // the only form that returns all 48 bits of an LBA. A layer that refuses keeps fixed format.
    // Done before the first command.
    void preferDescriptorSense();
    bool scsiCommand(const std::vector<uint8_t>& cdb, int direction, uint8_t* buffer,
                     size_t length);

    int fd_;
    std::string path_;
    bool senseChosen_ = false;  // preferDescriptorSense() has been tried
};

}  // namespace platform
