#include "qemu/guest_screen.h"

#include <cstdio>
#include <sstream>
#include <thread>

namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string fieldValue(const std::string& screen, const std::string& label) {
    std::istringstream lines(screen);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find(label);
        if (at == std::string::npos) continue;
        std::string rest = line.substr(at + label.size());
        const size_t frame = rest.find("║");
        if (frame != std::string::npos) rest.resize(frame);
        return trimmed(rest);
    }
    return "";
}

std::string wordAfter(const std::string& screen, const std::string& label) {
    std::istringstream lines(screen);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find(label);
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + label.size()));
        std::string word;
        words >> word;
        return word;
    }
    return "";
}

std::string sectorEditorRow(const std::string& bytes, size_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "%05zx:", offset);
    std::string row = text;
    for (size_t i = 0; i < 16; ++i) {
        std::snprintf(text, sizeof text, "%02x", static_cast<unsigned char>(bytes.at(offset + i)));
        row += (i > 0 && i % 4 == 0) ? "│" : " ";
        row += text;
    }
    return row;
}

std::string identifyWords(const std::string& bytes) {
    std::string out;
    char text[16];
    for (size_t word = 0; word * 2 + 1 < bytes.size(); ++word) {
        const unsigned value = static_cast<unsigned char>(bytes[word * 2]) |
                               static_cast<unsigned char>(bytes[word * 2 + 1]) << 8;
        std::snprintf(text, sizeof text, "%04x", value);
        out += text;
        out += (word % 8 == 7) ? '\n' : ' ';
    }
    return out;
}

GuestMorv::GuestMorv(QemuGuest& guest, const std::string& arguments,
                     const std::string& channelShown)
    : guest_(guest), tag_(guest.begin("morv " + arguments)) {
    // The first screen: the menu bar and the register status line.
    up_ = pane().waitFor(
        [&](const std::string& screen) {
            return screen.find("Kонфигурация") != std::string::npos &&
                   screen.find(channelShown + "   BSY RDY") != std::string::npos;
        },
        QemuGuest::kCommandDeadline);
}

GuestMorv::~GuestMorv() {
    if (!ended_) quit();
}

int GuestMorv::quit() {
    ended_ = true;
    // Whatever dialogs are open, Escape closes them; Alt-X then quits from the desktop. The
    // pauses keep each Escape a key of its own (an Escape followed at once by a key is Alt).
    for (int i = 0; i < 3; ++i) {
        pane().sendKey("Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    pane().sendKey("M-x");
    const std::optional<int> status = guest_.finish(tag_);
    return status ? *status : -1;
}
