/*
 * Builds the drive profile the SMART tests boot from, collects the program's reports and taps the
 * eight command-block ports of one channel. The tap keeps a shadow of the register writes it
 * forwards; a write to the command register turns that shadow into a `sent` entry, is judged by
 * `sabotage` and only then reaches the drive. Reports land in one static list that every
 * ReportRecorder shares and empties when it starts. While a CommandRecorder lives the bus points
 * at it, so bus and drive must outlive it.
 */
#include "smart_machine.h"

#include "ata/ata_codes.h"
#include "sim/drive.h"
#include "sim/fault_map.h"
#include "text/cp866.h"

std::string smartDiskProfile(const std::string& driveLines) {
    return "[machine]\ncom1 none\ncom2 none\n"
           "[channel primary]\nbase 1F0\ncontrol 3F6\n"
           "[drive primary master]\nsectors 1000000\nlatency none\n" +
           driveLines + "\n";
}

std::vector<ReportRecord> ReportRecorder::records;

void PrintTo(const ReportRecord& r, std::ostream* os) {
    // Indexed by the numeric value of ReportKind, so the order must follow that enum.
    static const char* const kinds[] = {"error", "information", "warning"};
    *os << kinds[static_cast<int>(r.kind)] << " \"" << r.text << "\"";
}

namespace {
void recordReport(ReportKind kind, const char* text) {
    ReportRecorder::records.push_back({kind, cp866ToUtf8(text)});
}
}  // namespace

ReportRecorder::ReportRecorder() : previous_(setReportSink(recordReport)) {
    records.clear();
}

void ReportRecorder::install() {
    records.clear();
    // The sink returned here is dropped: previous_ keeps the one found at construction, which the
    // destructor restores.
    setReportSink(recordReport);
}

ReportRecorder::~ReportRecorder() {
    setReportSink(previous_);
}

std::vector<ReportRecord> ReportRecorder::taken() {
    std::vector<ReportRecord> all = std::move(records);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    records.clear();
    return all;
}

CommandRecorder::CommandRecorder(platform::PortBus& bus, sim::Drive& drive, uint16_t base)
    : bus_(bus), drive_(drive), base_(base) {
    for (uint16_t i = 0; i < 8; ++i) {
        // Must be read before attach() replaces it: forwarding and the destructor both depend on
        // it.
        original_[i] = bus.deviceAt(static_cast<uint16_t>(base + i));
        bus.attach(static_cast<uint16_t>(base + i), 1, this);
    }
}

CommandRecorder::~CommandRecorder() {
    // Puts back what was found at construction, so recorders stacked on the same ports must be
    // destroyed in reverse order.
    for (uint16_t i = 0; i < 8; ++i) bus_.attach(static_cast<uint16_t>(base_ + i), 1, original_[i]);
}

void CommandRecorder::out8(uint16_t port, uint8_t value) {
    const unsigned reg = port - base_;
    if (reg != ata_port::kCommand) {
        shadow_[reg] = value;
        target(port)->out8(port, value);
        return;
    }
    // A register not written since the last command keeps its old value here.
    const SentCommand command{shadow_[1], shadow_[2], shadow_[3], shadow_[4],
                              shadow_[5], shadow_[6], value};
    // Recorded before any sabotage, so a rejected command still counts as sent, with the features
    // the program wrote.
    sent.push_back(command);
    // An empty std::function would throw when called, hence the test.
    switch (sabotage ? sabotage(command) : Sabotage::kNone) {
        case Sabotage::kReject:
            // 00h is no SMART subcommand: the drive aborts it.
            target(static_cast<uint16_t>(base_ + 1))->out8(static_cast<uint16_t>(base_ + 1), 0x00);
            break;
        case Sabotage::kStayBusy:
            // The fault has to be in place before the command is forwarded below.
            drive_.faults().addCommand(
                sim::CommandFault{sim::CommandFaultKind::StaysBusy, value, 1});
            break;
        case Sabotage::kNoData:
            drive_.faults().addCommand(
                sim::CommandFault{sim::CommandFaultKind::NeverDrq, value, 1});
            break;
        case Sabotage::kNone:
            break;
    }
    target(port)->out8(port, value);
}

uint16_t CommandRecorder::in16(uint16_t port) {
    if (port == base_) dataBytesRead += 2;
    return target(port)->in16(port);
}

uint32_t CommandRecorder::in32(uint16_t port) {
    if (port == base_) {
        dataBytesRead += 4;
        dataBytesRead32 += 4;
    }
    return target(port)->in32(port);
}

void CommandRecorder::ins16(uint16_t port, uint16_t* dst, size_t count) {
    // `count` is in words: 256 of them add 512 bytes.
    if (port == base_) dataBytesRead += 2 * count;
    target(port)->ins16(port, dst, count);
}

void CommandRecorder::ins32(uint16_t port, uint32_t* dst, size_t count) {
    if (port == base_) {
        dataBytesRead += 4 * count;
        dataBytesRead32 += 4 * count;
    }
    target(port)->ins32(port, dst, count);
}

std::vector<uint8_t> CommandRecorder::subcommands() const {
    std::vector<uint8_t> features;
    for (const SentCommand& c : sent) {
        if (c.command == ata_cmd::kSmart) features.push_back(c.features);
    }
    return features;
}

std::function<Sabotage(const SentCommand&)> sabotageSubcommand(uint8_t feature, Sabotage what) {
    return [feature, what](const SentCommand& c) {
        return c.command == ata_cmd::kSmart && c.features == feature ? what : Sabotage::kNone;
    };
}

std::string sectorHex(const uint8_t* sector) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 512; ++i) {
        text += digits[sector[i] >> 4];
        text += digits[sector[i] & 15];
        text += (i % 16 == 15) ? '\n' : ' ';
    }
    return text;
}

void sealSector(uint8_t* sector) {
    uint8_t sum = 0;
    // The sum wraps modulo 256. If the bytes add up to 1234h, it holds 34h and byte 511 becomes
    // CCh, which brings the total to 00h.
    for (int i = 0; i < 511; ++i) sum = static_cast<uint8_t>(sum + sector[i]);
    sector[511] = static_cast<uint8_t>(-sum);
}
