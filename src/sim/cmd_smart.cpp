// SMART (B0h) with LBA mid/high 4Fh/C2h; the subcommand in the features register. While SMART
// is disabled everything but ENABLE OPERATIONS aborts.
//
// Self-tests: EXECUTE OFF-LINE IMMEDIATE with LBA low 01h/02h runs the short/extended test in
// the background (the command completes at once), 81h/82h in captive mode (BSY until the test
// ends), 00h runs the off-line data collection, 7Fh aborts the running test. The short test reads
// the first hundredth of the surface, the extended one all of it; a test reaching an unreadable
// sector fails there ("read element failed", its LBA in the log). Byte 363 of the data sector
// shows the test running with its remaining tenths, and byte 362 how it ended.
#include <algorithm>

#include "sim/command_table.h"
#include "sim/drive.h"

namespace sim {

namespace {

constexpr uint8_t kStatusDone = 0x00, kStatusAbortedByHost = 0x10, kStatusReadFailure = 0x70,
                  kStatusRunning = 0xF0;
constexpr uint64_t kNoLba = 0xFFFFFFFFFFFFull;

uint64_t testDurationNs(Drive& d, uint8_t test) {
    SmartState& s = d.smart();
    uint64_t minutes;
    switch (test & 0x7F) {
        case 0x00: {
            const Sector& data = s.data();
            uint64_t seconds = data[smart_offset::kOfflineSeconds] |
                               (data[smart_offset::kOfflineSeconds + 1] << 8);
            return seconds * 1000000000ull;
        }
        case 0x01:
            minutes = s.shortTestMinutes();
            break;
        default:
            minutes = s.extendedTestMinutes();
            break;
    }
    return minutes * 60000000000ull;
}

// The first sector the test cannot read, within the part of the surface it reads.
std::optional<uint64_t> firstUnreadable(Drive& d, uint8_t test, uint64_t* scope) {
    uint64_t sectors = d.address().nativeSectors;
    *scope = (test & 0x7F) == 0x01 ? std::max<uint64_t>(sectors / 100, 1) : sectors;
    RangeOutcome outcome = d.faults().examine(0, *scope);
    return outcome.failedLba;
}

void endTest(Drive& d, uint8_t status, uint64_t failLba) {
    SelfTestRun& run = *d.selfTest();
    SmartState& s = d.smart();
    s.setSelfTestStatus(status);
    uint8_t offline = status == kStatusDone ? 0x02 : status == kStatusAbortedByHost ? 0x05 : 0x06;
    s.setOfflineStatus(offline);
    if ((run.test & 0x7F) != 0x00)
        s.logSelfTest(run.test, status, d.powerOnHours(), status == kStatusDone ? 0 : 0x01,
                      failLba);
    d.selfTest().reset();
}

// Settles a test whose end or failure point has passed; `nowNs` is the time it is looked at.
bool settleAt(Drive& d, uint64_t nowNs) {
    SelfTestRun& run = *d.selfTest();
    if (run.failLba && nowNs >= run.failNs) {
        uint64_t span = std::max<uint64_t>(run.endNs - run.startNs, 1);
        uint8_t left =
            static_cast<uint8_t>(std::min<uint64_t>((run.endNs - run.failNs) * 10 / span, 9));
        endTest(d, static_cast<uint8_t>(kStatusReadFailure | left), *run.failLba);
        return true;
    }
    if (nowNs >= run.endNs) {
        endTest(d, kStatusDone, kNoLba);
        return true;
    }
    uint64_t span = std::max<uint64_t>(run.endNs - run.startNs, 1);
    uint8_t left = static_cast<uint8_t>(std::min<uint64_t>((run.endNs - nowNs) * 10 / span + 1, 9));
    d.smart().setSelfTestStatus(static_cast<uint8_t>(kStatusRunning | left));
    return false;
}

void captiveDone(Drive& d) {
    SelfTestRun run = *d.selfTest();
    bool failed = run.failLba && run.failNs <= run.endNs;
    settleAt(d, failed ? run.failNs : run.endNs);
    TaskFile& tf = d.taskFile();
    if (failed) {
        // A captive test that fails ends the command with an error and the threshold signature.
        tf.lbaMid = 0xF4;
        tf.lbaHigh = 0x2C;
        d.abort();
        return;
    }
    d.complete();
}

void executeOffline(Drive& d) {
    uint8_t test = d.taskFile().lbaLow;
    auto& running = d.selfTest();
    if (test == 0x7F) {
        if (running && !running->captive) endTest(d, kStatusAbortedByHost, kNoLba);
        d.complete();
        return;
    }
    uint8_t kind = test & 0x7F;
    bool captive = (test & 0x80) != 0;
    if ((kind != 0x00 && kind != 0x01 && kind != 0x02) || (captive && kind == 0x00)) {
        d.abort();
        return;
    }
    if (running) endTest(d, kStatusAbortedByHost, kNoLba);
    uint64_t start = d.nowNs();
    SelfTestRun run;
    run.test = test;
    run.captive = captive;
    run.startNs = start;
    run.endNs = start + testDurationNs(d, test);
    if (kind != 0x00) {
        uint64_t scope = 1;
        run.failLba = firstUnreadable(d, test, &scope);
        if (run.failLba) {
            run.failNs = start + static_cast<uint64_t>(static_cast<double>(run.endNs - start) *
                                                       static_cast<double>(*run.failLba) /
                                                       static_cast<double>(scope));
        }
    }
    running = run;
    d.smart().setSelfTestStatus(kind == 0x00 ? d.smart().data()[smart_offset::kSelfTestStatus]
                                             : static_cast<uint8_t>(kStatusRunning | 9));
    d.smart().setOfflineStatus(0x03);  // in progress
    if (captive) {
        uint64_t endsAt = run.failLba ? std::min(run.failNs, run.endNs) : run.endNs;
        d.at(endsAt, captiveDone);
        return;
    }
    d.complete();
}

void sendSector(Drive& d, const Sector& sector) {
    std::copy(sector.begin(), sector.end(), d.buffer());
    d.sendBlock(kSectorBytes, nullptr);
}

// Log directory (address 00h): the number of sectors of each log this drive keeps.
Sector logDirectory() {
    Sector dir{};
    dir[0] = 0x01;
    dir[2 * 0x01] = 1;
    dir[2 * 0x06] = 1;
    return dir;
}

void readLog(Drive& d) {
    uint8_t address = d.taskFile().lbaLow;
    if (d.taskFile().count != 1) {
        d.abort();
        return;
    }
    switch (address) {
        case 0x00:
            sendSector(d, logDirectory());
            return;
        case 0x01:
            sendSector(d, d.smart().errorLog());
            return;
        case 0x06:
            sendSector(d, d.smart().selfTestLog());
            return;
        default:
            d.abort();
            return;
    }
}

void smart(Drive& d) {
    TaskFile& tf = d.taskFile();
    SmartState& s = d.smart();
    if (!d.supports(idw::kCommandSet1, idbit::kSmart) || tf.lbaMid != 0x4F || tf.lbaHigh != 0xC2) {
        d.abort();
        return;
    }
    uint8_t sub = tf.features;
    if (!s.enabled() && sub != 0xD8) {
        d.abort();
        return;
    }
    switch (sub) {
        case 0xD0:
            sendSector(d, s.data());
            return;
        case 0xD1:
            sendSector(d, s.thresholds());
            return;
        case 0xD2:
            if (tf.count != 0xF1 && tf.count != 0x00) break;
            s.setAutosave(tf.count == 0xF1);
            d.complete();
            return;
        case 0xD3:
            d.complete();
            return;
        case 0xD4:
            executeOffline(d);
            return;
        case 0xD5:
            readLog(d);
            return;
        case 0xD8:
            s.setEnabled(true);
            d.complete();
            return;
        case 0xD9:
            s.setEnabled(false);
            d.complete();
            return;
        case 0xDA:
            tf.lbaMid = s.thresholdExceeded() ? 0xF4 : 0x4F;
            tf.lbaHigh = s.thresholdExceeded() ? 0x2C : 0xC2;
            d.complete();
            return;
        case 0xDB:
            if (tf.count != 0xF8 && tf.count != 0x00) break;
            s.setAutoOffline(tf.count == 0xF8);
            d.complete();
            return;
        default:
            break;
    }
    d.abort();
}

}  // namespace

void settleSelfTest(Drive& d) {
    auto& running = d.selfTest();
    if (!running || running->captive) return;
    settleAt(d, d.nowNs());
}

void addSmartCommands(CommandTable& t) {
    t.add(op::kSmart, "SMART", 0, smart);
}

}  // namespace sim
