// The security feature set, F1h-F6h (state machine in security_state.h). Commands that take a
// password check the state first and abort before the data phase when it forbids them; the
// password sector follows as one PIO data-out block. ERASE UNIT takes the time of IDENTIFY word
// 89 (90 for the enhanced erase) and leaves every sector reading zeros.
#include <algorithm>

#include "sim/command_table.h"
#include "sim/drive.h"

namespace sim {

namespace {

void finish(Drive& d, bool ok) {
    if (ok) {
        d.complete();
    } else {
        d.abort();
    }
}

bool usable(Drive& d) {
    return d.security().supported();
}

void setPassword(Drive& d) {
    SecurityState& s = d.security();
    if (!usable(d) || s.locked() || s.frozen()) return d.abort();
    d.receiveBlock(kSectorBytes,
                   [](Drive& dr) { finish(dr, dr.security().setPassword(dr.buffer())); });
}

void unlock(Drive& d) {
    SecurityState& s = d.security();
    if (!usable(d) || s.frozen() || !s.enabled() || s.expired()) return d.abort();
    d.receiveBlock(kSectorBytes, [](Drive& dr) { finish(dr, dr.security().unlock(dr.buffer())); });
}

void erasePrepare(Drive& d) {
    finish(d, usable(d) && d.security().erasePrepare());
}

uint64_t eraseNs(Drive& d, bool enhanced) {
    const IdentifyWords& w = d.identifyTemplate();
    uint64_t minutes = d.profile().eraseMinutes;
    if (minutes == 0) {
        uint16_t units = enhanced ? w[idw::kEnhancedEraseTime] : w[idw::kEraseTime];
        minutes = units == 255 ? 508 : units * 2u;
    }
    if (minutes == 0) {
        double mbps = std::max(d.timing().averageMBps(), 1.0);
        minutes = static_cast<uint64_t>(static_cast<double>(d.address().nativeSectors) * 512 /
                                        (mbps * 1e6) / 60) +
                  1;
    }
    return minutes * 60000000000ull;
}

void eraseFinished(Drive& d) {
    d.medium().eraseAll();
    // Every sector has been written: the pending ones are reallocated on the way.
    d.sectorsReallocated(d.faults().rewrite(0, d.address().nativeSectors).size());
    d.security().eraseDone();
    d.complete();
}

void eraseUnit(Drive& d) {
    SecurityState& s = d.security();
    if (!usable(d) || s.frozen() || s.expired()) {
        s.commandIssued(0);  // a rejected erase unit also uses up the prepare
        return d.abort();
    }
    d.receiveBlock(kSectorBytes, [](Drive& dr) {
        bool enhanced = false;
        if (!dr.security().eraseUnitAccepted(dr.buffer(), &enhanced)) return dr.abort();
        dr.after(eraseNs(dr, enhanced), eraseFinished);
    });
}

void freezeLock(Drive& d) {
    finish(d, usable(d) && d.security().freezeLock());
}

void disablePassword(Drive& d) {
    SecurityState& s = d.security();
    if (!usable(d) || s.frozen() || s.locked() || !s.enabled()) return d.abort();
    d.receiveBlock(kSectorBytes,
                   [](Drive& dr) { finish(dr, dr.security().disablePassword(dr.buffer())); });
}

}  // namespace

void addSecurityCommands(CommandTable& t) {
    t.add(op::kSecuritySetPassword, "SECURITY SET PASSWORD", 0, setPassword);
    t.add(op::kSecurityUnlock, "SECURITY UNLOCK", 0, unlock);
    t.add(op::kSecurityErasePrepare, "SECURITY ERASE PREPARE", 0, erasePrepare);
    t.add(op::kSecurityEraseUnit, "SECURITY ERASE UNIT", 0, eraseUnit);
    t.add(op::kSecurityFreezeLock, "SECURITY FREEZE LOCK", 0, freezeLock);
    t.add(op::kSecurityDisablePassword, "SECURITY DISABLE PASSWORD", 0, disablePassword);
}

}  // namespace sim
