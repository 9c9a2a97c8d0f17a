// One device on an ATA channel: an ATA disk or an ATAPI device. This is the drive core: the
// task file, the status register and its BSY/DRQ sequencing, the PIO data phase in blocks, soft
// reset, and the dispatch of command opcodes through the command table. Everything a command
// does lives in the command families (cmd_*.cpp).
//
// Time is lazy: a command schedules its next step at a machine time, and the step runs when the
// host next looks at the drive (a status read, a data access or a register write) at or after
// that time. Nothing runs in the background, so polling the status register costs a comparison
// when nothing is due.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/address_state.h"
#include "sim/ata_registers.h"
#include "sim/fault_map.h"
#include "sim/identify_image.h"
#include "sim/medium.h"
#include "sim/poll_rest.h"
#include "sim/profile.h"
#include "sim/security_state.h"
#include "sim/smart_state.h"
#include "sim/task_file.h"
#include "sim/timing_model.h"

namespace sim {

class CommandTable;
class AtapiUnit;

struct FeatureState {
    bool writeCache = true, lookAhead = true;
    bool aamEnabled = false, apmEnabled = false;
    uint8_t aamLevel = 0xFE, apmLevel = 0xFE;
    int udmaMode = -1, mwdmaMode = -1, pioMode = -1;  // selected transfer mode
    // Sectors per DRQ block of READ/WRITE MULTIPLE (SET MULTIPLE MODE); 0: the commands abort.
    unsigned multipleCount = 0;
    // The current CHS translation (INITIALIZE DEVICE PARAMETERS); 0 heads: none is valid.
    unsigned chsHeads = 0, chsSectors = 0;
    bool revertOnReset = false;
};

// A CHS translation and the cylinders it reaches within the user capacity.
struct ChsGeometry {
    uint32_t cylinders = 0;
    unsigned heads = 0, sectors = 0;
    uint64_t capacity() const { return uint64_t{cylinders} * heads * sectors; }
};

enum class PowerMode { Active, Idle, Standby, Sleep };

// A multi-sector medium command in progress.
struct Transfer {
    uint64_t lba = 0;  // next sector
    uint32_t remaining = 0;
    uint64_t readyNs = 0;  // when the next sector is off the platter
    bool ext = false;
    std::optional<uint64_t> failLba;  // sector where the command will stop with an error
    uint8_t failError = 0;
    uint32_t blocks = 0;        // data blocks in a non-medium transfer (microcode)
    uint32_t blockSectors = 1;  // sectors per DRQ block: 1, or the multiple count
    // The sectors of a read already taken from the medium, in Drive::readAhead().
    uint64_t aheadLba = 0;
    uint32_t aheadSectors = 0;
    // The sectors of the next DRQ block: a whole block, or what is left at the end.
    uint32_t nextBlock() const { return remaining < blockSectors ? remaining : blockSectors; }
};

// A SMART self-test running in the background (off-line mode) or holding BSY (captive).
struct SelfTestRun {
    uint8_t test = 0;
    uint64_t startNs = 0, endNs = 0;
    bool captive = false;
    std::optional<uint64_t> failLba;  // first defect the test will reach
    uint64_t failNs = 0;              // when it reaches it
};

class Drive;
// Ends an off-line self-test whose time has come (cmd_smart.cpp).
void settleSelfTest(Drive& drive);
// Restores the features a reset or power on brings back (cmd_features.cpp).
void revertFeatures(Drive& drive);

class Drive {
  public:
    using Step = void (*)(Drive&);

    // `error` receives why the drive cannot be built (a file named in the profile).
    static std::unique_ptr<Drive> create(const DriveProfile& profile, platform::Clock& clock,
                                         std::string* error);
    ~Drive();
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    // ---- the bus side (AtaChannel) ----
    void writeRegister(unsigned reg, uint8_t value);  // reg::kFeatures .. reg::kDevice
    uint8_t readRegister(unsigned reg, bool hob);     // reg::kFeatures (error) .. reg::kDevice
    uint8_t readStatus(bool acknowledge);             // base+7 acknowledges, alternate status not
    void writeCommand(uint8_t opcode);
    void writeControl(uint8_t value);
    // Data port: bytes in block order; accesses outside a data phase read FFh and are dropped.
    void readData(uint8_t* dst, size_t bytes);
    void writeData(const uint8_t* src, size_t bytes);
    bool interruptPending() const { return intrq_ && !(control_ & control::kNien); }
    bool busy() {
        poll();
        return busy_;
    }
    // EXECUTE DEVICE DIAGNOSTIC runs on both devices of a channel and device 0 reports for both:
    // the channel tells device 0 what device 1 answered before it dispatches the command.
    void setDeviceOneResult(bool present, bool passed) {
        deviceOnePresent_ = present;
        deviceOnePassed_ = passed;
    }
    // The diagnostic code of this device alone: 01h passed, 02h-05h the failing part.
    uint8_t selfDiagnosticCode() const { return diagnosticCode_; }
    // What the error register holds after a reset or a diagnostic: for device 0, 81h when
    // device 1 failed.
    uint8_t diagnosticResult() const;

    // ---- the command side (the command families) ----
    const DriveProfile& profile() const { return profile_; }
    bool isAtapi() const { return profile_.atapi; }
    TaskFile& taskFile() { return tf_; }
    uint8_t opcode() const { return opcode_; }
    // The address and count of the command in the task file, in its 28-bit or 48-bit form; CHS
    // addresses are translated with the current geometry.
    uint64_t commandLba(bool ext) const;
    uint32_t commandCount(bool ext) const { return ext ? tf_.count48() : tf_.count28(); }
    // Result address into the task file, in the command's form.
    void setResultLba(uint64_t lba, bool ext);

    void complete();  // BSY and DRQ clear, DRDY DSC, interrupt
    // As complete, with ERR (and `statusBits`, DF for a write fault) and the error register.
    void fail(uint8_t errorBits, uint8_t statusBits = status::kErr);
    void abort() { fail(error::kAbrt); }
    void after(uint64_t ns, Step next);  // stays BSY for `ns` of machine time, then `next`
    void at(uint64_t machineNs, Step next);
    void stayBusy();  // never completes (until reset)
    // The reset signature in the task file: 01h/01h and 00h/00h for ATA, 14h/EBh for ATAPI.
    void loadSignature() { setSignature(); }
    // DRQ for one block of `bytes` from buffer() to the host; `taken` runs when it is read.
    void sendBlock(size_t bytes, Step taken);
    // DRQ for one block of `bytes` from the host into buffer(); `received` runs when it is full.
    // The first block of a command comes without an interrupt, later ones with one.
    void receiveBlock(size_t bytes, Step received, bool interrupt = false);
    uint8_t* buffer() { return buffer_.data(); }
    size_t bufferSize() const { return buffer_.size(); }
    // The sectors a read command has taken from the medium ahead of its DRQ blocks: a medium in
    // a file is read in one access per command, not one per block.
    std::vector<uint8_t>& readAhead() { return readAhead_; }

    // Machine time now (reads the clock) and the time of the event being handled.
    uint64_t nowNs();
    uint64_t eventNs() const { return eventNs_; }
    uint16_t powerOnHours();

    Medium& medium() { return *medium_; }
    FaultMap& faults() { return faults_; }
    TimingModel& timing() { return timing_; }
    SmartState& smart() { return smart_; }
    SecurityState& security() { return security_; }
    AddressState& address() { return address_; }
    FeatureState& features() { return features_; }
    Transfer& transfer() { return transfer_; }
    std::optional<SelfTestRun>& selfTest() { return selfTest_; }
    AtapiUnit* atapi() { return atapi_.get(); }
    PowerMode& powerMode() { return powerMode_; }
    const IdentifyWords& identifyTemplate() const { return identify_; }
    // A drive replayed from an IDENTIFY file: what IDENTIFY gave at power on, before the
    // captured words were put back (IDENTIFY returns the captured word where nothing changed).
    bool identifyReplayed() const { return !profile_.identifyFile.empty(); }
    const IdentifyWords& identifyAtPowerOn() const { return identifyAtPowerOn_; }
    // The most sectors per DRQ block of READ/WRITE MULTIPLE (word 47), 0 when there are none;
    // and whether SET MULTIPLE MODE takes `count`.
    unsigned multipleMax() const { return multipleMax_; }
    bool multipleCountSupported(unsigned count) const;
    // The current CHS translation, or nothing when INITIALIZE DEVICE PARAMETERS set one the drive
    // cannot use.
    std::optional<ChsGeometry> chsGeometry() const;
    static bool chsTranslationSupported(unsigned heads, unsigned sectors) {
        return heads >= 1 && heads <= 16 && sectors >= 1 && sectors <= 255;
    }
    // Sets the current translation; an unsupported one leaves none valid.
    void setChsTranslation(unsigned heads, unsigned sectors);
    bool lba48() const { return bit(identify_[idw::kCommandSet2], idbit::kLba48); }
    bool supports(unsigned word, unsigned bitNo) const { return bit(identify_[word], bitNo); }
    uint64_t microcodeBytes() const { return microcodeBytes_; }
    void addMicrocodeBytes(uint64_t n) { microcodeBytes_ += n; }

    // Media events that the SMART counters follow.
    void sectorsReallocated(size_t count);
    // The next medium command pays for spinning up when the drive was in standby.
    uint64_t spinUpCostNs();
    // An off-line self-test ends when its time has come (checked on every command).
    void advanceSelfTest();
    void setDefaultFeatures(const FeatureState& f) { defaultFeatures_ = f; }
    const FeatureState& defaultFeatures() const { return defaultFeatures_; }

    // ---- for tests and the machine ----
    // Power on: the reset state plus everything a power cycle forgets.
    void powerOn();
    uint64_t commandsExecuted() const { return commandsExecuted_; }
    // Machine time from each command's issue to its end as the drive timed it, summed over the
    // commands that ended: what the drive itself took, without the host's delays in noticing.
    uint64_t commandTimeNs() const { return commandTimeNs_; }
    uint8_t lastCommand() const { return opcode_; }
    void setDiagnosticCode(uint8_t code) { diagnosticCode_ = code; }
    // Writes the non-volatile state to the profile's nv-state file when it changed.
    void keepNonVolatileState();

  private:
    Drive(const DriveProfile& profile, platform::Clock& clock);
    bool init(std::string* error);

    void poll() {
        if (pending_ && (dueNs_ <= knownNowNs_ || dueNs_ <= (knownNowNs_ = clock_.nowNs())))
            runDue();
    }
    void runDue();
    // Lets the polling host thread rest while the drive is busy for a while yet.
    void restWhileBusy();
    void startReset();
    static void finishReset(Drive& d);
    void setSignature();
    enum class Direction { None, In, Out };
    // DRQ for one block in `dir`; false when the drive's fault keeps DRQ from ever rising.
    bool startDataPhase(Direction dir, size_t bytes, Step done);
    void endDataPhase();
    // The host has moved the whole DRQ block: busy again, then the command's next step.
    void finishDataBlock();
    void logCommand();
    void logFailure();
    static void runHandler(Drive& d);

    DriveProfile profile_;
    std::string nvStateKept_;  // what the nv-state file holds
    platform::Clock& clock_;
    const CommandTable& table_;

    TaskFile tf_;
    uint8_t status_ = 0;
    bool busy_ = false;
    bool intrq_ = false;
    bool busyForever_ = false, busyForeverSurvivesReset_ = false;
    bool drqStuck_ = false, noDrq_ = false;
    uint8_t control_ = 0;
    uint8_t opcode_ = 0;
    Step pending_ = nullptr;
    uint64_t dueNs_ = 0;
    uint64_t knownNowNs_ = 0;
    uint64_t eventNs_ = 0;
    uint64_t powerOnNs_ = 0;

    Direction dir_ = Direction::None;
    size_t dataLen_ = 0, dataPos_ = 0;
    Step dataDone_ = nullptr;
    std::vector<uint8_t> buffer_;
    std::vector<uint8_t> readAhead_;
    PollRest pollRest_;

    IdentifyWords identify_{};
    IdentifyWords identifyAtPowerOn_{};
    unsigned multipleMax_ = 0;
    std::unique_ptr<Medium> medium_;
    FaultMap faults_;
    TimingModel timing_;
    SmartState smart_;
    SecurityState security_;
    AddressState address_;
    FeatureState features_, defaultFeatures_;
    Transfer transfer_;
    std::optional<SelfTestRun> selfTest_;
    std::unique_ptr<AtapiUnit> atapi_;
    PowerMode powerMode_ = PowerMode::Active;
    uint64_t microcodeBytes_ = 0;

    std::array<LoggedCommand, 5> history_{};
    unsigned historyCount_ = 0;
    uint64_t commandsExecuted_ = 0;
    bool commandTimed_ = false;  // a command runs that was issued at commandStartNs_
    uint64_t commandStartNs_ = 0;
    uint64_t commandTimeNs_ = 0;
    uint8_t diagnosticCode_ = 0x01;
    bool deviceOnePresent_ = false, deviceOnePassed_ = true;
};

}  // namespace sim
