/*
 * Writes a drive's security and address state as four lines of text and reads it back in the same
 * order. Passwords travel as pairs of hex digits, so that blanks or zero bytes inside them survive
 * a reader that splits at blanks. The reader gathers and checks everything in locals first and
 * changes the two state objects only once nothing can be refused any more.
 */
#include "sim/nv_state.h"

#include <cstdio>
#include <sstream>

#include "sim/address_state.h"
#include "sim/security_state.h"

namespace sim {

namespace {

std::string hex(const SecurityState::Password& p) {
    std::string text;
    char digits[3];
    for (uint8_t b : p) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += digits;
    }
    return text;
}

bool fromHex(const std::string& text, SecurityState::Password& p) {
    if (text.size() != p.size() * 2) return false;
    for (size_t i = 0; i < p.size(); ++i) {
        unsigned value = 0;
        // The width of 2 stops each scan after one byte: "41FF" gives 41h at i = 0 and FFh at i =
        // 1.
        if (std::sscanf(text.c_str() + 2 * i, "%2X", &value) != 1) return false;
        p[i] = static_cast<uint8_t>(value);
    }
    return true;
}

}  // namespace

std::string nvStateText(const SecurityState& s, const AddressState& address) {
    std::string text = "security ";
    text += s.enabled() ? "enabled " : "disabled ";
    text += s.maximum() ? "maximum\n" : "high\n";
    text += "user " + hex(s.userPassword()) + "\n";
    text += "master " + hex(s.masterPassword()) + "\n";
    text += "max-sectors " + std::to_string(address.nonVolatileSectors) + "\n";
    return text;
}

bool applyNvState(SecurityState& security, AddressState& address, const std::string& text) {
    std::istringstream in(text);
    std::string key, enabled, level, user, master;
    uint64_t sectors = 0;
    if (!(in >> key >> enabled >> level) || key != "security") return false;
    if (!(in >> key >> user) || key != "user") return false;
    if (!(in >> key >> master) || key != "master") return false;
    if (!(in >> key >> sectors) || key != "max-sectors") return false;
    SecurityState::Password userPassword{}, masterPassword{};
    if (!fromHex(user, userPassword) || !fromHex(master, masterPassword)) return false;
    // The native capacity is the drive's own, not the text's, so a limit kept for a larger drive
    // is refused here.
    if (sectors == 0 || sectors > address.nativeSectors) return false;
    security.restoreStored(enabled == "enabled", level == "maximum", userPassword, masterPassword);
    address.sectors = address.nonVolatileSectors = sectors;
    return true;
}

}  // namespace sim
