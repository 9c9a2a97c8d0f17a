#include "ata/drive_handle.h"

#include <algorithm>

#include "ata/bsy_wait_prompt.h"
#include "ata/key_poll_gate.h"
#include "ata/status_refresh.h"
#include "ata/tsc_stopwatch.h"
#include "ata/wait_rules.h"
#include "platform/host_tsc.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "services/config.h"
#include "services/program_exit.h"

namespace {

constexpr int kEsc = 27;
// On a machine whose tick count is dear to read, the longest run of polls between two readings:
// a tick limit passes once a tick, and this many status reads of a real drive take far less.
constexpr uint32_t kMostPollsPerTickReading = 64;

// The poll at which the next tick reading is due after one at `poll` (counted from 0): every
// poll, or on a dear count the 1st, 2nd, 4th, 8th ... and then every kMostPollsPerTickReading-th,
// so that a short wait still sees its ticks soon.
uint32_t nextTickReading(uint32_t poll, bool dear) {
    if (!dear || poll == 0) return poll + 1;
    return poll + std::min(poll, kMostPollsPerTickReading);
}

// Device control as the program always writes it: bit 3 set (old drives expect it), nIEN clear.
constexpr uint8_t kControlBase = 0x08;

}  // namespace

DriveHandle& currentDrive() {
    static DriveHandle handle{DriveHandle::CurrentTag{}};
    return handle;
}

DriveHandle::DriveHandle(const Channel& ports, platform::Machine& machine)
    : own_(ports),
      ports_(&own_),
      machine_(&machine),
      bus_(&machine.bus()),
      current_(false),
      hostTsc_(machine.readsHostTsc()) {}

DriveHandle::DriveHandle(CurrentTag) : ports_(&own_), machine_(nullptr), current_(true) {}

void DriveHandle::runUnattended(const std::atomic<bool>* stop) {
    unattended_ = true;
    stop_ = stop;
    unattendedBsyLimit_ = ataBsyLimitTicks();
}

uint32_t DriveHandle::bsyLimitTicks() const {
    return unattended_ ? unattendedBsyLimit_ : ataBsyLimitTicks();
}

// Esc for a wait that asks on every poll: the other keys waiting are read and dropped.
bool DriveHandle::escOnEachPoll() {
    if (unattended_) return stop_ != nullptr && stop_->load(std::memory_order_relaxed);
    return kbhit() && getch() == kEsc;
}

// Esc for a wait that asks once a tick: the other keys stay waiting.
bool DriveHandle::escWaiting() {
    if (unattended_) return stop_ != nullptr && stop_->load(std::memory_order_relaxed);
    return takeWaitingKey(kEsc);
}

void DriveHandle::startProgramStopwatch() {
    tscStart();
    stopwatchStart_ = static_cast<uint32_t>(tscStartValue);
}

void DriveHandle::takeDeferredStart() {
    if (!stopwatchAtNextReading_) return;
    stopwatchAtNextReading_ = false;
    if (current_) {
        tscElapsedMs();  // takes the program's deferred start, unless it was started since
        stopwatchStart_ = static_cast<uint32_t>(tscStartValue);
        return;
    }
    stopwatchStart_ = readTscUnits();
}

uint32_t DriveHandle::stopwatchStart() {
    takeDeferredStart();
    return stopwatchStart_;
}

platform::Machine& DriveHandle::machine() {
    return machine_ ? *machine_ : platform::machine();
}

uint32_t DriveHandle::ticksNow() {
    return machine().biosClock().ticks();
}

// Data moved: the drive's DRQ (and BSY between blocks) may have changed since the status was
// read, so the last one no longer tells what the drive shows.
void DriveHandle::dataMoved() {
    lastStatus_ = ata_status::kBsy;
}

uint16_t DriveHandle::readData16() {
    dataMoved();
    return bus().in16(ports_->port(ata_port::kData));
}

void DriveHandle::writeData16(uint16_t word) {
    dataMoved();
    bus().out16(ports_->port(ata_port::kData), word);
}

void DriveHandle::readData16(uint16_t* words, size_t count) {
    dataMoved();
    bus().ins16(ports_->port(ata_port::kData), words, count);
}

void DriveHandle::writeData16(const uint16_t* words, size_t count) {
    dataMoved();
    bus().outs16(ports_->port(ata_port::kData), words, count);
}

void DriveHandle::readData32(uint32_t* words, size_t count) {
    dataMoved();
    bus().ins32(ports_->port(ata_port::kData), words, count);
}

void DriveHandle::writeData32(const uint32_t* words, size_t count) {
    dataMoved();
    bus().outs32(ports_->port(ata_port::kData), words, count);
}

void DriveHandle::softReset(unsigned milliseconds) {
    writeControl(ata_control::kSrst | kControlBase);
    pause(milliseconds);
    writeControl(kControlBase);
}

void DriveHandle::pause(unsigned milliseconds) {
    machine().clock().sleepNs(static_cast<uint64_t>(milliseconds) * 1000000u);
}

DriveHandle::Polled DriveHandle::timedOutAtOnce(WaitDeadline deadline) {
    if (deadline.startsStopwatch()) startStopwatch();
    return Polled{WaitResult::kTimedOut, 0, ata_status::kBsy};
}

DriveHandle::Polled DriveHandle::pollOn(DriveCondition condition, WaitDeadline deadline,
                                        EscStops esc, const WaitTick* eachTick, uint8_t status) {
    using Kind = WaitDeadline::Kind;
    const Kind kind = deadline.kind();
    const bool countsTicks =
        kind == Kind::kTicks || esc == EscStops::kEachTick || eachTick != nullptr;
    const bool startsStopwatch = deadline.startsStopwatch();
    Polled out{WaitResult::kTimedOut, 0, status};
    const uint32_t tickStart = countsTicks ? ticksNow() : 0;
    const bool dearTicks = countsTicks && machine().tickReadsDear();
    uint32_t polls = 0, tickReadingAt = 0;
    if (startsStopwatch) startStopwatch();
    // The stopwatch time is summed poll by poll: one step between two readings is far shorter
    // than the counter's 32-bit window, so a deadline longer than the window still passes.
    uint32_t tscLast = startsStopwatch ? stopwatchStart_ : deadline.startedAt();
    uint64_t tscUnits = 0;
    // kEachTick asks the keyboard through the gate, not on every status read.
    KeyPollGate keys;
    uint32_t tickCalledAt = 0;  // the tick the wait began in counts as seen
    for (bool looked = true;; looked = false, ++polls) {
        if (countsTicks && polls == tickReadingAt) {
            out.ticks = ticksBetween(tickStart, ticksNow());
            tickReadingAt = nextTickReading(polls, dearTicks);
        }
        bool late = false;
        if (kind == Kind::kTicks) {
            late = out.ticks >= deadline.amount();
        } else if (kind == Kind::kStopwatchMs) {
            const uint32_t now = readTscUnits();
            tscUnits += static_cast<uint32_t>(now - tscLast);
            tscLast = now;
            late = tscUnitsToMs(tscUnits) >= deadline.amount();
        }
        // The first pass already has the look taken before the clocks were read, unless a limit
        // passed meanwhile (a host stall, or a machine sped up a millionfold): then one last
        // look, as on every later pass, still sees a drive that finished in time. A limit of 0
        // had that look already: it is the window's one look.
        const bool lastLook = late && deadline.amount() > 0;
        if ((!looked || lastLook) && reached(condition, out.status)) {
            out.result = WaitResult::kReady;
            return out;
        }
        // Past the deadline only a wait that asks on every poll asks once more.
        bool escNow = false;
        if (esc == EscStops::kEachPoll) {
            escNow = escOnEachPoll();
        } else if (esc == EscStops::kEachTick && !late && keys.due(out.ticks)) {
            escNow = escWaiting();
        }
        if (escNow) {
            out.result = WaitResult::kEsc;
            return out;
        }
        if (late) return out;
        // Stopwatch waits time the drive; the others show the user its registers.
        // The line shows the status this poll read: one read per poll.
        if (current_ && kind != Kind::kStopwatchMs) refreshRegisterStatus(out.status);
        if (eachTick && out.ticks != tickCalledAt) {
            tickCalledAt = out.ticks;
            (*eachTick)();
        }
    }
}

uint64_t DriveHandle::machineTsc() {
    return machine().readTsc();
}

WaitResult DriveHandle::wait(DriveCondition condition, WaitDeadline deadline, EscStops esc,
                             const WaitTick& eachTick) {
    return poll(condition, deadline, esc, false, eachTick ? &eachTick : nullptr).result;
}

WaitResult DriveHandle::waitOrAsk(DriveCondition condition) {
    // A job whose commands must run whole (AtaEscBetweenCommands) reads Esc, or its stop flag,
    // between them; the BSY time-out still asks. A job's handle has no dialog: its time-out and
    // its stop end the wait.
    const EscStops esc = escBetweenCommands_ != 0 ? EscStops::kNo : EscStops::kEachTick;
    const Polled polled = poll(condition, WaitDeadline::ticks(bsyLimitTicks()), esc, false);
    if (polled.result == WaitResult::kReady || unattended_) return polled.result;
    // The dialog names what the drive has not done: a drive still busy has not got as far as
    // DRQ. After Esc it gives the time actually waited.
    const DriveWaitFor waitedFor =
        (polled.status & ata_status::kBsy) != 0 || condition == DriveCondition::kNotBusy
            ? DriveWaitFor::kBsyClear
            : DriveWaitFor::kDataRequest;
    const unsigned seconds = polled.result == WaitResult::kEsc
                                 ? static_cast<unsigned>(polled.ticks * 10 / 182)  // 18.2 ticks/s
                                 : static_cast<unsigned>(configRecord.bsyTimeout);
    switch (promptBsyWait(seconds, waitedFor)) {
        case BsyWaitChoice::kWaitOn:
            return wait(condition, WaitDeadline::none(), EscStops::kEachPoll);
        case BsyWaitChoice::kAbandon:
            return WaitResult::kGivenUp;
        case BsyWaitChoice::kEmergencyExit:
            emergencyExit();
    }
    return WaitResult::kGivenUp;
}

WaitResult DriveHandle::waitNotBusyAskingEachWindow() {
    for (;;) {
        const WaitResult result =
            poll(DriveCondition::kNotBusy, WaitDeadline::ticks(bsyLimitTicks()),
                 EscStops::kEachPoll, true)
                .result;
        if (result != WaitResult::kTimedOut || unattended_) return result;
        switch (promptBsyWait(configRecord.bsyTimeout)) {
            case BsyWaitChoice::kWaitOn:
                continue;
            case BsyWaitChoice::kAbandon:
                return WaitResult::kGivenUp;
            case BsyWaitChoice::kEmergencyExit:
                emergencyExit();
        }
    }
}
