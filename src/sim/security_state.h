// The ATA security feature set as a state machine:
//   SEC1 disabled, not frozen     SEC2 disabled, frozen
//   SEC4 enabled, locked          SEC5 enabled, unlocked     SEC6 enabled, unlocked, frozen
// (SEC0 and SEC3 are the powered-down states; powerOn() leaves them). Passwords are the 32 bytes
// at offset 2 of the command's data sector; word 0 of that sector says user or master and, for
// SET PASSWORD, high or maximum level.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sim {

enum class SecurityMode { Sec1, Sec2, Sec4, Sec5, Sec6 };

class SecurityState {
  public:
    using Password = std::array<uint8_t, 32>;
    static constexpr unsigned kUnlockAttempts = 5;

    // Blank-padded password from text (at most 32 characters).
    static Password passwordFromText(const std::string& text);

    void configure(bool supported, bool enhancedErase);
    void setUserPassword(const Password& password, bool maximum);
    void setMasterPassword(const Password& password) { master_ = password; }
    void setFrozen(bool frozen);
    void setMasterRevision(uint16_t code) { masterRevision_ = code; }

    bool supported() const { return supported_; }
    SecurityMode mode() const { return mode_; }
    bool enabled() const {
        return mode_ == SecurityMode::Sec4 || mode_ == SecurityMode::Sec5 ||
               mode_ == SecurityMode::Sec6;
    }
    bool locked() const { return mode_ == SecurityMode::Sec4; }
    bool frozen() const { return mode_ == SecurityMode::Sec2 || mode_ == SecurityMode::Sec6; }
    bool maximum() const { return maximum_; }
    bool expired() const { return attempts_ == 0; }
    unsigned attemptsLeft() const { return attempts_; }
    uint16_t masterRevision() const { return masterRevision_; }
    // IDENTIFY word 128.
    uint16_t identifyWord() const;

    // Power on or hardware reset: frozen states thaw, an enabled drive locks, the counter is full.
    void powerOn();
    // Every command but ERASE PREPARE cancels a prepared erase.
    void commandIssued(uint8_t opcode);

    // The commands; each returns false when the drive must abort it.
    bool setPassword(const uint8_t* sector);
    bool unlock(const uint8_t* sector);
    bool erasePrepare();
    // Checks the password of ERASE UNIT; on success the caller erases and then calls eraseDone().
    bool eraseUnitAccepted(const uint8_t* sector, bool* enhanced);
    void eraseDone();
    bool freezeLock();
    bool disablePassword(const uint8_t* sector);

    // What the drive keeps in its non-volatile memory: the passwords, whether the user password
    // is set and its level. restoreStored() brings it back as a power on would find it.
    const Password& userPassword() const { return user_; }
    const Password& masterPassword() const { return master_; }
    void restoreStored(bool enabled, bool maximum, const Password& user, const Password& master);

  private:
    bool matches(const uint8_t* sector, bool allowMasterAtMaximum) const;
    void failedAttempt();

    bool supported_ = false, enhancedErase_ = false;
    SecurityMode mode_ = SecurityMode::Sec1;
    bool maximum_ = false;
    Password user_{}, master_{};
    uint16_t masterRevision_ = 0xFFFE;
    unsigned attempts_ = kUnlockAttempts;
    bool erasePrepared_ = false;
};

}  // namespace sim
