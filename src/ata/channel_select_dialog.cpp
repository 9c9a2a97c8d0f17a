/*
 * Lets the user pick an ATA channel and device, and points the current drive handle at them.
 * selectInterface shows the selection dialog again after an external address was typed in or a
 * controller search succeeded, and otherwise ends with a cancel or with applyChannelChoice. The
 * external pair of ports lives in configRecord, where the dialog text and channelPreset both read
 * it. Applying a choice changes the handle first, then the device register, then the saved
 * configuration, and redraws the windows last.
 */
#include "ata/channel_select_dialog.h"

#include <cstdio>

#include "ata/drive_handle.h"
#include "ata/register_status_view.h"
#include "pci/pci_controller_list_dialog.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "services/config.h"
#include "services/dialog_run.h"
#include "services/notify_clusters.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/commands.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/inputline.h"
#include "tv/label.h"
#include "tv/msgbox.h"
#include "tv/program.h"
#include "tv/sitem.h"
#include "tv/statictext.h"

namespace {

// The order must match the radio buttons in runSelectDialog, since the button number is the index
// here. kExternalChannel bounds the searches of this table, so it must not exceed the number of
// entries.
constexpr ChannelPreset kFixedPresets[] = {
    {0x1F0, 0x3F6},
    {0x170, 0x376},
    {0x100, 0x10E},  // shown as 10A, as the board's label has it; 10Eh is its control port
};
constexpr uint16_t kDeviceBits[] = {ata_device::kMaster, ata_device::kSlave};
constexpr uint8_t kDeviceSelectBit = 0x10;

#pragma pack(push, 1)
// Turbo Vision exchanges dialog data by position, in the order the views were inserted. The device
// comes first because its buttons are inserted before the channel's; moving one without the other
// would swap the two values.
struct SelectRecord {
    uint16_t device;
    uint16_t channel;
};
// Each input line exchanges exactly 7 bytes, up to 6 characters and the terminating zero, so the
// sizes given to the TInputLine constructors must stay those of these fields.
struct AddressRecord {
    char base[7];
    char alt[7];
};
#pragma pack(pop)

// The "Выбор порта" dialog; returns the command that ended it.
ushort runSelectDialog(SelectRecord& record) {
    auto* dialog = new TDialog(TRect(10, 4, 70, 20), cp866("Выбор порта"));
    auto* device = new TNotifyRadioButtons(TRect(3, 10, 24, 12),
                                           new TSItem("~M~aster", new TSItem("S~l~ave", nullptr)));
    dialog->insert(device);
    dialog->insert(new TLabel(TRect(3, 9, 23, 10), cp866("Устройство:"), device));
    dialog->insert(
        new TButton(TRect(26, 10, 58, 12), cp866("Ввод адреса контроллера"), cmYes, bfNormal));
    dialog->insert(
        new TButton(TRect(26, 12, 58, 14), cp866("Поиск внешних контроллеров"), cmNo, bfNormal));
    // Built anew on each run, so an external address just typed in shows when the dialog comes
    // back.
    const std::string external =
        externalEntryText(configRecord.extBasePort, configRecord.extAltPort);
    auto* channelButtons = new TNotifyRadioButtons(
        TRect(3, 4, 35, 8),
        new TSItem("~P~rimary     1F0    3F6",
                   new TSItem("~S~econdary   170    376",
                              new TSItem("P~C~-3000     100    10A",
                                         new TSItem(external.c_str(), nullptr)))));
    dialog->insert(channelButtons);
    dialog->insert(new TStaticText(TRect(13, 2, 33, 3), cp866("IDE-контроллер:")));
    dialog->insert(new TStaticText(TRect(11, 3, 41, 4), cp866("Тип      База   Альт.")));
    dialog->insert(new TButton(TRect(3, 13, 13, 15), "~O~K", cmOK, bfDefault));
    dialog->insert(new TButton(TRect(15, 13, 25, 15), cp866("Отмена"), cmCancel, bfNormal));
    // Puts the focus on the channel list, so the dialog opens there and not on a button.
    channelButtons->select();
    return runDialog(dialog, &record);
}

void reportRefusedChannel(const std::string& refusal) {
    if (!refusal.empty()) messageBox(toCp866(refusal).c_str(), mfError | mfOKButton);
}

}  // namespace

ChannelPreset channelPreset(int index) {
    // An index outside the table, negative ones included, falls through to the external pair,
    // whose base may be 0 when none is defined.
    if (index >= 0 && index < kExternalChannel) return kFixedPresets[index];
    return {configRecord.extBasePort, configRecord.extAltPort};
}

int channelIndexFor(uint16_t basePort) {
    for (int i = 0; i < kExternalChannel; ++i) {
        // Only the base is compared: 170h gives 1, and a base not in the table counts as external,
        // whether or not it is the configured one.
        if (kFixedPresets[i].basePort == basePort) return i;
    }
    return kExternalChannel;
}

std::string externalEntryText(uint16_t extBasePort, uint16_t extAltPort) {
    if (extBasePort == 0) return cp866("Внешний:    Hе определен");  // a Latin H
    char text[64];
    // The width of 4 keeps the columns in line: 1F0h prints as a space and 1f0, CF00h as cf00.
    std::snprintf(text, sizeof text, "%s    %4x   %4x", cp866("Внешний:"), extBasePort, extAltPort);
    return text;
}

bool readHexPort(const char* text, uint16_t& port) {
    unsigned value = 0;
    // Reading stops at the first character that is not a hex digit, so "1F0z" gives 1F0h, while
    // "1FFFF" is refused as too large. On failure `port` keeps its value, which
    // enterExternalAddress relies on.
    if (std::sscanf(text, "%x", &value) != 1 || value > 0xFFFF) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool applyChannelChoice(int channelIndex, int deviceIndex) {
    const ChannelPreset chosen = channelPreset(channelIndex);
    // Refused before anything is changed, so the handle and the configuration keep the old
    // channel.
    if (chosen.basePort == 0) {
        messageBox(cp866("Адреса внешнего контроллера не определены"), mfError | mfOKButton);
        return false;
    }
    // The current handle follows its ports: from here on every command goes to the new channel.
    DriveHandle& drive = currentDrive();
    Channel& ports = drive.ports();
    // Any index other than 1 means the master, which keeps the table access in range.
    ports.deviceBit = kDeviceBits[deviceIndex == 1 ? 1 : 0];
    ports.base = chosen.basePort;
    ports.control = chosen.controlPort;
    // Must follow the new base, or the derived ports would still belong to the old channel; for
    // 1F0h they become 1F1h and 1F7h.
    ports.derivePorts();
    // The ports are opened before the first register access on the new channel, just below.
    if (platform::hasMachine())
        reportRefusedChannel(platform::machine().openAtaChannel(ports.base, ports.control));
    // Only the device bit is replaced: E0h read back with the slave chosen is written as F0h, and
    // the other bits stay as they were.
    drive.writeRegister(
        ata_port::kDeviceHead,
        static_cast<uint8_t>((drive.readRegister(ata_port::kDeviceHead) & ~kDeviceSelectBit) |
                             ports.deviceSelect()));
    configRecord.basePort = ports.base;
    configRecord.controlPort = ports.control;
    saveConfig();
    if (registerStatusView) registerStatusView->drawView();
    // Windows that read the drive as they draw (the passport) show the new channel at once, not
    // only when something next uncovers them.
    if (TProgram::deskTop) TProgram::deskTop->redraw();
    return true;
}

int enterExternalAddress() {
    auto* dialog = new TDialog(TRect(10, 5, 40, 13), cp866("Ввод адреса"));
    dialog->insert(new TStaticText(TRect(2, 2, 10, 3), cp866("База:     ")));
    dialog->insert(new TStaticText(TRect(2, 3, 15, 4), cp866("Альт. рег:")));
    dialog->insert(new TInputLine(TRect(12, 2, 19, 3), sizeof(AddressRecord::base)));
    dialog->insert(new TInputLine(TRect(12, 3, 19, 4), sizeof(AddressRecord::alt)));
    dialog->insert(new TButton(TRect(14, 5, 24, 7), cp866("Отмена"), cmCancel, bfNormal));
    dialog->insert(new TButton(TRect(2, 5, 12, 7), "OK", cmOK, bfDefault));
    // Moves the focus to the base line, the first control that takes input.
    dialog->selectNext(False);
    AddressRecord record = {};  // both lines start empty
    if (runDialog(dialog, &record) == cmCancel) return 0;
    record.base[sizeof record.base - 1] = record.alt[sizeof record.alt - 1] = '\0';
    // The record is packed: its fields are read and written by value, never by reference.
    uint16_t base = configRecord.extBasePort, alt = configRecord.extAltPort;
    // An empty or unreadable line leaves its variable at the configured value, so the user can
    // change one port and keep the other.
    readHexPort(record.base, base);
    readHexPort(record.alt, alt);
    // This changes the configuration in memory only; it is saved when applyChannelChoice takes a
    // channel.
    configRecord.extBasePort = base;
    configRecord.extAltPort = alt;
    return 1;
}

void selectInterface() {
    SelectRecord record;
    const Channel& ports = currentDrive().ports();
    // The dialog opens on the channel and device in use now.
    record.channel = static_cast<uint16_t>(channelIndexFor(ports.base));
    record.device = ports.deviceBit != 0 ? 1 : 0;
    for (;;) {
        const ushort result = runSelectDialog(record);
        if (result == cmCancel) return;
        if (result == cmNo) {
            // A search or address entry that gives 0 ends the whole selection; the dialog does not
            // come back and the channel stays as it was.
            if (searchControllers() == 0) return;
            // The dialog returns with the external entry chosen, so OK is enough to take it.
            record.channel = kExternalChannel;
            continue;
        }
        if (result == cmYes) {
            if (enterExternalAddress() == 0) return;
            record.channel = kExternalChannel;
            continue;
        }
        // The result is not needed: a refused choice has shown its own message, and the selection
        // ends either way.
        applyChannelChoice(record.channel, record.device);
        return;
    }
}
