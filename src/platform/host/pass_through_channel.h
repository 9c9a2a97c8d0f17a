// An ATA channel whose one drive sits behind a pass-through transport (SG_IO). The program
// writes the task file register by register as on any channel; the command register write
// hands the collected task file to the transport with the data phase the protocol table gives
// the command. While the transport works the status reads BSY, so the program's BSY wait and
// its dialog behave as on a real channel. A PIO-in command's data is read from the data
// register out of the transport's buffer; a PIO-out command's data is written into it, and the
// command goes when the last word is there. Status, error and the other registers then read
// what the device returned (CK_COND), the 48-bit high bytes through the HOB bit.
//
// A command the table does not know is not sent: it ends at once with ERR and ABRT, as a drive
// ends a command it does not implement, and notice() says why. A transport failure ends the
// same way, with its reason. Only the master is present: with the slave selected every register
// reads 00h and commands go nowhere.
//
// A command that writes the medium or changes the drive (changesDrive()) is refused the same
// way while the write guard names something that uses the disk (a mounted partition, a RAID
// member): the command code sees a drive that aborted it, and the notice names the user.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/host/ata_pass_through.h"
#include "platform/port_bus.h"

namespace platform {

class PassThroughChannel final : public IoDevice {
  public:
    explicit PassThroughChannel(PassThroughTransport& transport) : transport_(transport) {}
    ~PassThroughChannel() override;

    void setPorts(uint16_t base, uint16_t control) {
        base_ = base;
        control_ = control;
    }
    // Asked before each command that writes or changes the drive: why it must not go now
    // (UTF-8), or empty when it may. None: every such command goes.
    void setWriteGuard(std::function<std::string()> guard) { writeGuard_ = std::move(guard); }
    // What the user should be told about the last refused or undelivered commands (UTF-8),
    // once; empty when there is nothing.
    std::string takeNotice();

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;
    uint16_t in16(uint16_t port) override;
    void out16(uint16_t port, uint16_t value) override;
    uint32_t in32(uint16_t port) override;
    void out32(uint16_t port, uint32_t value) override;
    // The string forms are the base class's loops over these.

  private:
    enum class Phase { kIdle, kDataIn, kDataOut, kBusy };
    struct Completed {
        PassThroughReply reply;
        std::vector<uint8_t> data;
    };

    bool slaveSelected() const { return (taskFile_.device & 0x10) != 0; }
    uint8_t readStatus();
    void writeRegister(unsigned offset, uint8_t value);
    void writeControl(uint8_t value);
    void writeCommand(uint8_t command);
    void launch();
    void collectReply();
    void endWithAbort(const std::string& why);
    uint16_t readDataWord();
    void writeDataWord(uint16_t word);

    PassThroughTransport& transport_;
    uint16_t base_ = 0;
    uint16_t control_ = 0;
    AtaTaskFile taskFile_;  // as written, then as the device returned it
    uint8_t status_ = 0x50;
    uint8_t error_ = 0x01;
    uint8_t deviceControl_ = 0;
    Phase phase_ = Phase::kIdle;
    PassThroughCommand command_;
    std::vector<uint8_t> buffer_;
    size_t position_ = 0;
    uint8_t finalStatus_ = 0x50;  // the status once a PIO-in command's data has been read
    bool resetWhileBusy_ = false;
    std::future<Completed> inFlight_;  // the transport's work, on a thread of its own
    std::string notice_;
    std::function<std::string()> writeGuard_;
};

}  // namespace platform
