/*
 * Builds a simulated disk or packet device from a profile and carries it through commands, data
 * blocks, resets and power cycles. A command write fills in the start state and schedules a step.
 * Host accesses call poll(), which runs the steps that are due, and each step either schedules
 * another, opens a data block or completes the command. All of this shares one pending step, one
 * event time and one status byte, so a step has to set its successor before it returns or end the
 * command. init() derives the working state from the IDENTIFY words, and that order matters
 * because later parts read what earlier ones set.
 */
#include "sim/drive.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "sim/atapi_unit.h"
#include "sim/command_table.h"
#include "sim/hex_file.h"
#include "sim/identify_commands.h"
#include "sim/nv_state.h"
#include "sim/printable_text.h"
#include "sim/small_file.h"

namespace sim {

namespace {
void abortStep(Drive& d) {
    d.abort();
}
}  // namespace

// The ATA buffer starts at two sectors and init() enlarges it for multiple-sector blocks. The
// timing model is provisional too: init() builds it again once the IDENTIFY words have given the
// capacity.
Drive::Drive(const DriveProfile& profile, platform::Clock& clock)
    : profile_(profile),
      clock_(clock),
      table_(profile.atapi ? atapiCommandTable() : ataCommandTable()),
      buffer_(profile.atapi ? 65536 : 512 * 2),
      pollRest_(clock),
      timing_(profile.timing, std::max(profile.nativeSectors, profile.sectors)) {}

Drive::~Drive() = default;

std::unique_ptr<Drive> Drive::create(const DriveProfile& profile, platform::Clock& clock,
                                     std::string* error) {
    // The constructor is private, so std::make_unique cannot be used here. If init() fails, the
    // half-built drive is destroyed and the caller gets null with the reason in `error`.
    std::unique_ptr<Drive> d(new Drive(profile, clock));
    if (!d->init(error)) return nullptr;
    return d;
}

bool Drive::init(std::string* error) {
    DriveProfile& p = profile_;
    if (!p.image.empty() && !p.atapi) {
        auto image = ImageMedium::open(p.image, p.imageReadOnly, error);
        if (!image) return false;
        if (p.sectors == 0 && p.identifyFile.empty()) {
            // The image size decides the capacity only when the profile gives neither a sector
            // count nor an IDENTIFY file. This has to happen before buildAtaIdentify() reads the
            // profile.
            p.sectors = image->fileSectors();
            // An image shorter than a sector would make a drive of no sectors, which no profile
            // may describe ('sectors 0' is refused as well).
            if (p.sectors == 0) {
                if (error)
                    *error = "image " + printableText(p.image) +
                             " holds no whole sector: give the drive 'sectors N'";
                return false;
            }
            if (p.sectors > 0x0FFFFFFF && !p.lba48) {
                if (error)
                    *error = "image " + printableText(p.image) + " has " +
                             std::to_string(p.sectors) +
                             " sectors: more than 268435455 sectors need 'lba48 yes'";
                return false;
            }
        }
        medium_ = std::move(image);
    } else {
        // Packet devices get a sparse medium as well, so medium() has an object to dereference for
        // either kind of drive.
        medium_ = std::make_unique<SparseMedium>();
    }
    if (!p.identifyFile.empty()) {
        if (!readHexWords(p.identifyFile, identify_.data(), identify_.size(), error)) return false;
    } else {
        identify_ = p.atapi ? buildPacketIdentify(p) : buildAtaIdentify(p);
    }
    const IdentifyWords& w = identify_;

    // The drive follows its IDENTIFY data: capacity, features and security state come from it.
    uint64_t sectors = bit(w[idw::kCommandSet2], idbit::kLba48)
                           ? identifyQword(w, idw::kLba48Sectors)
                           : identifyDword(w, idw::kLba28Sectors);
    // With no LBA capacity in the words, the default geometry gives it, for example 1024 x 16 x 63
    // = 1032192 sectors. The cast makes the product 64 bits wide.
    if (sectors == 0)
        sectors = static_cast<uint64_t>(w[idw::kDefaultCylinders]) * w[idw::kDefaultHeads] *
                  w[idw::kDefaultSectorsPerTrack];
    if (p.atapi) sectors = 0;
    address_.sectors = address_.nonVolatileSectors = sectors;
    // The native capacity is kept from falling below the user capacity, even when the profile
    // names a smaller one or none.
    address_.nativeSectors = std::max(p.nativeSectors, sectors);
    // A packet device has zero sectors at this point, so the model is given at least one.
    timing_ = TimingModel(p.timing, std::max<uint64_t>(address_.nativeSectors, 1));

    FeatureState f;
    f.writeCache = bit(w[idw::kEnabled1], idbit::kWriteCache);
    f.lookAhead = bit(w[idw::kEnabled1], idbit::kLookAhead);
    f.aamEnabled =
        bit(w[idw::kCommandSet2], idbit::kAamSet) && bit(w[idw::kEnabled2], idbit::kAamSet);
    f.aamLevel = static_cast<uint8_t>(w[idw::kAam]);
    f.apmEnabled = bit(w[idw::kCommandSet2], idbit::kApm) && bit(w[idw::kEnabled2], idbit::kApm);
    f.apmLevel = static_cast<uint8_t>(w[idw::kApmLevel]);
    // Counting down makes the lowest selected bit win: with bits for modes 5 and 2 both set, the
    // result is 2. With none set, the mode stays -1.
    for (int m = 7; m >= 0; --m)
        if (bit(w[idw::kUdmaModes], idbit::kModeSelected + m)) f.udmaMode = m;
    for (int m = 2; m >= 0; --m)
        if (bit(w[idw::kMwdmaModes], idbit::kModeSelected + m)) f.mwdmaMode = m;
    // READ/WRITE MULTIPLE: the block size of word 47 and the setting of word 59 at power on.
    multipleMax_ = p.atapi ? 0 : w[idw::kMultipleMax] & 0xFF;
    // startDataPhase() cuts a block to the buffer size, so the buffer must hold the largest
    // multiple block: 16 sectors need 8192 bytes, while 1 sector leaves the initial 1024.
    if (multipleMax_ > 0) buffer_.resize(std::max<size_t>(buffer_.size(), multipleMax_ * 512u));
    if (bit(w[idw::kMultipleSetting], idbit::kMultipleValid) &&
        multipleCountSupported(w[idw::kMultipleSetting] & 0xFF))
        f.multipleCount = w[idw::kMultipleSetting] & 0xFF;
    // The CHS translation of words 54-56 when word 53 says they are valid, else the default one.
    bool current = bit(w[idw::kFieldValidity], idbit::kChsValid) && w[idw::kCurrentHeads] != 0 &&
                   w[idw::kCurrentSectorsPerTrack] != 0;
    unsigned heads = current ? w[idw::kCurrentHeads] : w[idw::kDefaultHeads],
             spt = current ? w[idw::kCurrentSectorsPerTrack] : w[idw::kDefaultSectorsPerTrack];
    // setChsTranslation() writes into features_, so features_ must be filled first. The defaults
    // are copied again afterwards so that they include the translation.
    defaultFeatures_ = features_ = f;
    if (!p.atapi) setChsTranslation(heads, spt);
    defaultFeatures_ = features_;

    bool securitySupported = bit(w[idw::kCommandSet1], idbit::kSecurity) && !p.atapi;
    security_.configure(securitySupported,
                        bit(w[idw::kSecurityStatus], idbit::kSecurityEnhancedErase));
    if (securitySupported) security_.setMasterRevision(w[idw::kMasterRevision]);
    if (!p.masterPassword.empty())
        security_.setMasterPassword(SecurityState::passwordFromText(p.masterPassword));
    // A password in the profile enables security. Without one, the enabled bit counts only when
    // the words came from an IDENTIFY file.
    bool enabled =
        p.userPassword.has_value() ||
        (!p.identifyFile.empty() && bit(w[idw::kSecurityStatus], idbit::kSecurityEnabled));
    if (securitySupported && enabled) {
        security_.setUserPassword(
            SecurityState::passwordFromText(p.userPassword.value_or("")),
            p.securityMaximum || bit(w[idw::kSecurityStatus], idbit::kSecurityLevelMaximum));
        // When the profile has a password, its own locked flag decides and the IDENTIFY bit is not
        // consulted.
        bool locked = p.userPassword ? p.securityLocked
                                     : bit(w[idw::kSecurityStatus], idbit::kSecurityLocked);
        // The lock is entered through the same call that Drive::powerOn() makes for a power cycle,
        // so the user password has to be set before it.
        if (locked) security_.powerOn();
    }
    if (securitySupported &&
        (p.securityFrozen || bit(w[idw::kSecurityStatus], idbit::kSecurityFrozen)))
        security_.setFrozen(true);

    if (!p.atapi) {
        // SMART state is set up for ATA drives only, which is why logFailure() returns early for
        // packet devices.
        if (!smart_.init(p, sectors, error)) return false;
        smart_.setEnabled(bit(w[idw::kCommandSet1], idbit::kSmart) &&
                          bit(w[idw::kEnabled1], idbit::kSmart));
    } else {
        atapi_ = std::make_unique<AtapiUnit>(p);
    }
    if (!p.nvStateFile.empty() && !p.atapi) {
        // Read as the profile's other files are: a folder, a device or a FIFO is refused before
        // a byte is read. A missing file (the first run) or one that holds no state leaves the
        // drive as the profile made it.
        std::string text;
        bool missing = false;
        // The kept state is applied over the security and address state built above. Its text is
        // remembered so that keepNonVolatileState() can skip writing an identical file.
        if (readSmallFile(p.nvStateFile, kMaxNvStateBytes, "nv-state", &text, error, &missing)) {
            if (applyNvState(security_, address_, text)) nvStateKept_ = text;
        } else if (!missing) {
            return false;
        }
    }
    for (const auto& defect : p.defects) faults_.addSector(defect.lba, defect.fault, defect.count);
    for (const auto& fault : p.commandFaults) faults_.addCommand(fault);

    // All times start from one clock reading, so hours and log timestamps count from zero here.
    powerOnNs_ = knownNowNs_ = eventNs_ = clock_.nowNs();
    setSignature();
    tf_.error = diagnosticResult();
    status_ = p.atapi ? 0 : static_cast<uint8_t>(status::kDrdy | status::kDsc);
    // The snapshot is taken last because it is built from the live drive, after features,
    // security, SMART and any kept state are in place.
    if (identifyReplayed() && !p.atapi) identifyAtPowerOn_ = liveIdentify(*this);
    return true;
}

// A failure of this device takes precedence: code 02h is returned as 02h even if device 1 failed
// too. Only a passing device reports 81h for its partner.
uint8_t Drive::diagnosticResult() const {
    if (diagnosticCode_ != 0x01) return diagnosticCode_;
    if (deviceOnePresent_ && !deviceOnePassed_) return 0x81;
    return 0x01;
}

// The reading is cached so that poll() can compare a due time with it first and read the clock
// only when that is not enough.
uint64_t Drive::nowNs() {
    knownNowNs_ = clock_.nowNs();
    return knownNowNs_;
}

uint16_t Drive::powerOnHours() {
    // One hour is 3600000000000 ns. The total is capped at 65535 rather than wrapping in the
    // 16-bit result.
    uint64_t hours = profile_.powerOnHours + (nowNs() - powerOnNs_) / 3600000000000ull;
    return static_cast<uint16_t>(std::min<uint64_t>(hours, 0xFFFF));
}

// ---- registers ----

void Drive::writeRegister(unsigned r, uint8_t v) {
    poll();
    if (busy_) return;  // a busy device ignores the command block
    tf_.write(r, v);
}

uint8_t Drive::readRegister(unsigned r, bool hob) {
    poll();
    switch (r) {
        case reg::kFeatures:
            return tf_.error;
        case reg::kCount:
            return hob ? tf_.countPrev : tf_.count;
        case reg::kLbaLow:
            return hob ? tf_.lbaLowPrev : tf_.lbaLow;
        case reg::kLbaMid:
            return hob ? tf_.lbaMidPrev : tf_.lbaMid;
        case reg::kLbaHigh:
            return hob ? tf_.lbaHighPrev : tf_.lbaHigh;
        case reg::kDevice:
            return tf_.device;
        default:
            return 0xFF;
    }
}

// A finished step shows up in the same read: the drive is polled, rested if still busy, then
// polled again. While BSY is set, DRQ and ERR are masked out, and only DRDY and DSC are passed
// through from the stored status.
uint8_t Drive::readStatus(bool acknowledge) {
    poll();
    if (busy_) {
        restWhileBusy();
        poll();
    }
    // This is done after polling, so an interrupt raised by a step that ran just now is
    // acknowledged by the same read.
    if (acknowledge) intrq_ = false;
    if (busy_)
        return static_cast<uint8_t>(status::kBsy | (status_ & (status::kDrdy | status::kDsc)));
    return status_;
}

void Drive::restWhileBusy() {
    // A host that polls a busy drive would spin on a host core for the whole command: the read
    // rests it instead while the next step is far ahead. A drive that waits on the host (stuck
    // busy, SRST held) changes nothing before the host writes.
    if (pending_) {
        uint64_t quietUntil = dueNs_;
        // The command's start is due next and it can say how long after it the drive stays
        // busy with nothing else to see (a verify): the rest runs through the start, which the
        // next look runs at its own time as ever, so one rest covers the whole command.
        const CommandEntry& entry = table_[opcode_];
        // The quiet time is counted from when the handler will start, hence the later of event and
        // due time. It applies only while runHandler is pending; for later steps the rest ends at
        // their own due time.
        if (pending_ == runHandler && entry.quietNs)
            quietUntil += entry.quietNs(*this, std::max(eventNs_, dueNs_));
        if (quietUntil > knownNowNs_) pollRest_.untilNear(quietUntil - knownNowNs_);
    } else if (busyForever_ || (control_ & control::kSrst)) {
        pollRest_.slice();
    }
}

void Drive::runDue() {
    // Steps due now may schedule further steps that are due at once; run them all.
    while (pending_ && dueNs_ <= knownNowNs_) {
        Step step = pending_;
        // Cleared before the call because the step may schedule its successor in pending_;
        // clearing it afterwards would lose that step.
        pending_ = nullptr;
        // The event time is when the step was due, not when the host looked. A step due at 100 and
        // noticed at 150 that calls after(30) sets 130, which this loop runs at once, so late
        // polling does not stretch a command. The maximum keeps the event time from going back.
        eventNs_ = std::max(eventNs_, dueNs_);
        step(*this);
    }
}

// ---- commands ----

void Drive::logCommand() {
    LoggedCommand c;
    c.deviceControl = control_;
    c.features = tf_.features;
    c.count = tf_.count;
    c.lbaLow = tf_.lbaLow;
    c.lbaMid = tf_.lbaMid;
    c.lbaHigh = tf_.lbaHigh;
    c.device = tf_.device;
    c.command = opcode_;
    // Milliseconds since power on, kept in 32 bits, so the value wraps after about 49.7 days.
    c.timestampMs = static_cast<uint32_t>((eventNs_ - powerOnNs_) / 1000000u);
    // The history holds five commands with the oldest first. When it is full, the rotation brings
    // the oldest entry to the back, where it is overwritten.
    if (historyCount_ == history_.size()) {
        std::rotate(history_.begin(), history_.begin() + 1, history_.end());
        history_.back() = c;
    } else {
        history_[historyCount_++] = c;
    }
}

// Reads the error and status registers as they stand, so fail() has to set both before calling
// this.
void Drive::logFailure() {
    if (profile_.atapi) return;
    LoggedError e;
    e.error = tf_.error;
    e.count = tf_.count;
    e.lbaLow = tf_.lbaLow;
    e.lbaMid = tf_.lbaMid;
    e.lbaHigh = tf_.lbaHigh;
    e.device = tf_.device;
    e.status = status_;
    e.hours = powerOnHours();
    smart_.logError(history_.data(), historyCount_, e);
}

// The opcode is looked up when the step runs. restWhileBusy() compares pending_ with this function
// to tell that a command has yet to start.
void Drive::runHandler(Drive& d) {
    const CommandEntry& entry = d.table_[d.opcode_];
    entry.handler(d);
}

void Drive::writeCommand(uint8_t opcode) {
    poll();
    const CommandEntry& entry = table_[opcode];
    // While the host holds SRST, a command is dropped without being logged or counted.
    if (control_ & control::kSrst) return;
    if (busy_) {
        // A command flagged as allowed while busy replaces the running one: its pending step is
        // dropped and a stuck-busy state ends. Others are ignored.
        if (!(entry.flags & cmd_flag::kAllowedWhileBusy)) return;
        pending_ = nullptr;
        busyForever_ = false;
    }
    eventNs_ = nowNs();
    // A command written while a data phase is open abandons it, as drives do when the host
    // gives up on a transfer.
    endDataPhase();
    intrq_ = false;
    opcode_ = opcode;
    tf_.error = 0;
    ++commandsExecuted_;
    commandTimed_ = true;
    commandStartNs_ = eventNs_;
    logCommand();
    if (selfTest_) advanceSelfTest();
    security_.commandIssued(opcode);
    // The value moves along by one command: what the previous command left is visible to this one
    // and gone for the next, so a handler can tell that the two came back to back.
    address_.nativeReadBefore = address_.nativeJustRead;
    address_.nativeJustRead = 0;
    busy_ = true;
    status_ = profile_.atapi ? 0 : static_cast<uint8_t>(status::kDrdy | status::kDsc);
    drqStuck_ = noDrq_ = false;

    uint64_t extraNs = 0;
    if (faults_.hasCommandFaults()) {
        // This fault is checked first and returns, so the other kinds are not taken from the fault
        // map for this command.
        if (auto f = faults_.takeCommandFault(opcode, CommandFaultKind::StaysBusy)) {
            busyForeverSurvivesReset_ = f->survivesReset;
            stayBusy();
            return;
        }
        if (auto f = faults_.takeCommandFault(opcode, CommandFaultKind::Slow))
            extraNs = static_cast<uint64_t>(f->slowMs) * 1000000u;
        // Both flags are taken when the command is issued but act later: noDrq_ in
        // startDataPhase() and drqStuck_ in complete().
        noDrq_ = faults_.takeCommandFault(opcode, CommandFaultKind::NeverDrq).has_value();
        drqStuck_ = faults_.takeCommandFault(opcode, CommandFaultKind::DrqStuck).has_value();
    }
    uint64_t delay = timing_.overheadNs() + extraNs;
    if (!entry.handler || ((entry.flags & cmd_flag::kExt) && !lba48()) ||
        ((entry.flags & cmd_flag::kAbortWhenLocked) && security_.locked())) {
        // A missing handler, an extended command without 48-bit support and a command barred by
        // the lock all abort after the usual overhead, still showing BSY until then.
        after(delay, abortStep);
        return;
    }
    if (entry.flags & cmd_flag::kMedium) delay += spinUpCostNs();
    // Replaces the whole sum, so only the delay of a Slow fault remains.
    if (entry.flags & cmd_flag::kNoOverhead) delay = extraNs;
    after(delay, runHandler);
}

void Drive::keepNonVolatileState() {
    if (profile_.nvStateFile.empty() || profile_.atapi) return;
    std::string text = nvStateText(security_, address_);
    // complete() calls this for every command, so the file is written only when the text differs
    // from what it last held.
    if (text == nvStateKept_) return;
    std::ofstream out(profile_.nvStateFile, std::ios::binary | std::ios::trunc);
    out << text;
    // The remembered text changes only after a successful flush, so a failed write is tried again
    // at the next completion.
    if (out.flush()) nvStateKept_ = std::move(text);
}

void Drive::complete() {
    // The flag makes each command count once. A reset clears it, so a command that was cut short
    // adds no time.
    if (commandTimed_) {
        commandTimeNs_ += eventNs_ - commandStartNs_;
        commandTimed_ = false;
    }
    // Written before BSY clears, so the state has been offered to the file by the time the host
    // sees the command end.
    keepNonVolatileState();
    busy_ = false;
    pending_ = nullptr;
    dir_ = Direction::None;
    status_ = static_cast<uint8_t>(status::kDrdy | status::kDsc);
    // DRQ shows although no data phase is open, so data reads return FFh and writes are dropped.
    if (drqStuck_) status_ |= status::kDrq;
    intrq_ = true;
}

void Drive::fail(uint8_t errorBits, uint8_t statusBits) {
    // complete() overwrites the status byte, so the error bits have to be added after it.
    complete();
    status_ |= statusBits | status::kErr;
    tf_.error = errorBits;
    logFailure();
}

void Drive::after(uint64_t ns, Step next) {
    busy_ = true;
    pending_ = next;
    // Counted from the event being handled, not from the clock, so chained steps add up exactly.
    dueNs_ = eventNs_ + ns;
    // A step without delay must be due at once even if the event time is ahead of the last clock
    // reading. runDue() still keeps the event time from going back.
    if (ns == 0) dueNs_ = std::min(dueNs_, knownNowNs_);
}

void Drive::at(uint64_t machineNs, Step next) {
    busy_ = true;
    pending_ = next;
    dueNs_ = machineNs;
}

void Drive::stayBusy() {
    busy_ = true;
    // With no step pending, poll() has nothing to run. The state lasts until a reset, a power on
    // or a command allowed while busy clears it.
    pending_ = nullptr;
    busyForever_ = true;
}

bool Drive::startDataPhase(Direction dir, size_t bytes, Step done) {
    // The flag is spent here, and the command ends without its data and without an error.
    if (noDrq_) {
        // The data phase never starts: the drive reports ready without DRQ.
        noDrq_ = false;
        complete();
        return false;
    }
    busy_ = false;
    pending_ = nullptr;
    status_ = static_cast<uint8_t>((status_ & ~status::kErr) | status::kDrq);
    dir_ = dir;
    // A request larger than the buffer is cut to it, so the copies in readData() and writeData()
    // stay within bounds.
    dataLen_ = std::min(bytes, buffer_.size());
    dataPos_ = 0;
    dataDone_ = done;
    return true;
}

void Drive::sendBlock(size_t bytes, Step taken) {
    if (startDataPhase(Direction::In, bytes, taken)) intrq_ = true;
}

void Drive::receiveBlock(size_t bytes, Step received, bool interrupt) {
    if (startDataPhase(Direction::Out, bytes, received) && interrupt) intrq_ = true;
}

void Drive::endDataPhase() {
    dir_ = Direction::None;
    dataDone_ = nullptr;
    status_ &= static_cast<uint8_t>(~status::kDrq);
}

void Drive::readData(uint8_t* dst, size_t bytes) {
    poll();
    if (dir_ != Direction::In) {
        std::memset(dst, 0xFF, bytes);
        return;
    }
    // An access does not run over into the next block. With 2 bytes left, a 4-byte read gets those
    // 2 followed by two FFh, and then the block ends.
    size_t take = std::min(bytes, dataLen_ - dataPos_);
    std::memcpy(dst, buffer_.data() + dataPos_, take);
    dataPos_ += take;
    if (take < bytes) std::memset(dst + take, 0xFF, bytes - take);
    if (dataPos_ == dataLen_) finishDataBlock();
}

void Drive::writeData(const uint8_t* src, size_t bytes) {
    poll();
    if (dir_ != Direction::Out) return;
    // Bytes beyond the end of the block are dropped, not carried into the next one.
    size_t take = std::min(bytes, dataLen_ - dataPos_);
    std::memcpy(buffer_.data() + dataPos_, src, take);
    dataPos_ += take;
    if (dataPos_ == dataLen_) finishDataBlock();
}

void Drive::finishDataBlock() {
    // The block is gone: BSY while the drive prepares the next one, or the end.
    Step done = dataDone_;
    // Clears dataDone_, which is why the step was copied first. The step may open the next data
    // phase and set it anew.
    endDataPhase();
    busy_ = true;
    // The host's access is the event: what follows is timed from it.
    eventNs_ = timing_.zeroLatency() ? std::max(eventNs_, knownNowNs_) : nowNs();
    if (done) {
        done(*this);
    } else {
        // A block without a following step is the last one of its command.
        complete();
    }
}

// ---- reset and power ----

void Drive::writeControl(uint8_t value) {
    poll();
    bool wasReset = (control_ & control::kSrst) != 0;
    control_ = value;
    bool reset = (value & control::kSrst) != 0;
    // Only changes of SRST act: setting it starts the reset, and clearing it starts the delay to
    // finishReset(). Writing the same level again does neither. A busy drive accepts this too,
    // since it is the way out of a stuck command.
    if (reset && !wasReset) {
        startReset();
    } else if (!reset && wasReset) {
        eventNs_ = nowNs();
        after(timing_.resetNs(), finishReset);
    }
}

void Drive::startReset() {
    commandTimed_ = false;  // a command the reset ends did not end by itself
    endDataPhase();
    // BSY is set with no step pending, so the drive waits until the host releases SRST.
    pending_ = nullptr;
    busy_ = true;
    intrq_ = false;
    if (busyForever_ && !busyForeverSurvivesReset_) busyForever_ = false;
    // An off-line self-test is left running through the reset.
    if (selfTest_ && selfTest_->captive) {
        // A captive self-test ends with the reset: "interrupted by the host with a reset".
        smart_.setSelfTestStatus(0x20);
        smart_.setOfflineStatus(0x04);
        smart_.logSelfTest(selfTest_->test, 0x20, powerOnHours(), 0, 0xFFFFFFFFFFFFull);
        selfTest_.reset();
    }
    if (atapi_) atapi_->reset();
}

void Drive::finishReset(Drive& d) {
    // Still set when the fault survives resets: the drive then stays busy and shows no signature.
    if (d.busyForever_) {
        d.stayBusy();
        return;
    }
    d.setSignature();
    d.tf_.error = d.diagnosticResult();
    d.address_.nativeJustRead = 0;
    if (d.features_.revertOnReset) revertFeatures(d);
    // The reset ends without raising an interrupt, unlike complete().
    d.busy_ = false;
    d.status_ = d.profile_.atapi ? 0 : static_cast<uint8_t>(status::kDrdy | status::kDsc);
}

void Drive::setSignature() {
    tf_.count = 0x01;
    tf_.lbaLow = 0x01;
    tf_.lbaMid = profile_.atapi ? 0x14 : 0x00;
    tf_.lbaHigh = profile_.atapi ? 0xEB : 0x00;
    tf_.countPrev = tf_.lbaLowPrev = tf_.lbaMidPrev = tf_.lbaHighPrev = 0;
    tf_.device = 0x00;
}

// Restarts the time base used for the hours and log timestamps. The medium, the SMART state and
// the command history are left as they are, and the step of a running command is dropped.
void Drive::powerOn() {
    powerOnNs_ = eventNs_ = nowNs();
    commandTimed_ = false;
    endDataPhase();
    pending_ = nullptr;
    busyForever_ = false;
    control_ = 0;
    security_.powerOn();
    // A capacity set for this power cycle only is lost, and the non-volatile one returns.
    address_.sectors = address_.nonVolatileSectors;
    address_.nonVolatileSetThisPowerCycle = false;
    address_.extSetUsed = false;
    address_.nativeJustRead = 0;
    revertFeatures(*this);
    features_.revertOnReset = defaultFeatures_.revertOnReset;
    powerMode_ = PowerMode::Active;
    selfTest_.reset();
    if (atapi_) atapi_->reset();
    setSignature();
    tf_.error = diagnosticResult();
    busy_ = false;
    intrq_ = false;
    status_ = profile_.atapi ? 0 : static_cast<uint8_t>(status::kDrdy | status::kDsc);
}

uint64_t Drive::spinUpCostNs() {
    if (powerMode_ != PowerMode::Standby && powerMode_ != PowerMode::Sleep) return 0;
    // The change to Active means the cost is charged once: the next medium command gets 0. A drive
    // in Idle pays nothing and stays in Idle.
    powerMode_ = PowerMode::Active;
    return timing_.spinUpNs();
}

void Drive::advanceSelfTest() {
    settleSelfTest(*this);
}

void Drive::sectorsReallocated(size_t count) {
    if (count == 0) return;
    // Signed, because the last count goes down: for 3 sectors, 5 and 196 rise by 3 and 197 falls
    // by 3. Negating the unsigned value would wrap.
    int64_t n = static_cast<int64_t>(count);
    smart_.addRaw(5, n);
    smart_.addRaw(196, n);
    smart_.addRaw(197, -n);
}

// ---- addressing ----

bool Drive::multipleCountSupported(unsigned count) const {
    // The block size of word 47 and the powers of two below it.
    if (count == 0 || multipleMax_ == 0 || count > multipleMax_) return false;
    // A power of two shares no bits with the number below it. With a maximum of 16, a count of 8
    // passes (8 & 7 = 0) and 12 fails (12 & 11 = 8).
    return count == multipleMax_ || (count & (count - 1)) == 0;
}

void Drive::setChsTranslation(unsigned heads, unsigned sectors) {
    bool ok = chsTranslationSupported(heads, sectors);
    // Zero heads marks the translation as invalid, which chsGeometry() tests before it divides.
    features_.chsHeads = ok ? heads : 0;
    features_.chsSectors = ok ? sectors : 0;
}

std::optional<ChsGeometry> Drive::chsGeometry() const {
    if (features_.chsHeads == 0) return std::nullopt;
    ChsGeometry g;
    g.heads = features_.chsHeads;
    g.sectors = features_.chsSectors;
    // CHS reaches at most 16,514,064 sectors (16383 x 16 x 63) and 65536 cylinders of the
    // cylinder registers, within what 28-bit addressing gives of the user capacity.
    constexpr uint64_t kChsLimit = 16383ull * 16 * 63;
    uint64_t reach = std::min<uint64_t>({address_.sectors, 0x0FFFFFFF, kChsLimit});
    // Worked out on each call, so a changed capacity takes effect at once. With 1000000 sectors,
    // 16 heads and 63 sectors per track, this gives 1000000 / 1008 = 992 cylinders, and the
    // partial one is out of reach.
    g.cylinders = static_cast<uint32_t>(std::min<uint64_t>(reach / (g.heads * g.sectors), 65535));
    if (g.cylinders == 0) return std::nullopt;  // not one cylinder fits the drive
    return g;
}

uint64_t Drive::commandLba(bool ext) const {
    if (ext) return tf_.lba48();
    if (tf_.lbaMode()) return tf_.lba28();
    std::optional<ChsGeometry> chs = chsGeometry();
    if (!chs) return UINT64_MAX;  // no valid translation: every CHS address is IDNF
    unsigned cylinder = tf_.lbaMid | (tf_.lbaHigh << 8), head = tf_.device & 0x0F;
    unsigned sector = tf_.lbaLow;
    if (sector == 0 || sector > chs->sectors || head >= chs->heads || cylinder >= chs->cylinders)
        return UINT64_MAX;  // no such sector
    // Sectors count from 1, cylinders and heads from 0. With 16 heads and 63 sectors, cylinder 2,
    // head 3, sector 4 gives (2 x 16 + 3) x 63 + 3 = 2208.
    return (static_cast<uint64_t>(cylinder) * chs->heads + head) * chs->sectors + sector - 1;
}

void Drive::setResultLba(uint64_t lba, bool ext) {
    if (ext) {
        tf_.setLba48(lba);
    } else if (tf_.lbaMode()) {
        tf_.setLba28(static_cast<uint32_t>(lba));
    } else {
        std::optional<ChsGeometry> chs = chsGeometry();
        // Without a valid translation, 1 x 1 avoids dividing by zero.
        uint64_t heads = chs ? chs->heads : 1, spt = chs ? chs->sectors : 1;
        uint64_t cylinder = lba / (heads * spt);
        // The reverse of commandLba(): 2208 with 16 x 63 gives cylinder 2 and rest 192, which is
        // head 3 and sector 4.
        unsigned rest = static_cast<unsigned>(lba % (heads * spt));
        tf_.lbaLow = static_cast<uint8_t>(rest % spt + 1);
        tf_.lbaMid = static_cast<uint8_t>(cylinder);
        tf_.lbaHigh = static_cast<uint8_t>(cylinder >> 8);
        // The upper four bits of the device register are kept; the head goes into the lower four.
        tf_.device = static_cast<uint8_t>((tf_.device & 0xF0) | (rest / spt));
    }
}

}  // namespace sim
