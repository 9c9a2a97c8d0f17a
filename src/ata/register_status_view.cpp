#include "ata/register_status_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ata/drive_handle.h"
#include "ata/status_refresh.h"
#include "platform/pc.h"

uint16_t statusFreeze = 0;
TRegisterStatusView* registerStatusView = nullptr;

namespace {

// Indexes into the application palette.
constexpr ushort kPortColor = 49, kSeparatorColor = 40, kBitSetColor = 26, kErrorSetColor = 4,
                 kBitClearColor = 14, kUnnamedClearColor = 3;

// The columns add up to this: 10 before the status names, 32 for them, 5 for the separator and 33
// for the error names.
constexpr int kLineWidth = 80;
constexpr int kSpacesColumn = 7, kStatusColumn = 10;

// Bit 7 first.
constexpr const char* kStatusNames[8] = {"BSY ", "RDY ", "DWF ", "DSC ",
                                         "DRQ ", "COR ", "INX ", "ERR "};
constexpr const char* kErrorNames[8] = {" BBK ", "UNC ",  "0 ",    "IDNF ",
                                        "0 ",    "ABRT ", "T0NF ", "AMNF "};

// Where the registers are: the channel's base port, or on a machine that reaches its one drive
// through the kernel the drive's name (the base port there leads nowhere else). Then M or S,
// as far as the field before the blank columns holds it.
std::string channelText() {
    const Channel& ports = currentDrive().ports();
    const char device = ports.deviceBit == ata_device::kMaster ? 'M' : 'S';
    if (const platform::KernelDrive* drive = kernelDrive()) {
        std::string text = " " + drive->name;
        if (text.size() + 2 <= static_cast<size_t>(kSpacesColumn))
            text += std::string(" ") + device;
        text.resize(kSpacesColumn, ' ');  // every cell before the blank columns written
        return text;
    }
    char text[16];
    std::snprintf(text, sizeof text, " %03xh %c", ports.base, device);
    return text;
}

}  // namespace

void refreshRegisterStatus() {
    if (registerStatusView) registerStatusView->update();
}

void refreshRegisterStatus(uint8_t status) {
    if (registerStatusView) registerStatusView->update(status);
}

TRegisterStatusView::TRegisterStatusView(const TRect& bounds) : TView(bounds) {}

TRegisterStatusView::~TRegisterStatusView() {
    // Clears the global only if it still points here, so destroying an older view does not cut off
    // a newer one.
    if (registerStatusView == this) registerStatusView = nullptr;
}

void TRegisterStatusView::update() {
    if (statusFreeze == 1) return;
    update(currentDrive().status());
}

void TRegisterStatusView::update(uint8_t read) {
    if (statusFreeze == 1) return;
    const uint16_t status = read & ~ata_status::kInx & 0xFF;
    if (status != lastStatus) {
        drawView();
        lastStatus = status;
    }
}

void TRegisterStatusView::draw() {
    DriveHandle& drive = currentDrive();
    const uint8_t status = drive.status();
    const uint8_t error = (status & ata_status::kErr) ? drive.error() : 0;

    TDrawBuffer line;
    line.moveStr(0, channelText().c_str(), getColor(kPortColor));
    line.moveStr(kSpacesColumn, "    ", getColor(kSeparatorColor));

    ushort column = kStatusColumn;
    for (int i = 0; i < 8; ++i) {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> i);
        const bool set = (status & bit) != 0;
        const ushort color = !set                      ? kBitClearColor
                             : bit == ata_status::kErr ? kErrorSetColor
                                                       : kBitSetColor;
        column += line.moveStr(column, kStatusNames[i], getColor(color));
    }
    column += line.moveStr(column, "  |  ", getColor(kSeparatorColor));
    for (int i = 0; i < 8; ++i) {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> i);
        const bool unnamed = bit == 0x20 || bit == 0x08;
        const ushort color = (error & bit) ? kErrorSetColor
                             : unnamed     ? kUnnamedClearColor
                                           : kBitClearColor;
        column += line.moveStr(column, kErrorNames[i], getColor(color));
    }
    // A screen wider than the line: the rest of the row in the separator colour.
    const int width = std::min<int>(size.x, maxViewWidth);
    if (width > kLineWidth) {
        line.moveChar(kLineWidth, ' ', getColor(kSeparatorColor),
                      static_cast<ushort>(width - kLineWidth));
    }
    writeLine(0, 0, static_cast<short>(width), 1, line);
}
