#include "ata/passport_window.h"

#include "ata/ata_operations.h"
#include "ata/drive_handle.h"
#include "ata/identify_read.h"
#include "ata/passport_lines.h"
#include "pci/pci_config.h"
#include "pci/pci_intel_ide.h"
#include "platform/pc.h"
#include "text/cp866.h"
#include "tv/desktop.h"
#include "tv/msgbox.h"
#include "tv/program.h"

namespace {

constexpr uchar kLabelColor = 1, kValueColor = 3;
constexpr short kLabelColumn = 1, kValueColumn = 28;

// Counts cmPassport requests: a view that found its drive silent reads again once this moved.
unsigned passportRequests = 0;

// The drive's native maximum for the host protected area row; left empty when it cannot be
// read, which touches that row alone.
void readNativeMaxFor(DriveHandle& drive, const IdentifyData& id, PassportFacts& facts) {
    if (!passportNeedsNativeMax(id)) return;
    const uint64_t nativeMax = identifyHas48Bit(id) ? readNativeMax48(drive, DriveWait::kBrief)
                                                    : readNativeMax(drive, DriveWait::kBrief);
    // No drive's last sector is LBA 0: 0 is the failure value.
    if (nativeMax != 0) {
        facts.nativeMax = nativeMax;
    } else {
        facts.nativeMax.reset();
    }
}

// The controller rows. A drive reached through the kernel is behind the adapter sysfs names,
// whatever IDE function the PC has besides.
void readController(const DriveHandle& drive, PassportFacts& facts) {
    if (const platform::KernelDrive* kernel = kernelDrive()) {
        facts.adapter = kernel->adapter;
        return;
    }
    uint8_t device = 0, function = 0;
    if (!findIntelIdeFunction(drive.ports().base, device, function)) return;
    facts.controller =
        IntelIdeState{pciReadWord(0, device, function, pci_reg::kDeviceId),
                      pciReadByte(0, device, function, intelIdeTimingOffset(drive.ports().base))};
}

}  // namespace

TPassportWindow::TPassportWindow(const TRect& bounds, const char* aTitle, short aNumber)
    : TWindowInit(&TWindow::initFrame), TWindow(bounds, aTitle, aNumber) {}

void TPassportWindow::handleEvent(TEvent& event) {
    // The base class goes first: a key it clears is no longer evKeyDown below and causes no read.
    TWindow::handleEvent(event);
    if (event.what != evKeyDown || view == nullptr) return;
    // Must come before drawView, or a drive remembered as silent would get the busy text again
    // without a read.
    view->readAgain();
    view->drawView();
    clearEvent(event);
}

TPassportView::TPassportView(const TRect& bounds) : TView(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
    options |= ofFramed;
}

TPassportView::~TPassportView() = default;

void TPassportView::readAgain() {
    unanswered_ = false;
}

bool TPassportView::sameDriveAsUnanswered() const {
    const Channel& ports = currentDrive().ports();
    return unanswered_ && unansweredBase_ == ports.base && unansweredDevice_ == ports.deviceBit &&
           unansweredRequest_ == passportRequests;
}

void TPassportView::draw() {
    for (short y = 0; y < size.y; ++y) writeChar(0, y, ' ', kLabelColor, size.x);
    DriveHandle& drive = currentDrive();
    IdentifyData id;
    const DriveAnswer answer = sameDriveAsUnanswered()
                                   ? DriveAnswer::kNoAnswer
                                   : readIdentifyAnswer(drive, id, DriveWait::kBrief);
    if (answer == DriveAnswer::kNoAnswer) {
        unanswered_ = true;
        unansweredBase_ = drive.ports().base;
        unansweredDevice_ = drive.ports().deviceBit;
        unansweredRequest_ = passportRequests;
        writeStr(2, 2, passportBusyLine(), kLabelColor);
        writeStr(2, 4, passportReadAgainHint(), kLabelColor);
        return;
    }
    unanswered_ = false;
    if (answer != DriveAnswer::kDone) {
        writeStr(2, 2, passportReadFailure(), kLabelColor);
        return;
    }
    PassportFacts facts;
    readNativeMaxFor(drive, id, facts);
    readController(drive, facts);
    for (const PassportLine& line : passportLines(id, facts)) {
        writeStr(kLabelColumn, static_cast<short>(line.row), line.label.c_str(), kLabelColor);
        writeStr(kValueColumn, static_cast<short>(line.row), line.value.c_str(), kValueColor);
    }
}

void showPassport() {
    ++passportRequests;
    switch (ataDrivePresence()) {
        case DrivePresence::kAbsent:
            reportDriveMissing(DrivePresence::kAbsent);
            return;
        case DrivePresence::kBusy:
            // Still working (an erase given up on, a self-test): the window says so, and reads
            // the drive again at a key once it is done.
            break;
        case DrivePresence::kAnswers: {
            IdentifyData id;
            if (readIdentify(currentDrive(), id) != 1) {
                messageBox(cp866("Ошибка чтения паспорта"), mfError | mfOKButton);
                return;
            }
            break;
        }
    }
    TPassportWindow* window = new TPassportWindow(TRect(6, 0, 65, 22), cp866("Паспорт винта"), 1);
    TRect interior = window->getClipRect();
    interior.grow(-1, -1);
    window->view = new TPassportView(interior);
    window->insert(window->view);
    TProgram::deskTop->insert(window);
}
