// Device-level commands: EXECUTE DEVICE DIAGNOSTIC (90h), DOWNLOAD MICROCODE (92h), the power
// commands (E0h-E3h, E5h), FLUSH CACHE (E7h, EAh), READ/WRITE BUFFER (E4h, E8h), RECALIBRATE
// (10h) and NOP (00h, which always aborts).
#include "sim/command_table.h"
#include "sim/drive.h"

namespace sim {

namespace {

// Nanoseconds in a millisecond, the unit of the delays below.
constexpr uint64_t kMs = 1000000;

// With zero latency the delay shrinks to 0, but the caller's next step still goes through after().
uint64_t scaled(Drive& d, uint64_t ns) {
    return d.timing().zeroLatency() ? 0 : ns;
}

void executeDiagnostic(Drive& d) {
    d.after(scaled(d, 2 * kMs), [](Drive& dr) {
        dr.loadSignature();
        // Unit 0 answers with the result that takes device 1 into account; unit 1 gives its own
        // code.
        uint8_t code = dr.profile().unit == 0 ? dr.diagnosticResult() : dr.selfDiagnosticCode();
        dr.complete();
        // Set after complete(), so that the diagnostic code is what stays in the error register.
        dr.taskFile().error = code;
    });
}

// Subcommand 01h: download for immediate, temporary use; 07h: download and save. The block
// count is in the sector count (low byte) and LBA low (high byte).
void microcodeBlock(Drive& d);

void microcodeApplied(Drive& d) {
    d.complete();
}

void microcodeNext(Drive& d) {
    d.receiveBlock(kSectorBytes, microcodeBlock, true);
}

void microcodeBlock(Drive& d) {
    d.addMicrocodeBytes(kSectorBytes);
    Transfer& t = d.transfer();
    // Counts the block just received, so a download of 1 block goes straight to the applying
    // delay.
    if (--t.blocks > 0) {
        d.after(scaled(d, kMs / 10), microcodeNext);
        return;
    }
    // Read only now, so features must keep the subcommand through the whole data phase: saving
    // takes 500 ms, temporary use 50 ms.
    bool save = d.taskFile().features == 0x07;
    d.after(scaled(d, save ? 500 * kMs : 50 * kMs), microcodeApplied);
}

void downloadMicrocode(Drive& d) {
    TaskFile& tf = d.taskFile();
    if (!d.supports(idw::kCommandSet2, idbit::kMicrocode) ||
        (tf.features != 0x01 && tf.features != 0x07))
        return d.abort();
    // Count 02h with LBA low 01h gives 258 blocks; 0 ends the command without a data phase.
    uint32_t blocks = tf.count | (static_cast<uint32_t>(tf.lbaLow) << 8);
    if (blocks == 0) return d.complete();
    d.transfer() = Transfer{};
    d.transfer().blocks = blocks;
    d.receiveBlock(kSectorBytes, microcodeBlock);
}

void standby(Drive& d) {
    // Taken before the mode is overwritten: a drive that is neither active nor idle gets no delay.
    bool spinning = d.powerMode() == PowerMode::Active || d.powerMode() == PowerMode::Idle;
    d.powerMode() = PowerMode::Standby;
    d.after(spinning ? scaled(d, d.timing().spinUpNs() / 4) : 0, [](Drive& dr) { dr.complete(); });
}

void idle(Drive& d) {
    // Asked while the drive still has its old mode, before the next line makes it Idle.
    uint64_t ns = d.spinUpCostNs();
    d.powerMode() = PowerMode::Idle;
    d.after(ns, [](Drive& dr) { dr.complete(); });
}

void checkPowerMode(Drive& d) {
    PowerMode m = d.powerMode();
    // Modes other than Standby and Idle report FFh.
    d.taskFile().count = m == PowerMode::Standby ? 0x00 : m == PowerMode::Idle ? 0x80 : 0xFF;
    d.complete();
}

void flushCache(Drive& d) {
    d.complete();
}

void readBuffer(Drive& d) {
    d.sendBlock(kSectorBytes, nullptr);
}

void writeBuffer(Drive& d) {
    d.receiveBlock(kSectorBytes, nullptr);
}

void recalibrate(Drive& d) {
    uint64_t ns = d.timing().zeroLatency() ? 0 : d.timing().positionNs(0, d.eventNs());
    d.after(ns, [](Drive& dr) { dr.complete(); });
}

void nop(Drive& d) {
    d.abort();
}

}  // namespace

void addDeviceCommands(CommandTable& t) {
    using namespace cmd_flag;
    t.add(op::kNop, "NOP", 0, nop);
    t.add(op::kRecalibrate, "RECALIBRATE", kMedium, recalibrate);
    t.add(op::kExecuteDiagnostic, "EXECUTE DEVICE DIAGNOSTIC", 0, executeDiagnostic);
    t.add(op::kDownloadMicrocode, "DOWNLOAD MICROCODE", kAbortWhenLocked, downloadMicrocode);
    // STANDBY and IDLE share the handlers of their immediate forms, so a timer value in the sector
    // count has no effect in them.
    t.add(op::kStandbyImmediate, "STANDBY IMMEDIATE", 0, standby);
    t.add(op::kIdleImmediate, "IDLE IMMEDIATE", 0, idle);
    t.add(op::kStandby, "STANDBY", 0, standby);
    t.add(op::kIdle, "IDLE", 0, idle);
    t.add(op::kCheckPowerMode, "CHECK POWER MODE", 0, checkPowerMode);
    t.add(op::kFlushCache, "FLUSH CACHE", kAbortWhenLocked, flushCache);
    t.add(op::kFlushCacheExt, "FLUSH CACHE EXT", kAbortWhenLocked | kExt, flushCache);
    t.add(op::kReadBuffer, "READ BUFFER", 0, readBuffer);
    t.add(op::kWriteBuffer, "WRITE BUFFER", 0, writeBuffer);
}

}  // namespace sim
