// A hostile channel: between the host and the devices of one ATA channel, it makes them
// misbehave the way failing drives, bad cables and dying controllers do, at random but the same
// way every time for a seed. The drive model below it stays correct; what the host reads is what
// goes wrong:
//   - busy:      BSY stays up long after the command is done (milliseconds to many seconds);
//   - drq:       DRQ comes and goes at random, with or without data behind it;
//   - error:     ERR at the end of a command that went well, with a random error register;
//   - registers: the error, count, LBA and device registers read random values;
//   - data:      bytes of the data port read changed;
//   - vanish:    the device drops off the bus in the middle of a command: every register reads
//                the floating bus (FFh) and writes are lost, until a soft reset or until it comes
//                back by itself a while later;
//   - glitch:    single status reads return any byte at all;
//   - phantom:   an absent device answers: the status reads a plausible value (ready, DRQ, 00h)
//                and the registers latch or read noise, as with a bus that is not pulled down.
// A draw is made from the seed's stream at each command, each device selection, each status read
// and each data access, never from the time: the same accesses give the same misbehaviour. Only
// the lengths of the busy and vanish spans are machine time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace sim {

enum class HostileKind : uint8_t { Busy, Drq, Error, Registers, Data, Vanish, Glitch, Phantom };
inline constexpr unsigned kHostileKinds = 8;

// The name of a kind in a profile ("busy", "drq" ...) and back; false for an unknown name.
const char* hostileKindName(HostileKind kind);
bool hostileKindFromName(const std::string& name, HostileKind* kind);

struct HostileParams {
    uint64_t seed = 0;
    unsigned percent = 25;  // of the commands (and selections of an absent device) that misbehave
    uint32_t kinds = (1u << kHostileKinds) - 1;  // bit per HostileKind
    bool has(HostileKind k) const { return (kinds >> static_cast<unsigned>(k)) & 1; }
};

// One misbehaviour as it was chosen, for tests and for a user who wants to know what happened.
struct HostileEvent {
    unsigned unit = 0;
    HostileKind kind = HostileKind::Busy;
    uint8_t opcode = 0;  // the command it hit (0 for a selection of an absent device)
    uint64_t value = 0;  // busy/vanish: span in ms; error: the error bits; vanish: accesses first
    friend bool operator==(const HostileEvent&, const HostileEvent&) = default;
};

class HostileBus {
  public:
    explicit HostileBus(platform::Clock& clock) : clock_(clock) {}

    // Makes `unit` hostile with its own stream (a unit never enabled behaves).
    void enable(unsigned unit, const HostileParams& params);
    bool enabled(unsigned unit) const { return units_[unit & 1].enabled; }

    // The host wrote a command to `unit` (present: a device is there to take it).
    void commandWritten(unsigned unit, bool present, uint8_t opcode);
    // The host selected `unit` (a write of device/head), which is absent.
    void absentSelected(unsigned unit);
    // A soft reset: every device is back on the bus and behaves until its next command.
    void reset();

    // Whether `unit` is off the bus now (its registers float, writes to it are lost).
    bool vanished(unsigned unit);
    // Whether the absent `unit` answers now.
    bool phantom(unsigned unit) const { return units_[unit & 1].phantom; }

    // What the host reads, from what the device (or the bus) gave: the status register (primary
    // or alternate), another command-block register (offset 1-6), data bytes.
    uint8_t status(unsigned unit, uint8_t real);
    uint8_t registerRead(unsigned unit, unsigned offset, uint8_t real);
    void dataRead(unsigned unit, uint8_t* data, size_t bytes);
    // An absent unit that answers: what it latched (writes go to the phantom's registers).
    void phantomWrite(unsigned unit, unsigned offset, uint8_t value);

    // The misbehaviours chosen so far, in order (the first kMaxEvents of them), and how many
    // of each kind there were in all.
    const std::vector<HostileEvent>& events() const { return events_; }
    uint64_t count(HostileKind kind) const { return counts_[static_cast<unsigned>(kind)]; }
    static constexpr size_t kMaxEvents = 4096;

  private:
    struct Unit {
        bool enabled = false;
        HostileParams params;
        uint64_t state = 0;  // the unit's stream
        bool active = false;
        HostileKind kind = HostileKind::Busy;
        uint64_t untilNs = 0;       // busy, drq, vanish: when the misbehaviour ends
        uint32_t accessesLeft = 0;  // vanish: accesses before the device drops off
        bool gone = false;          // vanish: off the bus now
        uint8_t errorBits = 0;
        bool phantom = false;
        uint8_t phantomStatus = 0;
        uint8_t latched[8] = {};
    };
    uint64_t draw(Unit& u);
    unsigned below(Unit& u, unsigned n) { return static_cast<unsigned>(draw(u) % n); }
    bool chance(Unit& u, unsigned percent) { return below(u, 100) < percent; }
    // Picks one of the enabled kinds except phantom; false when none is enabled.
    bool pickKind(Unit& u, HostileKind* kind);
    void plan(Unit& u, unsigned unit, uint8_t opcode);
    void planPhantom(Unit& u, unsigned unit, uint8_t opcode);
    void record(unsigned unit, HostileKind kind, uint8_t opcode, uint64_t value);
    // A status or data access: a device about to vanish counts it down; a vanished one whose
    // time is up comes back.
    void countAccess(Unit& u);
    // A span of machine time: mostly short, sometimes far past the host's patience.
    uint64_t spanMs(Unit& u);

    platform::Clock& clock_;
    Unit units_[2];
    std::vector<HostileEvent> events_;
    uint64_t counts_[kHostileKinds] = {};
};

}  // namespace sim
