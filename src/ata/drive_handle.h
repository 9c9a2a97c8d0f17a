// A drive handle: one ATA channel (its command block and control port), which of its two devices
// the commands go to, and the machine whose port bus carries them. The drive layer's register
// accesses, commands and waits go through one.
//
// Two handles on two different channels of one machine may be used from two threads at once:
// the port bus routes each port to its own channel model (its routing must not change while
// they run), and a handle keeps nothing outside itself. Two threads on the two devices of one
// channel may not: they share its registers. What a wait shares with the program (the register
// status line, the keyboard, the "Ожидание BSY" dialog) is for the program's current handle on the
// program's own thread: other handles' waits never refresh the status line, and a handle that
// works on a thread of its own is made unattended (runUnattended), so that its waits read no
// key and bring up no dialog. Each handle times its drive on a stopwatch of its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "ata/channel.h"
#include "ata/task_file.h"
#include "ata/tsc_stopwatch.h"
#include "platform/host_tsc.h"
#include "platform/port_bus.h"

namespace platform {
class Machine;
}  // namespace platform

// What a drive wait waits for.
enum class DriveCondition {
    kNotBusy,      // BSY clear
    kDataRequest,  // DRQ set: the drive offers or asks for data
};

// How a drive wait ended.
enum class WaitResult {
    kReady,     // the drive got there
    kTimedOut,  // the deadline passed first
    kEsc,       // the user pressed Esc
    kGivenUp,   // the user gave the command up in the "Ожидание BSY" dialog
};

// How long a wait may last: for ever, a number of BIOS ticks, or milliseconds on the time-stamp
// stopwatch. Each bounded wait looks at the drive once more after its time has passed, so a poll
// held up past the deadline (the host busy elsewhere) still sees a drive that finished in time;
// a deadline of 0 times out at once without looking.
class WaitDeadline {
  public:
    static WaitDeadline none() { return WaitDeadline(Kind::kNone, 0); }
    static WaitDeadline ticks(uint32_t biosTicks) { return WaitDeadline(Kind::kTicks, biosTicks); }
    // `ms` on the time-stamp stopwatch from the counter reading `startedAt` (tscRead units: a
    // handle's stopwatchStart, or a reading of the caller's own). Stopwatch waits measure the
    // drive: they leave the register status line alone. The counter's calibration must be
    // complete (tscStart completes a pending one; a job's threads start after it).
    static WaitDeadline stopwatchMs(double ms, uint32_t startedAt) {
        WaitDeadline deadline(Kind::kStopwatchMs, ms);
        deadline.startedAt_ = startedAt;
        return deadline;
    }
    // `ms` on the waiting handle's own stopwatch, started by the wait once its first status read
    // finds the drive not there yet. A drive there at once is not timed: no clock is read, and
    // the stopwatch stands at 0 (it starts at its next reading). A limit of 0 starts it and
    // times out without looking.
    static WaitDeadline ownStopwatchMs(double ms) {
        WaitDeadline deadline(Kind::kStopwatchMs, ms);
        deadline.startsStopwatch_ = true;
        return deadline;
    }

    enum class Kind { kNone, kTicks, kStopwatchMs };
    Kind kind() const { return kind_; }
    double amount() const { return amount_; }
    uint32_t startedAt() const { return startedAt_; }
    bool startsStopwatch() const { return startsStopwatch_; }

  private:
    WaitDeadline(Kind kind, double amount) : kind_(kind), amount_(amount) {}
    Kind kind_;
    double amount_;
    uint32_t startedAt_ = 0;
    bool startsStopwatch_ = false;
};

// Whether the user's Esc ends a wait (on an unattended handle: its stop flag, read where the
// keyboard would be).
enum class EscStops {
    kNo,        // the keyboard is not asked
    kEachPoll,  // asked after every status read; the other keys waiting are read and dropped
    kEachTick,  // asked once a tick (and every 256 polls on a clock that stands still); the
                // other keys stay waiting for the program
};

// What a wait calls once a BIOS tick while it goes on (a window that shows the time gone).
using WaitTick = std::function<void()>;

class DriveHandle {
  public:
    // A handle of its own on `ports` of `machine`'s bus.
    DriveHandle(const Channel& ports, platform::Machine& machine);
    DriveHandle(const DriveHandle&) = delete;
    DriveHandle& operator=(const DriveHandle&) = delete;

    Channel& ports() { return *ports_; }
    const Channel& ports() const { return *ports_; }
    bool current() const { return current_; }

    // Makes this a job's handle, for a thread of its own (never the current handle): its waits
    // read no key and ask nothing. Where Esc would end a wait, `*stop` turning true does (the
    // wait gives kEsc; nullptr: nothing stops them); where the "Ожидание BSY" dialog would come
    // up, the wait ends with kTimedOut. The BSY time-out is the settings' as they are now.
    void runUnattended(const std::atomic<bool>* stop);
    bool unattended() const { return unattended_; }
    // The stop flag given to runUnattended (nullptr: none).
    const std::atomic<bool>* stopFlag() const { return stop_; }

    // The handle's stopwatch over its machine's time-stamp counter: started, its start as a
    // counter reading (for WaitDeadline::stopwatchMs), and the milliseconds since. The current
    // handle's is the program's one (tscStart, tscElapsedMs), so its timing is as it always was.
    // After a wait on its own stopwatch that found the drive ready at once, the start is taken
    // at the next reading: stopwatchMs gives 0 then.
    // Start and reading are defined here: they are the edges of a timed command, and on a
    // machine that reads the host's counter they come down to the counter read itself.
    [[gnu::always_inline]] void startStopwatch() {
        stopwatchAtNextReading_ = false;
        if (current_) return startProgramStopwatch();
        stopwatchStart_ = readTscUnits();
    }
    uint32_t stopwatchStart();
    [[gnu::always_inline]] double stopwatchMs() {
        if (stopwatchAtNextReading_) [[unlikely]] {
            takeDeferredStart();
            return 0.0;
        }
        return tscUnitsToMs(static_cast<uint32_t>(readTscUnits() - stopwatchStart_));
    }

    // base + offset, read and written.
    uint8_t readRegister(uint16_t offset) { return bus().in8(ports_->port(offset)); }
    void writeRegister(uint16_t offset, uint8_t value) { bus().out8(ports_->port(offset), value); }
    // The device control register.
    void writeControl(uint8_t value) { bus().out8(ports_->control, value); }

    // The status register (which also clears the drive's pending interrupt), the error
    // register, and whether the status shows ERR: what is left after a command. They are
    // defined here, as are the waits' first look and the bus, so that a command's own code
    // around its port accesses stays short: on an emulated processor each instruction counts.
    [[gnu::always_inline]] uint8_t status() {
        lastStatus_ = bus().in8(ports_->statusPort);
        return lastStatus_;
    }
    uint8_t error() { return bus().in8(ports_->firstRegPort); }
    bool endedWithErr() { return (status() & ata_status::kErr) != 0; }
    // The status the handle read last: a wait's last poll, or status(). Right after a wait that
    // ended with BSY clear it is the drive's state at the end of the command (ERR, DRQ), so a
    // caller need not read the register again. Once data has moved it says BSY (not known).
    uint8_t lastStatus() const { return lastStatus_; }
    bool lastShowedErr() const { return (lastStatus_ & ata_status::kErr) != 0; }

    // The data register, 16 bits at a time, or as 16-bit and 32-bit string transfers.
    uint16_t readData16();
    void writeData16(uint16_t word);
    void readData16(uint16_t* words, size_t count);
    void writeData16(const uint16_t* words, size_t count);
    void readData32(uint32_t* words, size_t count);
    void writeData32(const uint32_t* words, size_t count);

    // Writes the command: a 28-bit one register by register from features to command; a 48-bit
    // one with each register's HOB byte just before its low byte (features, count, then the
    // three LBA HOB bytes and the three low ones), device/head and the command last. The
    // device bit is ORed into device/head. Nothing waits. Always inline: a scan's task file is
    // put together where it is sent, and so its bytes go from the builder straight to the ports,
    // with no copy in memory and no call between them.
    [[gnu::always_inline]] void issue(const TaskFile& file) {
        const uint8_t device = static_cast<uint8_t>(file.device | ports_->deviceSelect());
        // The bus and the ports are looked up once for the whole task file: on an emulated
        // processor every instruction around a port access counts.
        platform::PortBus& bus = this->bus();
        const uint16_t base = ports_->base;
        const auto at = [base](uint16_t offset) { return static_cast<uint16_t>(base + offset); };
        if (file.ext) {
            bus.out8(at(ata_port::kFeatures), file.hob.features);
            bus.out8(at(ata_port::kFeatures), file.features);
            bus.out8(at(ata_port::kSectorCount), file.hob.count);
            bus.out8(at(ata_port::kSectorCount), file.count);
            bus.out8(at(ata_port::kLbaLow), file.hob.lbaLow);
            bus.out8(at(ata_port::kLbaMid), file.hob.lbaMid);
            bus.out8(at(ata_port::kLbaHigh), file.hob.lbaHigh);
        } else {
            bus.out8(at(ata_port::kFeatures), file.features);
            bus.out8(at(ata_port::kSectorCount), file.count);
        }
        bus.out8(at(ata_port::kLbaLow), file.lbaLow);
        bus.out8(at(ata_port::kLbaMid), file.lbaMid);
        bus.out8(at(ata_port::kLbaHigh), file.lbaHigh);
        bus.out8(at(ata_port::kDeviceHead), device);
        bus.out8(at(ata_port::kCommand), file.command);
    }

    // Software reset: SRST (with nIEN clear) for `milliseconds`, then released; not waited for.
    void softReset(unsigned milliseconds);
    // Lets `milliseconds` pass on the handle's machine.
    void pause(unsigned milliseconds);
    // The BIOS tick count of the handle's machine (at the rate its system timer runs).
    uint32_t ticksNow();

    // Polls until `condition` holds, the deadline passes, or Esc (as `esc` says).
    [[gnu::always_inline]] WaitResult wait(DriveCondition condition, WaitDeadline deadline,
                                           EscStops esc) {
        return poll(condition, deadline, esc, false).result;
    }
    // The same, calling `eachTick` whenever the BIOS tick count has moved on since the wait
    // began or since the last call, after the status read and the refresh of the status line
    // (so at most once a tick, and never once the condition holds). An empty one is not called.
    WaitResult wait(DriveCondition condition, WaitDeadline deadline, EscStops esc,
                    const WaitTick& eachTick);

    // The wait of an ordinary command: bounded by the BSY time-out of the settings, Esc asked
    // once a tick (not at all while an AtaEscBetweenCommands of this handle lives); after
    // either, the "Ожидание BSY" dialog: wait on (until ready, or Esc), give the command up, or
    // leave the program (exit code 8). Never kTimedOut, except on an unattended handle, which
    // has no dialog: kReady, kTimedOut or kEsc (its stop flag).
    WaitResult waitOrAsk(DriveCondition condition);

    // The surface tests' wait: windows of the BSY time-out, Esc asked on every poll; after each
    // window the dialog: wait on (another window), give up, or leave the program. Unattended:
    // one window, then kTimedOut; kEsc when the stop flag is set.
    WaitResult waitNotBusyAskingEachWindow();

  private:
    friend DriveHandle& currentDrive();
    friend class AtaEscBetweenCommands;
    // The program's current handle: ports of its own (changed in place by the channel choice),
    // the current machine.
    struct CurrentTag {};
    explicit DriveHandle(CurrentTag);
    [[gnu::always_inline]] platform::PortBus& bus() {
        return bus_ != nullptr ? *bus_ : *platform::currentBus;
    }
    platform::Machine& machine();
    // One status read and whether the wait is over.
    [[gnu::always_inline]] bool reached(DriveCondition condition, uint8_t& status) {
        status = this->status();
        if (condition == DriveCondition::kNotBusy) return (status & ata_status::kBsy) == 0;
        return (status & ata_status::kDrq) != 0;
    }
    [[gnu::always_inline]] uint32_t readTscUnits() {
        return static_cast<uint32_t>((hostTsc_ ? platform::hostReadTsc() : machineTsc()) >> 4);
    }
    uint64_t machineTsc();
    void startProgramStopwatch();
    // The stopwatch of a command that ended before its first status read: started at its next
    // reading, so that nothing reads the counter now.
    void startStopwatchAtNextReading() {
        stopwatchAtNextReading_ = true;
        if (current_) tscStartAtNextReading();
    }
    void takeDeferredStart();
    void dataMoved();
    // How a poll ended, the ticks it counted and the last status it read.
    struct Polled {
        WaitResult result;
        uint32_t ticks;
        uint8_t status;
    };
    // `zeroLooks`: a deadline of 0 still reads the status once. `eachTick`: as wait's.
    // A drive that is there at the first look is not timed: the clocks are read only once the
    // wait has to wait, which on a fast drive is most commands. The wait's time counts from
    // that first look.
    // Always inline, as the task file's writes are: a scan's per-command path is then its port
    // accesses with no call between them.
    [[gnu::always_inline]] Polled poll(DriveCondition condition, WaitDeadline deadline,
                                       EscStops esc, bool zeroLooks,
                                       const WaitTick* eachTick = nullptr) {
        // A limit of 0 has passed whatever the clock says.
        if (deadline.kind() != WaitDeadline::Kind::kNone && deadline.amount() <= 0 && !zeroLooks)
            return timedOutAtOnce(deadline);
        Polled out{WaitResult::kReady, 0, ata_status::kBsy};
        if (reached(condition, out.status)) {
            if (deadline.startsStopwatch()) startStopwatchAtNextReading();
            return out;
        }
        return pollOn(condition, deadline, esc, eachTick, out.status);
    }
    // A deadline of 0 that does not look.
    Polled timedOutAtOnce(WaitDeadline deadline);
    // The rest of a poll whose first look found the drive not there yet (`status`).
    Polled pollOn(DriveCondition condition, WaitDeadline deadline, EscStops esc,
                  const WaitTick* eachTick, uint8_t status);
    // Whether the user (or the job) wants the wait stopped, as `esc` asks it.
    bool escOnEachPoll();
    bool escWaiting();
    uint32_t bsyLimitTicks() const;

    Channel own_;
    Channel* ports_;
    platform::Machine* machine_;        // nullptr: the current machine
    platform::PortBus* bus_ = nullptr;  // machine_'s bus; nullptr: the current machine's
    bool current_;
    bool hostTsc_ = false;  // machine_ reads the host's counter (the current handle: never taken)
    bool unattended_ = false;
    const std::atomic<bool>* stop_ = nullptr;
    uint32_t unattendedBsyLimit_ = 0;
    int escBetweenCommands_ = 0;  // AtaEscBetweenCommands alive on this handle
    uint32_t stopwatchStart_ = 0;
    bool stopwatchAtNextReading_ = false;
    uint8_t lastStatus_ = ata_status::kBsy;
};

// The program's current handle: the one channel the program works on (the command-line preset or
// the settings' channel at start, then the one chosen with Alt-L; its ports() are changed in
// place). It talks to the current machine, and its waits keep the register status line up to
// date. The windows and the shell pass it to the command code, which takes a handle.
DriveHandle& currentDrive();
