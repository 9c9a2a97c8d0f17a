#include "drivecfg/drivecfg_fixture.h"

#include <utility>

#include "ata/ata_codes.h"
#include "ata/bsy_wait_prompt.h"
#include "platform/machine.h"
#include "support/manual_clock.h"
#include "support/program/program_state.h"
#include "support/program/virtual_pc_boot.h"
#include "text/cp866.h"

namespace {

void recordReport(ReportKind kind, const char* text) {
    DriveCfgTest::reports().push_back({kind, cp866ToUtf8(text)});
}

}  // namespace

std::vector<Report>& DriveCfgTest::reports() {
    static std::vector<Report> kept;
    return kept;
}

std::string DriveCfgTest::profileText() const {
    return R"(
[channel primary]
base 1F0
control 3F6
[drive primary master]
model "TEST DISK TWENTY-EIGHT"
serial "SN28-0001"
sectors 20000000
native-sectors 20000100
hpa yes
aam yes
aam-level 90
security yes
microcode yes
write-cache on
look-ahead off
latency none
erase-minutes 2
[channel secondary]
base 170
control 376
[drive secondary master]
model "TEST DISK FORTY-EIGHT"
serial "SN48-0002"
sectors 600000000
native-sectors 600001000
lba48 yes
hpa yes
security yes
microcode no
latency none
[drive secondary slave]
model "TEST DISK SLAVE"
serial "SN-SLAVE"
sectors 2000000
latency none
[pci 0:1F.1]
vendor 8086
device 24DB
class 01018A
ide-timing A307 A307
)";
}

void DriveCfgTest::SetUp() {
    resetProgramState(kPrimary, kPrimaryControl, 1);
    boot(nullptr);
    reports().clear();
    setReportSink(recordReport);
    setBsyWaitPrompt(nullptr);  // a wait past the BSY time is abandoned
    use(kPrimary, 0);
}

void DriveCfgTest::bootOnManualClock() {
    ports_.reset();
    boot(ManualClock::onReadings());
    use(base_, unit_);
}

void DriveCfgTest::boot(std::unique_ptr<platform::Clock> clock) {
    pc_ = bootVirtualPc(profileText(), std::move(clock));
    ASSERT_TRUE(pc_);
    pc_->setTimeScale(1000.0);  // a scaled clock's; a manual one keeps its own pace
}

void DriveCfgTest::TearDown() {
    ports_.reset();
    setReportSink(nullptr);
    platform::setMachine(nullptr);
}

void DriveCfgTest::use(uint16_t base, int unit) {
    // The old recorder goes first: a plain assignment of the new one would build it while the old
    // one still existed.
    ports_.reset();
    base_ = base;
    unit_ = unit;
    const uint16_t control = base == kPrimary ? kPrimaryControl : kSecondaryControl;
    useChannel(base, control, unit == 0 ? 0x00 : 0x10);
    ports_ = std::make_unique<PortRecorder>(pc_->bus(), base, control);
}

std::vector<uint8_t> DriveCfgTest::commandsSent() const {
    return writesTo(ata_port::kCommand);
}

std::vector<uint8_t> DriveCfgTest::writesTo(uint16_t offset) const {
    std::vector<uint8_t> bytes;
    for (const PortWrite& w : ports_->writes) {
        if (w.bits == 8 && w.port == base_ + offset) bytes.push_back(static_cast<uint8_t>(w.value));
    }
    return bytes;
}

std::vector<uint8_t> DriveCfgTest::blockOf(uint8_t opcode, int nth) const {
    // The image is not cleared between commands, so a register that was not rewritten keeps its
    // earlier value, and of two writes to one register the later counts. Port 1F7 lands at index
    // 1F7 - 1F0 - 1 = 6; the data port and the control port are skipped. nth drops only on a
    // matching opcode, because the tests before it short-circuit.
    uint8_t image[7] = {};
    for (const PortWrite& w : ports_->writes) {
        if (w.bits != 8 || w.port <= base_ || w.port > base_ + 7) continue;
        image[w.port - base_ - 1] = static_cast<uint8_t>(w.value);
        if (w.port == base_ + ata_port::kCommand && w.value == opcode && nth-- == 0)
            return std::vector<uint8_t>(image, image + 7);
    }
    return {};
}

std::vector<std::string> DriveCfgTest::reportTexts() const {
    std::vector<std::string> texts;
    for (const Report& r : reports()) texts.push_back(r.text);
    return texts;
}
