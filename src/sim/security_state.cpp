/*
 * Keeps a drive's ATA security passwords, mode, attempt counter and prepared-erase flag, and
 * decides whether each security command is accepted. configure() says whether the feature exists;
 * while it does not, the commands are refused and restoreStored() changes nothing. Unlocking,
 * disabling and erasing check the given password through matches(), while setPassword() stores a
 * new one. An erase takes erasePrepare(), then eraseUnitAccepted(), then eraseDone() once the
 * caller has wiped the data.
 */
#include "sim/security_state.h"

#include <algorithm>
#include <cstring>

#include "sim/ata_registers.h"
#include "sim/identify_image.h"

namespace sim {

namespace {
bool masterIdentifier(const uint8_t* sector) {
    return (sector[0] & 0x01) != 0;
}
}  // namespace

// Text past 32 characters is cut and shorter text is padded with spaces, so "abc" becomes three
// letters and 29 spaces.
SecurityState::Password SecurityState::passwordFromText(const std::string& text) {
    Password p;
    p.fill(' ');
    std::memcpy(p.data(), text.data(), std::min<size_t>(text.size(), p.size()));
    return p;
}

void SecurityState::configure(bool supported, bool enhancedErase) {
    supported_ = supported;
    enhancedErase_ = enhancedErase;
    user_ = passwordFromText("");
    master_ = passwordFromText("");
}

void SecurityState::setUserPassword(const Password& password, bool maximum) {
    user_ = password;
    maximum_ = maximum;
    mode_ = SecurityMode::Sec5;
}

void SecurityState::restoreStored(bool enabled, bool maximum, const Password& user,
                                  const Password& master) {
    // configure() has to run first, or the stored passwords are silently ignored.
    if (!supported_) return;
    user_ = user;
    master_ = master;
    maximum_ = enabled && maximum;
    mode_ = enabled ? SecurityMode::Sec4 : SecurityMode::Sec1;
    attempts_ = kUnlockAttempts;
    erasePrepared_ = false;
}

void SecurityState::setFrozen(bool frozen) {
    // A locked drive (Sec4) matches neither branch and keeps its mode, and repeating a call
    // changes nothing.
    if (frozen) {
        if (mode_ == SecurityMode::Sec1) mode_ = SecurityMode::Sec2;
        if (mode_ == SecurityMode::Sec5) mode_ = SecurityMode::Sec6;
    } else {
        if (mode_ == SecurityMode::Sec2) mode_ = SecurityMode::Sec1;
        if (mode_ == SecurityMode::Sec6) mode_ = SecurityMode::Sec5;
    }
}

uint16_t SecurityState::identifyWord() const {
    if (!supported_) return 0;
    uint16_t w = 0;
    setBit(w, idbit::kSecuritySupported, true);
    setBit(w, idbit::kSecurityEnabled, enabled());
    setBit(w, idbit::kSecurityLocked, locked());
    setBit(w, idbit::kSecurityFrozen, frozen());
    setBit(w, idbit::kSecurityCountExpired, expired());
    setBit(w, idbit::kSecurityEnhancedErase, enhancedErase_);
    setBit(w, idbit::kSecurityLevelMaximum, enabled() && maximum_);
    return w;
}

void SecurityState::powerOn() {
    attempts_ = kUnlockAttempts;
    erasePrepared_ = false;
    mode_ = enabled() ? SecurityMode::Sec4 : SecurityMode::Sec1;
}

void SecurityState::commandIssued(uint8_t opcode) {
    // ERASE UNIT is spared because eraseUnitAccepted() consumes the flag itself. The opcode of
    // ERASE PREPARE clears it too, so this must run before erasePrepare(), not after.
    if (opcode != op::kSecurityEraseUnit) erasePrepared_ = false;
}

bool SecurityState::matches(const uint8_t* sector, bool allowMasterAtMaximum) const {
    const uint8_t* given = sector + 2;
    if (masterIdentifier(sector)) {
        // At maximum level the master password counts as wrong, except for the erase, which passes
        // true here.
        if (maximum_ && enabled() && !allowMasterAtMaximum) return false;
        return std::memcmp(given, master_.data(), master_.size()) == 0;
    }
    return enabled() && std::memcmp(given, user_.data(), user_.size()) == 0;
}

void SecurityState::failedAttempt() {
    if (attempts_ > 0) --attempts_;
}

bool SecurityState::setPassword(const uint8_t* sector) {
    if (!supported_ || locked() || frozen()) return false;
    Password p;
    std::memcpy(p.data(), sector + 2, p.size());
    if (masterIdentifier(sector)) {
        master_ = p;
        // The revision follows the password, low byte first: 0x12 then 0x34 gives 0x3412. 0x0000
        // and 0xFFFF keep the old code. Setting the master password leaves the mode alone, so it
        // does not enable security.
        uint16_t revision = static_cast<uint16_t>(sector[34] | (sector[35] << 8));
        if (revision != 0x0000 && revision != 0xFFFF) masterRevision_ = revision;
        return true;
    }
    user_ = p;
    maximum_ = (sector[1] & 0x01) != 0;
    mode_ = SecurityMode::Sec5;
    return true;
}

bool SecurityState::unlock(const uint8_t* sector) {
    if (!supported_ || frozen() || !enabled()) return false;
    if (expired()) return false;
    if (!matches(sector, false)) {
        // Only a locked drive uses up attempts here. After five failures even the right password
        // is refused until powerOn() or restoreStored() refills the counter.
        if (locked()) failedAttempt();
        return false;
    }
    mode_ = SecurityMode::Sec5;
    return true;
}

bool SecurityState::erasePrepare() {
    if (!supported_ || frozen()) return false;
    erasePrepared_ = true;
    return true;
}

bool SecurityState::eraseUnitAccepted(const uint8_t* sector, bool* enhanced) {
    // The flag is taken before any check, so a refused erase also needs a new ERASE PREPARE.
    bool prepared = erasePrepared_;
    erasePrepared_ = false;
    if (!supported_ || frozen() || !prepared || expired()) return false;
    bool wantEnhanced = (sector[0] & 0x02) != 0;
    if (wantEnhanced && !enhancedErase_) return false;
    // The master password erases even at maximum level: that is what maximum level leaves it.
    if (!matches(sector, true)) {
        failedAttempt();
        return false;
    }
    if (enhanced) *enhanced = wantEnhanced;
    return true;
}

void SecurityState::eraseDone() {
    // The master password and its revision survive the erase; only the user password and level are
    // reset.
    user_ = passwordFromText("");
    maximum_ = false;
    mode_ = SecurityMode::Sec1;
}

bool SecurityState::freezeLock() {
    if (!supported_ || locked()) return false;
    setFrozen(true);
    return true;
}

bool SecurityState::disablePassword(const uint8_t* sector) {
    if (!supported_ || frozen() || locked() || !enabled()) return false;
    if (!matches(sector, false)) return false;
    user_ = passwordFromText("");
    maximum_ = false;
    mode_ = SecurityMode::Sec1;
    return true;
}

}  // namespace sim
