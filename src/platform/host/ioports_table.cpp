#include "platform/host/ioports_table.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace platform {

namespace {

bool parseHex(const std::string& text, uint32_t& value) {
    if (text.empty() || text.size() > 8) return false;
    value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        value = value * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : std::tolower(c) - 'a' + 10);
    }
    return true;
}

bool allHex(const std::string& text, size_t from, size_t count) {
    if (from + count > text.size()) return false;
    for (size_t i = from; i < from + count; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace

bool IoportsTable::isPciAddress(const std::string& name) {
    // dddd:bb:dd.f
    return name.size() == 12 && allHex(name, 0, 4) && name[4] == ':' && allHex(name, 5, 2) &&
           name[7] == ':' && allHex(name, 8, 2) && name[10] == '.' &&
           std::isdigit(static_cast<unsigned char>(name[11]));
}

bool IoportsTable::isBusWindow(const std::string& name) {
    return name.rfind("PCI Bus ", 0) == 0;
}

IoportsTable IoportsTable::parse(const std::string& text) {
    IoportsTable table;
    std::vector<int> openAtDepth;  // the last entry seen at each depth
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t indent = 0;
        while (indent < line.size() && line[indent] == ' ') ++indent;
        const size_t dash = line.find('-', indent);
        const size_t colon = line.find(" : ", indent);
        if (dash == std::string::npos || colon == std::string::npos || dash > colon) continue;
        IoportsEntry entry;
        if (!parseHex(line.substr(indent, dash - indent), entry.first) ||
            !parseHex(line.substr(dash + 1, colon - dash - 1), entry.last)) {
            continue;
        }
        // A range written high end first still names the ports between its ends: taken the
        // other way round it would own a queried range that covers it but none inside it.
        if (entry.first > entry.last) std::swap(entry.first, entry.last);
        entry.name = line.substr(colon + 3);
        while (!entry.name.empty() && std::isspace(static_cast<unsigned char>(entry.name.back()))) {
            entry.name.pop_back();
        }
        entry.depth = static_cast<int>(indent / 2);
        if (entry.depth > static_cast<int>(openAtDepth.size())) {
            entry.depth = static_cast<int>(openAtDepth.size());  // a skipped level
        }
        openAtDepth.resize(entry.depth);
        entry.parent = entry.depth > 0 ? openAtDepth[entry.depth - 1] : -1;
        openAtDepth.push_back(static_cast<int>(table.entries_.size()));
        table.entries_.push_back(entry);
    }
    return table;
}

bool IoportsTable::load(const std::string& path, IoportsTable& table, std::string* error) {
    std::ifstream file(path);
    if (!file) {
        if (error) *error = "не удалось прочитать " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    table = parse(text.str());
    return true;
}

std::vector<IoportsEntry> IoportsTable::ownersOf(uint32_t first, uint32_t last) const {
    std::vector<IoportsEntry> owners;
    for (const IoportsEntry& entry : entries_) {
        if (entry.first > last || entry.last < first) continue;
        if (isPciAddress(entry.name) || isBusWindow(entry.name)) continue;
        owners.push_back(entry);
    }
    return owners;
}

std::string IoportsTable::pciDeviceOf(const IoportsEntry& entry) const {
    for (int i = entry.parent; i >= 0; i = entries_[i].parent) {
        if (isPciAddress(entries_[i].name)) return entries_[i].name;
    }
    return "";
}

bool IoportsTable::addressesHidden() const {
    if (entries_.empty()) return false;
    for (const IoportsEntry& entry : entries_) {
        if (entry.first != 0 || entry.last != 0) return false;
    }
    return true;
}

}  // namespace platform
