/*
 * Turns bytes from the serial line into edits of one command line and, at the end of that line,
 * into a reply built from the drive's current state. The byte handler edits and echoes; a finished
 * line is trimmed and lower-cased, matched against the known commands, and answered with text
 * followed by a new prompt. Echo and replies leave through the same sender, so they share one
 * output path. The line buffer is the only state kept between bytes.
 */
#include "sim/drive_console.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "sim/drive.h"

namespace sim {

namespace {

constexpr char kEsc = 0x1B;
const std::string kHighlight = std::string(1, kEsc) + ")";
const std::string kNormal = std::string(1, kEsc) + "(";
const std::string kClear = std::string(1, 0x1A);

// ESC '=' row column: both as 32 + the zero-based position, plus one for the row.
std::string at(int row, int column) {
    // For example, at(3, 2) gives ESC, '=', '$' (33 + 3 = 36) and '"' (32 + 2 = 34).
    return std::string(1, kEsc) + "=" + static_cast<char>(33 + row) +
           static_cast<char>(32 + column);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    // A string of spaces only has no first non-space, so it becomes empty; otherwise b is valid
    // too and not before a.
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

// The console keeps only the pointer, so a drive passed here must outlive it.
DriveConsole::DriveConsole(platform::Clock& clock, Drive* drive) : drive_(drive), sender_(clock) {}

void DriveConsole::transmit(uint8_t byte) {
    switch (byte) {
        case '\r':
        case '\n': {
            std::string line = line_;
            line_.clear();
            runCommand(line);
            return;
        }
        case 0x08:
        case 0x7F:
            if (!line_.empty()) {
                // Step back, overwrite with a space, step back again. With an empty line nothing
                // is sent, so the prompt cannot be erased.
                line_.pop_back();
                sender_.send("\b \b");
            }
            return;
        case 0x1B:
            line_.clear();
            sender_.send(kPrompt);
            return;
        default:
            // Bytes past 72 characters are dropped without an echo, so the screen keeps matching
            // the stored line.
            if (byte >= 0x20 && line_.size() < 72) {
                line_.push_back(static_cast<char>(byte));
                sender_.send(std::string(1, static_cast<char>(byte)));
            }
            return;
    }
}

void DriveConsole::runCommand(const std::string& line) {
    std::string reply = "\r\n";
    std::string command = lower(trim(line));
    if (!command.empty()) reply += answer(command);
    reply += kPrompt;
    sender_.send(reply);
}

std::string DriveConsole::answer(const std::string& command) {
    char text[160];
    if (command == "help" || command == "?") {
        return kHighlight + "Commands:" + kNormal +
               "\r\n  id       drive identity\r\n  smart    reliability counters"
               "\r\n  defects  grown defect list\r\n  status   status screen"
               "\r\n  cls      clear the screen\r\n  ver      console version";
    }
    if (command == "ver") return "Virtual drive console 1.2 (c) virtual PC";
    if (command == "cls") return kClear;
    // The commands above work without a drive; everything below dereferences the pointer, so a new
    // drive command belongs after this check.
    if (!drive_) return kHighlight + "No drive attached" + kNormal;
    const DriveProfile& p = drive_->profile();
    if (command == "id") {
        std::snprintf(text, sizeof text,
                      "Model:    %s\r\nSerial:   %s\r\nFirmware: %s\r\nLBAs:     %llu",
                      p.model.c_str(), trim(p.serial).c_str(), p.firmware.c_str(),
                      static_cast<unsigned long long>(drive_->address().nativeSectors));
        return text;
    }
    if (command == "smart") {
        SmartState& s = drive_->smart();
        // Only the low byte of attribute 194 is printed: a raw value of 2D0019h shows as 25 C.
        std::snprintf(
            text, sizeof text,
            "Reallocated: %llu\r\nPending:     %llu\r\nPower on:    %u h\r\nTemperature: %llu C",
            static_cast<unsigned long long>(s.raw(5)), static_cast<unsigned long long>(s.raw(197)),
            drive_->powerOnHours(), static_cast<unsigned long long>(s.raw(194) & 0xFF));
        return text;
    }
    if (command == "defects") {
        std::string out = kHighlight + "  LBA          type" + kNormal;
        int shown = 0;
        for (const auto& [lba, fault] : drive_->faults().sectors()) {
            // Indexed by SectorFaultKind, so the order must follow the enum: Slow is 3 and gives
            // "slow". A new kind needs a name here.
            static const char* const names[] = {"UNC", "pending", "format", "slow", "IDNF"};
            std::snprintf(text, sizeof text, "\r\n  %-12llu %s",
                          static_cast<unsigned long long>(lba),
                          names[static_cast<int>(fault.kind)]);
            out += text;
            if (++shown == 16) {
                out += "\r\n  ...";
                break;
            }
        }
        if (shown == 0) out += "\r\n  (none)";
        return out;
    }
    if (command == "status") {
        std::string out = kClear + at(0, 2) + kHighlight + "DRIVE STATUS" + kNormal;
        out += at(2, 2) +
               "Spindle:  " + (drive_->powerMode() == PowerMode::Standby ? "stopped" : "7200 rpm");
        std::snprintf(text, sizeof text, "Commands: %llu",
                      static_cast<unsigned long long>(drive_->commandsExecuted()));
        out += at(3, 2) + text;
        std::snprintf(text, sizeof text, "Head at:  LBA %llu",
                      static_cast<unsigned long long>(drive_->timing().head()));
        out += at(4, 2) + text;
        // Parks the cursor below the fields; the prompt added afterwards starts with CR LF and so
        // does not overwrite them.
        out += at(6, 0);
        return out;
    }
    return kHighlight + "Unknown command: " + kNormal + command;
}

}  // namespace sim
