// IDENTIFY, the native maximum, the PCI search and the stopwatch against the virtual PC.
#include <gtest/gtest.h>

#include "ata/ata_wait.h"
#include "ata/channel.h"
#include "ata/drive_handle.h"
#include "ata/identify_queries.h"
#include "ata/identify_read.h"
#include "ata/passport_lines.h"
#include "ata/tsc_stopwatch.h"
#include "pci/pci_config.h"
#include "pci/pci_controller_scan.h"
#include "pci/pci_intel_ide.h"
#include "platform/pc.h"
#include "services/config.h"
#include "services/report.h"
#include "support/manual_clock.h"
#include "support/program/port_recorder.h"
#include "support/program/virtual_pc_boot.h"
#include "text/cp866.h"

namespace {

struct DriveIdentityTest : ::testing::Test {
    std::unique_ptr<sim::VirtualPc> pc;
    void SetUp() override {
        configRecord = defaultConfigRecord();
        configRecord.bsyTimeout = 1;
    }
    void TearDown() override {
        platform::setMachine(nullptr);
        pc.reset();
    }
    void boot(const std::string& profile = "") {
        pc = bootVirtualPc(profile);
        ASSERT_TRUE(pc);
    }
    // The same machine on a clock that moves only with the program's readings and rests
    // (support/manual_clock.h): a wait on a busy or absent drive runs out after exactly its
    // machine time, however slowly the host runs the test.
    void bootOnManualClock(const std::string& profile = "") {
        auto manual = std::make_unique<ManualClock>();
        manual->runOnReadings();
        clock = manual.get();
        pc = bootVirtualPc(profile, std::move(manual));
        ASSERT_TRUE(pc);
    }
    ManualClock* clock = nullptr;  // the machine's, when booted on a manual clock
};

// A primary master with the given lines, answering at once.
std::string primaryDrive(const std::string& lines) {
    // The drive section comes last, so the caller's lines, such as a sector count or a fault,
    // apply to this drive.
    return "[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n"
           "[drive primary master]\nlatency none\n" +
           lines + "\n";
}

TEST_F(DriveIdentityTest, ReadsTheIdentifyOfEachDefaultDrive) {
    boot();
    struct Case {
        uint16_t base, control;
        const char* model;
        uint32_t sectors;
    };
    // The second drive has more sectors than 28 bits can count, so its plain sector field stands
    // at the cap, 0x0FFFFFFF.
    const Case cases[] = {
        {0x1F0, 0x3F6, "VPC HD040A ATA-6 DISK", 78165360},
        {0x170, 0x376, "VPC HD500S SATA DISK", 0x0FFFFFFF},
        {0x100, 0x10E, "VPC HD008 ATA-4", 16514064},
    };
    for (const Case& c : cases) {
        useChannel(c.base, c.control);
        // Both ways of waiting have to deliver the same data from a drive that answers.
        for (DriveWait wait : {DriveWait::kAsk, DriveWait::kQuiet}) {
            IdentifyData id;
            ASSERT_EQ(readIdentify(id, wait), 1) << c.model;
            const std::string model = identifyText(id, idw::kModel, idw::kModelWords);
            // The model field is padded with blanks. For an all-blank field the search gives npos,
            // and npos + 1 wraps to 0, an empty name.
            EXPECT_EQ(model.substr(0, model.find_last_not_of(' ') + 1), c.model);
            EXPECT_EQ(identifySectors(id), c.sectors) << c.model;
        }
    }
}

TEST_F(DriveIdentityTest, NoDriveGivesNoIdentify) {
    bootOnManualClock();
    useChannel(0x1F0, 0x3F6, ata_device::kSlave);  // the ATAPI unit aborts IDENTIFY DEVICE
    IdentifyData id;
    EXPECT_EQ(readIdentify(id, DriveWait::kQuiet), 0);
    useChannel(0x1E8, 0x3EE);  // nothing decodes these ports
    EXPECT_EQ(readIdentify(id, DriveWait::kQuiet), 0);
}

std::vector<std::string>& toldErrors() {
    static std::vector<std::string> told;
    return told;
}

// The queries that send IDENTIFY: one command each and the value their buffer getter reads from
// it; where the unit aborts IDENTIFY, their failure value and " Ошибка чтения паспорта" each.
TEST_F(DriveIdentityTest, TheQueriesSendIdentifyAndTellWhenItFails) {
    boot();
    toldErrors().clear();
    const ReportSink previous = setReportSink(
        [](ReportKind, const char* text) { toldErrors().push_back(cp866ToUtf8(text)); });
    struct Query {
        const char* name;
        uint64_t (*read)();
        uint64_t (*fromBuffer)(const IdentifyData&);
        uint64_t failure;
    };
    const Query queries[] = {
        {"sectors", [] { return uint64_t{readIdentifySectors()}; },
         [](const IdentifyData& id) { return uint64_t{identifySectors(id)}; }, 0},
        {"sectors48", [] { return readIdentifySectors48(); },
         [](const IdentifyData& id) { return identifySectors48(id); }, 0},
        {"AAM", [] { return uint64_t{readIdentifyAamValue()}; },
         [](const IdentifyData& id) { return uint64_t{identifyAamValue(id)}; }, 0xFFFF},
        {"security", [] { return uint64_t{readIdentifySecurityStatus()}; },
         [](const IdentifyData& id) { return uint64_t{identifySecurityStatus(id)}; }, 0xFFFF},
    };
    useChannel(0x170, 0x376);
    IdentifyData id;
    ASSERT_EQ(readIdentify(id), 1);
    {
        PortRecorder ports(pc->bus(), 0x170, 0x376);
        for (const Query& q : queries) {
            ports.clear();
            EXPECT_EQ(q.read(), q.fromBuffer(id)) << q.name;
            EXPECT_EQ(ports.writes.back(), (PortWrite{0x177, ata_cmd::kIdentifyDevice, 8}))
                << q.name;
            EXPECT_EQ(ports.dataReads, 256u) << q.name;
        }
    }
    EXPECT_TRUE(toldErrors().empty());
    useChannel(0x1F0, 0x3F6, ata_device::kSlave);  // the ATAPI unit aborts IDENTIFY DEVICE
    for (const Query& q : queries) EXPECT_EQ(q.read(), q.failure) << q.name;
    EXPECT_EQ(toldErrors(), std::vector<std::string>(4, " Ошибка чтения паспорта"));
    // The read for a dialog goes to the handle it is given, whatever the current one is.
    DriveHandle secondary(Channel{}, *pc);  // 170h/376h, master
    IdentifyData again;
    EXPECT_TRUE(readIdentifyOrReport(secondary, again));
    EXPECT_EQ(std::vector<uint16_t>(again.word, again.word + 256),
              std::vector<uint16_t>(id.word, id.word + 256));
    EXPECT_EQ(toldErrors().size(), 4u);
    setReportSink(previous);
}

TEST_F(DriveIdentityTest, NativeMaximumIn28And48Bits) {
    boot();
    useChannel(0x1F0, 0x3F6);
    // The native maximum is the address of the last sector, counted from 0, hence one less than
    // the sector count.
    EXPECT_EQ(readNativeMax(), 78165360u - 1);
    useChannel(0x170, 0x376);
    EXPECT_EQ(readNativeMax48(), 976773168ull - 1);  // beyond the 2113 sectors set aside
    EXPECT_EQ(readNativeMax(), 0x0FFFFFFFu);         // the 28-bit answer is capped
    IdentifyData id;
    ASSERT_EQ(readIdentify(id), 1);
    EXPECT_EQ(identifySectors48(id), 976771055u);
    // IDENTIFY gives 976771055 sectors, but the native maximum leaves room for 976773168. The
    // difference is what makes the passport report the limit as switched on.
    EXPECT_EQ(cp866ToUtf8(passportLbaLimit(id, readNativeMax48())), "включено");
}

TEST_F(DriveIdentityTest, ANativeMaximumReadFromABusyDriveIsAFailure) {
    bootOnManualClock(primaryDrive("sectors 1000000\nhpa yes\nfault busy command F8"));
    useChannel(0x1F0, 0x3F6);
    EXPECT_EQ(readNativeMax(DriveWait::kQuiet), 0u);
    EXPECT_EQ(readNativeMax48(DriveWait::kQuiet), 0u);
}

TEST_F(DriveIdentityTest, TheSearchFindsTheAddInControllerAndItsDriveAnswers) {
    boot();
    ControllerTable table;
    ASSERT_EQ(scanControllers(table, nullptr), 3);
    // The add-in card (device 9) gives both its channels; the ICH5 IDE function (device 1Fh)
    // in legacy mode only its bus-master register.
    EXPECT_EQ(controllerLineText(table.entry[0]),
              "SiliconImage Inc     0680    02   RAID   d000   d402");
    EXPECT_EQ(controllerLineText(table.entry[1]),
              "SiliconImage Inc     0680    02   RAID   d800   dc02");
    EXPECT_EQ(controllerLineText(table.entry[2]),
              "Intel Corp.          24db    02   IDE    ffa0      0");
    // The control port matters as much as the base: 156301487 needs more than 24 bits, and the
    // 48-bit read-back fetches bits 24 to 31 only after a write to device control.
    useChannel(table.entry[0].basePort, table.entry[0].altPort);
    IdentifyData id;
    ASSERT_EQ(readIdentify(id), 1);
    // The name is exactly 20 characters long; the rest of the field is padding.
    EXPECT_EQ(identifyText(id, idw::kModel, idw::kModelWords).substr(0, 20),
              "VPC HD080S SATA DISK");
    // The control port is the device control register: the 48-bit read-back works through it.
    EXPECT_EQ(readNativeMax48(), 156301488ull - 1);
}

TEST_F(DriveIdentityTest, TheIntelFunctionAndItsTimingRegister) {
    boot();
    uint8_t device = 0, function = 0;
    useChannel(0x1F0, 0x3F6);
    ASSERT_EQ(findIntelIdeFunction(currentDrive().ports().base, device, function), 1);
    EXPECT_EQ(device, 0x1F);
    EXPECT_EQ(function, 1);
    EXPECT_EQ(pciReadWord(0, device, function, pci_reg::kDeviceId), 0x24DB);
    EXPECT_EQ(pciReadByte(0, device, function, 0x41), 0xA3);
    EXPECT_EQ(pciReadByte(0, device, function, 0x43), 0xA3);
    useChannel(0xD000, 0xD402);
    EXPECT_EQ(findIntelIdeFunction(currentDrive().ports().base, device, function), 0);
}

TEST_F(DriveIdentityTest, AWaitOnABusyDriveEndsAcrossTheCounterWrap) {
    bootOnManualClock(primaryDrive("sectors 1000000\nfault busy command EC"));
    useChannel(0x1F0, 0x3F6);
    tscCalibrate();
    ASSERT_GT(tscPer500ms, 0u);
    // 20 ms of counter units short of the 32-bit window's end.
    const uint64_t unitsToWrap = uint64_t(tscPer500ms) / 25;
    pc->presetTsc(((uint64_t{1} << 32) - unitsToWrap) << 4);
    outportb(0x1F7, 0xEC);  // IDENTIFY: the drive stays busy
    const uint64_t before = clock->nowNs();
    EXPECT_EQ(ataWaitNotBusyMs(100.0), 1);
    const double waitedMs = double(clock->nowNs() - before) / 1e6;
    // The limit of machine time, and at most two status reads of the busy drive: the first,
    // which finds BSY and starts the stopwatch, and the one that crossed the limit (a read of a
    // drive with nothing to do takes up to 2 ms, and each look at the clock 1 us).
    EXPECT_GE(waitedMs, 100.0);
    EXPECT_LT(waitedMs, 105.0);
}

}  // namespace
