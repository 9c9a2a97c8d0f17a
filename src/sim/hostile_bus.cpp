/*
 * Decides per unit when a device misbehaves and falsifies what the host reads from it. A command,
 * or the selection of an absent unit, draws a plan from the unit's seeded stream; later status,
 * register and data reads follow that plan or pass the real value through. enable() has to come
 * first, as a unit without it takes no plan and makes no draws. The order and number of draws are
 * part of the behaviour: adding, dropping or swapping one changes what a given seed produces.
 */
#include "sim/hostile_bus.h"

#include <cstring>

#include "sim/ata_registers.h"

namespace sim {

namespace {

// Indexed by the enum value, so the order must match HostileKind.
constexpr const char* kKindNames[kHostileKinds] = {"busy", "drq",    "error",  "registers",
                                                   "data", "vanish", "glitch", "phantom"};

// Error registers a failing drive leaves, and one more drawn at random.
constexpr uint8_t kErrorBits[] = {error::kAbrt, error::kUnc,
                                  error::kIdnf, error::kUnc | error::kAbrt,
                                  error::kIcrc, error::kAmnf};

// What an absent device that answers shows: ready, ready with DRQ, nothing, busy and ready,
// the floating bus without DD7 and a diagnostic code.
constexpr uint8_t kPhantomStatus[] = {0x50, 0x58, 0x00, 0xD0, 0x7F, 0x01};

uint64_t splitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint64_t kNsPerMs = 1000000;

}  // namespace

const char* hostileKindName(HostileKind kind) {
    return kKindNames[static_cast<unsigned>(kind) % kHostileKinds];
}

bool hostileKindFromName(const std::string& name, HostileKind* kind) {
    for (unsigned k = 0; k < kHostileKinds; ++k) {
        if (name == kKindNames[k]) {
            *kind = static_cast<HostileKind>(k);
            return true;
        }
    }
    return false;
}

// Starts from a blank unit: a second call drops the current plan, the latched registers and the
// place in the stream, but keeps the events and counts.
void HostileBus::enable(unsigned unit, const HostileParams& params) {
    Unit& u = units_[unit & 1];
    u = Unit{};
    u.enabled = true;
    u.params = params;
    // Each unit has a stream of its own, so the master's accesses do not move the slave's.
    u.state = params.seed ^ (0xD1B54A32D192ED03ull * (unit + 1));
}

uint64_t HostileBus::draw(Unit& u) {
    return splitMix(u.state);
}

// Two draws: the first picks the band, the second the length. 60% last 1-200 ms, 30% last 200-3199
// ms and 10% last 3000-22999 ms; band 75 with a remainder of 500 gives 700 ms.
uint64_t HostileBus::spanMs(Unit& u) {
    const unsigned band = below(u, 100);
    if (band < 60) return 1 + below(u, 200);
    if (band < 90) return 200 + below(u, 3000);
    return 3000 + below(u, 20000);
}

bool HostileBus::pickKind(Unit& u, HostileKind* kind) {
    HostileKind enabled[kHostileKinds];
    unsigned n = 0;
    for (unsigned k = 0; k < kHostileKinds; ++k) {
        const auto candidate = static_cast<HostileKind>(k);
        if (candidate != HostileKind::Phantom && u.params.has(candidate)) enabled[n++] = candidate;
    }
    // Returns before drawing, so an empty choice does not move the stream.
    if (n == 0) return false;
    *kind = enabled[below(u, n)];
    return true;
}

void HostileBus::record(unsigned unit, HostileKind kind, uint8_t opcode, uint64_t value) {
    // Counting goes on after the event list is full, so a count can exceed the events listed.
    ++counts_[static_cast<unsigned>(kind)];
    if (events_.size() < kMaxEvents) events_.push_back({unit, kind, opcode, value});
}

void HostileBus::commandWritten(unsigned unit, bool present, uint8_t opcode) {
    Unit& u = units_[unit & 1];
    if (!u.enabled) return;
    if (present) {
        plan(u, unit & 1, opcode);
    } else {
        planPhantom(u, unit & 1, opcode);
    }
}

void HostileBus::absentSelected(unsigned unit) {
    Unit& u = units_[unit & 1];
    if (u.enabled) planPhantom(u, unit & 1, 0);
}

void HostileBus::plan(Unit& u, unsigned unit, uint8_t opcode) {
    // A new plan cancels what the previous command left, even if the dice then choose no
    // misbehaviour.
    u.active = false;
    u.gone = false;
    if (!chance(u, u.params.percent)) return;
    HostileKind kind;
    if (!pickKind(u, &kind)) return;
    u.active = true;
    u.kind = kind;
    const uint64_t now = clock_.nowNs();
    uint64_t value = 0;
    switch (kind) {
        case HostileKind::Busy:
        case HostileKind::Drq:
            value = spanMs(u);
            u.untilNs = now + value * kNsPerMs;
            break;
        case HostileKind::Error: {
            // One slot beyond the table stands for a random value: picks 0-5 take an entry, 6
            // draws 1-255, so the error register is never zero.
            const unsigned pick = below(u, sizeof kErrorBits + 1);
            u.errorBits = pick < sizeof kErrorBits ? kErrorBits[pick]
                                                   : static_cast<uint8_t>(1 + below(u, 255));
            value = u.errorBits;
            break;
        }
        case HostileKind::Vanish:
            // With 0 the device drops off at the next status or data access; at most 39 accesses
            // go through first.
            u.accessesLeft = below(u, 40);
            value = spanMs(u);
            u.untilNs = value * kNsPerMs;  // how long it stays away, from when it goes
            break;
        // The remaining kinds need no deadline and last until the next command or a reset.
        default:
            break;
    }
    record(unit, kind, opcode, value);
}

void HostileBus::planPhantom(Unit& u, unsigned unit, uint8_t opcode) {
    // The kind is tested first, so a unit without phantoms makes no draw here. Each selection
    // decides afresh, and a phantom that answered before may fall silent.
    u.phantom = u.params.has(HostileKind::Phantom) && chance(u, u.params.percent);
    if (!u.phantom) return;
    const unsigned pick = below(u, sizeof kPhantomStatus + 1);
    u.phantomStatus =
        pick < sizeof kPhantomStatus ? kPhantomStatus[pick] : static_cast<uint8_t>(draw(u));
    record(unit, HostileKind::Phantom, opcode, u.phantomStatus);
}

// The streams, latched registers and counts survive, so later draws continue the sequence instead
// of repeating it.
void HostileBus::reset() {
    for (Unit& u : units_) {
        u.active = false;
        u.gone = false;
        u.phantom = false;
    }
}

void HostileBus::countAccess(Unit& u) {
    if (!u.active || u.kind != HostileKind::Vanish) return;
    if (u.gone) {
        if (clock_.nowNs() >= u.untilNs) {
            u.gone = false;
            u.active = false;
        }
        return;
    }
    if (u.accessesLeft > 0) {
        --u.accessesLeft;
        return;
    }
    u.gone = true;
    // Until now untilNs held only a length; adding the clock makes it a deadline. A 700 ms absence
    // starting at 5000 ms ends at 5700 ms.
    u.untilNs += clock_.nowNs();
}

bool HostileBus::vanished(unsigned unit) {
    Unit& u = units_[unit & 1];
    // Leaves before countAccess while the device is present, so asking does not use up its
    // remaining accesses.
    if (!u.gone) return false;
    countAccess(u);  // it may be time to come back
    return u.gone;
}

uint8_t HostileBus::status(unsigned unit, uint8_t real) {
    Unit& u = units_[unit & 1];
    if (!u.enabled) return real;
    const uint64_t r = draw(u);  // one draw per read, whatever the state: the stream stays put
    if (u.phantom) return u.phantomStatus;
    countAccess(u);
    if (u.gone) return 0xFF;
    if (!u.active) return real;
    switch (u.kind) {
        case HostileKind::Busy:
            if (clock_.nowNs() < u.untilNs)
                return static_cast<uint8_t>(status::kBsy | (real & (status::kDrdy | status::kDsc)));
            u.active = false;
            return real;
        case HostileKind::Drq:
            // A real BSY passes unchanged; DRQ flickers only once the device itself is no longer
            // busy.
            if (real & status::kBsy) return real;
            if (clock_.nowNs() >= u.untilNs) {
                u.active = false;
                return real;
            }
            return static_cast<uint8_t>((real & ~status::kDrq) | ((r & 1) ? status::kDrq : 0));
        case HostileKind::Error:
            // ERR waits until the real device has finished and has no data left to transfer.
            if (real & (status::kBsy | status::kDrq)) return real;
            return static_cast<uint8_t>(real | status::kErr);
        case HostileKind::Glitch:
            // The low three bits select one read in eight, and separate bits supply the byte.
            return (r & 7) == 0 ? static_cast<uint8_t>(r >> 8) : real;
        default:
            return real;
    }
}

uint8_t HostileBus::registerRead(unsigned unit, unsigned offset, uint8_t real) {
    Unit& u = units_[unit & 1];
    if (!u.enabled) return real;
    const uint64_t r = draw(u);
    if (u.phantom) return (r & 3) == 0 ? static_cast<uint8_t>(r >> 8) : u.latched[offset & 7];
    // Register reads do not call countAccess, so they neither bring the drop nearer nor end the
    // absence.
    if (u.gone) return 0xFF;
    if (!u.active) return real;
    if (u.kind == HostileKind::Registers && (r & 1)) return static_cast<uint8_t>(r >> 8);
    // Reading the features offset returns the error register, which is where the planned bits
    // belong.
    if (u.kind == HostileKind::Error && offset == reg::kFeatures) return u.errorBits;
    return real;
}

void HostileBus::phantomWrite(unsigned unit, unsigned offset, uint8_t value) {
    units_[unit & 1].latched[offset & 7] = value;
}

void HostileBus::dataRead(unsigned unit, uint8_t* data, size_t bytes) {
    Unit& u = units_[unit & 1];
    if (!u.enabled) return;
    const uint64_t r = draw(u);
    if (u.phantom) {
        uint64_t noise = r;
        for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(splitMix(noise));
        return;
    }
    countAccess(u);
    if (u.gone) {
        std::memset(data, 0xFF, bytes);
        return;
    }
    if (!u.active || u.kind != HostileKind::Data) return;
    // About one byte in 32 changed; a stream of its own per access keeps the unit's stream to
    // one draw however long the transfer.
    uint64_t noise = r;
    for (size_t i = 0; i < bytes; ++i) {
        const uint64_t z = splitMix(noise);
        // Setting bit 0 keeps the mask nonzero, so a chosen byte really changes: 40h becomes a
        // mask of 41h.
        if ((z & 31) == 0) data[i] ^= static_cast<uint8_t>((z >> 8) | 1);
    }
}

}  // namespace sim
