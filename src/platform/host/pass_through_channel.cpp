#include "platform/host/pass_through_channel.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "platform/host/pass_through_protocols.h"

namespace platform {

namespace {

constexpr uint8_t kBsy = 0x80, kDrdy = 0x40, kDsc = 0x10, kDrq = 0x08, kErr = 0x01;
constexpr uint8_t kAbrt = 0x04;
constexpr uint8_t kSrst = 0x04, kHob = 0x80;
constexpr uint8_t kReady = kDrdy | kDsc;
constexpr uint8_t kSmart = 0xB0, kSetMax = 0xF9;

std::string hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", value & 0xFF);
    return text;
}

}  // namespace

PassThroughChannel::~PassThroughChannel() {
    if (inFlight_.valid()) inFlight_.wait();
}

std::string PassThroughChannel::takeNotice() {
    std::string notice;
    notice.swap(notice_);
    return notice;
}

void PassThroughChannel::endWithAbort(const std::string& why) {
    phase_ = Phase::kIdle;
    buffer_.clear();
    status_ = kDrdy | kErr;
    error_ = kAbrt;
    if (!notice_.empty()) notice_ += "\n";
    notice_ += why;
}

void PassThroughChannel::collectReply() {
    if (!inFlight_.valid() ||
        inFlight_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return;
    }
    Completed done = inFlight_.get();
    phase_ = Phase::kIdle;
    if (resetWhileBusy_) {  // the reset's outcome stands; the command's is gone with it
        resetWhileBusy_ = false;
        return;
    }
    const PassThroughReply& reply = done.reply;
    if (!reply.delivered) {
        endWithAbort(reply.failure);
        return;
    }
    if (reply.upperLbaUnknown) {
        endWithAbort(
            "Устройство вернуло регистры без битов 47:24 адреса LBA (sense фиксированного "
            "формата); результат команды " +
            hex2(command_.taskFile.command) + " неизвестен");
        return;
    }
    if (reply.registersReturned) {
        const AtaTaskFile& back = reply.taskFile;
        error_ = back.feature;
        status_ = static_cast<uint8_t>(back.command & ~kBsy);
        taskFile_.count = back.count;
        taskFile_.lbaLow = back.lbaLow;
        taskFile_.lbaMid = back.lbaMid;
        taskFile_.lbaHigh = back.lbaHigh;
        taskFile_.previousCount = back.previousCount;
        taskFile_.previousLbaLow = back.previousLbaLow;
        taskFile_.previousLbaMid = back.previousLbaMid;
        taskFile_.previousLbaHigh = back.previousLbaHigh;
        taskFile_.device = static_cast<uint8_t>((taskFile_.device & 0x10) | (back.device & ~0x10));
    } else {
        // Completed, and nothing more is known: a good end.
        error_ = 0;
        status_ = kReady;
    }
    if (command_.protocol == AtaProtocol::kPioIn && !(status_ & kErr)) {
        buffer_ = std::move(done.data);
        position_ = 0;
        finalStatus_ = static_cast<uint8_t>(status_ & ~kDrq);
        status_ = static_cast<uint8_t>(finalStatus_ | kDrq);
        phase_ = Phase::kDataIn;
    } else {
        status_ = static_cast<uint8_t>(status_ & ~kDrq);
    }
}

void PassThroughChannel::launch() {
    phase_ = Phase::kBusy;
    status_ = kBsy;
    std::vector<uint8_t> data = std::move(buffer_);
    buffer_.clear();
    const PassThroughCommand command = command_;
    PassThroughTransport& transport = transport_;
    inFlight_ = std::async(std::launch::async, [&transport, command, data]() mutable {
        Completed done;
        done.reply = transport.passThrough(command, data);
        done.data = std::move(data);
        return done;
    });
}

void PassThroughChannel::writeCommand(uint8_t command) {
    if (phase_ == Phase::kBusy || slaveSelected()) return;  // a busy drive takes no command
    phase_ = Phase::kIdle;
    buffer_.clear();
    taskFile_.command = command;
    const std::optional<PassThroughPhase> known = passThroughPhase(taskFile_);
    if (!known) {
        std::string what = "Команда " + hex2(command);
        if (command == kSmart || command == kSetMax)
            what += " (подкоманда " + hex2(taskFile_.feature) + ")";
        endWithAbort(what +
                     " не отправлена: её фаза данных неизвестна MORV, а угадывать её через "
                     "SG_IO нельзя");
        return;
    }
    const bool moves =
        known->protocol == AtaProtocol::kPioIn || known->protocol == AtaProtocol::kPioOut;
    if (moves && known->transferBytes == 0) {
        endWithAbort(std::string("Команда ") + known->name +
                     " без данных (счётчик секторов 0) не отправлена");
        return;
    }
    if (writeGuard_ && changesDrive(taskFile_)) {
        if (const std::string inUse = writeGuard_(); !inUse.empty()) {
            endWithAbort(std::string("Команда ") + known->name +
                         " не отправлена: она пишет на диск или меняет его, а диск занят "
                         "системой (" +
                         inUse + "). Чтение разрешено");
            return;
        }
    }
    command_ = PassThroughCommand{taskFile_, known->protocol, known->extend, known->timeoutMs};
    buffer_.assign(known->transferBytes, 0);
    if (known->protocol == AtaProtocol::kPioOut) {
        position_ = 0;
        phase_ = Phase::kDataOut;
        error_ = 0;
        status_ = kReady | kDrq;
        return;
    }
    launch();
}

void PassThroughChannel::writeControl(uint8_t value) {
    const bool wasReset = deviceControl_ & kSrst;
    deviceControl_ = value;
    if (!(value & kSrst) && wasReset) {
        // The end of a soft reset: the data phase is abandoned and the drive shows its
        // signature. The transport cannot be interrupted: a command in flight keeps BSY up
        // until it returns, and its outcome is dropped.
        if (phase_ == Phase::kBusy) resetWhileBusy_ = true;
        if (phase_ != Phase::kBusy) phase_ = Phase::kIdle;
        buffer_.clear();
        taskFile_ = AtaTaskFile{};
        taskFile_.count = 1;
        taskFile_.lbaLow = 1;
        error_ = 0x01;
        status_ = kReady;
    }
}

void PassThroughChannel::writeRegister(unsigned offset, uint8_t value) {
    deviceControl_ = static_cast<uint8_t>(deviceControl_ & ~kHob);  // any write clears HOB
    auto shift = [value](uint8_t& current, uint8_t& previous) {
        previous = current;
        current = value;
    };
    switch (offset) {
        case 1:
            shift(taskFile_.feature, taskFile_.previousFeature);
            break;
        case 2:
            shift(taskFile_.count, taskFile_.previousCount);
            break;
        case 3:
            shift(taskFile_.lbaLow, taskFile_.previousLbaLow);
            break;
        case 4:
            shift(taskFile_.lbaMid, taskFile_.previousLbaMid);
            break;
        case 5:
            shift(taskFile_.lbaHigh, taskFile_.previousLbaHigh);
            break;
        case 6:
            taskFile_.device = value;
            break;
        case 7:
            writeCommand(value);
            break;
        default:
            break;
    }
}

uint8_t PassThroughChannel::readStatus() {
    collectReply();
    if (slaveSelected()) return 0;
    return status_;
}

uint8_t PassThroughChannel::in8(uint16_t port) {
    if (port == control_) return readStatus();
    const unsigned offset = static_cast<unsigned>(port - base_);
    if (offset == 7) return readStatus();
    collectReply();
    if (phase_ == Phase::kBusy) return kBsy;  // the task file is the drive's while it works
    if (slaveSelected()) return 0;
    const bool hob = deviceControl_ & kHob;
    switch (offset) {
        case 0:
            return static_cast<uint8_t>(readDataWord());
        case 1:
            return error_;
        case 2:
            return hob ? taskFile_.previousCount : taskFile_.count;
        case 3:
            return hob ? taskFile_.previousLbaLow : taskFile_.lbaLow;
        case 4:
            return hob ? taskFile_.previousLbaMid : taskFile_.lbaMid;
        case 5:
            return hob ? taskFile_.previousLbaHigh : taskFile_.lbaHigh;
        case 6:
            return taskFile_.device;
        default:
            return 0xFF;
    }
}

void PassThroughChannel::out8(uint16_t port, uint8_t value) {
    if (port == control_) {
        writeControl(value);
        return;
    }
    const unsigned offset = static_cast<unsigned>(port - base_);
    if (offset == 0) {
        writeDataWord(value);
        return;
    }
    collectReply();
    if (phase_ == Phase::kBusy) return;  // a busy drive's task file takes no writes
    writeRegister(offset, value);
}

uint16_t PassThroughChannel::readDataWord() {
    collectReply();
    if (phase_ != Phase::kDataIn || position_ + 2 > buffer_.size()) return 0xFFFF;
    const uint16_t word = static_cast<uint16_t>(buffer_[position_] | buffer_[position_ + 1] << 8);
    position_ += 2;
    if (position_ == buffer_.size()) {
        phase_ = Phase::kIdle;
        buffer_.clear();
        status_ = finalStatus_;
    }
    return word;
}

void PassThroughChannel::writeDataWord(uint16_t word) {
    collectReply();
    if (phase_ != Phase::kDataOut || position_ + 2 > buffer_.size()) return;
    buffer_[position_] = static_cast<uint8_t>(word);
    buffer_[position_ + 1] = static_cast<uint8_t>(word >> 8);
    position_ += 2;
    if (position_ == buffer_.size()) launch();
}

uint16_t PassThroughChannel::in16(uint16_t port) {
    if (port != base_) return IoDevice::in16(port);
    return readDataWord();
}

void PassThroughChannel::out16(uint16_t port, uint16_t value) {
    if (port != base_) {
        IoDevice::out16(port, value);
        return;
    }
    writeDataWord(value);
}

uint32_t PassThroughChannel::in32(uint16_t port) {
    if (port != base_) return IoDevice::in32(port);
    const uint32_t low = readDataWord();
    return low | static_cast<uint32_t>(readDataWord()) << 16;
}

void PassThroughChannel::out32(uint16_t port, uint32_t value) {
    if (port != base_) {
        IoDevice::out32(port, value);
        return;
    }
    writeDataWord(static_cast<uint16_t>(value));
    writeDataWord(static_cast<uint16_t>(value >> 16));
}

}  // namespace platform
