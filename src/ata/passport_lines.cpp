/*
 * Turns one IDENTIFY block and the facts gathered beside it into numbered rows of CP866 text.
 * Nothing here touches the drive: the caller asks passportNeedsNativeMax whether a further read is
 * wanted, puts the answers into PassportFacts and then calls passportLines. That function fixes
 * the order of the rows and takes most values from the passport… helpers, which depend on their
 * arguments alone. A value that is unsupported or unknown becomes wording inside its row, while a
 * few rows are left out altogether.
 */
#include "ata/passport_lines.h"

#include <cstdarg>
#include <cstdio>

#include "pci/pci_intel_ide.h"
#include "pci/pci_vendors.h"
#include "text/cp866.h"

namespace {

// Results longer than 127 characters are cut by vsnprintf, so text of unbounded length, such as an
// adapter's address, is appended outside this call.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* fmt, ...) {
    char text[128];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// Drops the padding in front of the serial number so that it starts at the value column. For a
// serial of spaces only, `first` stops at the end of the string or at 20, and substr gives an
// empty or shortened text.
std::string serialText(const IdentifyData& id) {
    const std::string serial = identifyText(id, idw::kSerial, idw::kSerialWords);
    size_t first = 0;
    while (first < serial.size() && first < 20 && serial[first] == ' ') ++first;
    return serial.substr(first);
}

}  // namespace

const char* passportReadFailure() {
    return cp866(" Ошибка чтения паспорта :(");
}

const char* passportBusyLine() {
    return cp866(" Винт занят, паспорт не прочитан :(");
}

const char* passportReadAgainHint() {
    return cp866(" Любая клавиша - прочитать снова");
}

// Keep these two bits in step with the first two tests of passportLbaLimit. If that function got
// further than this one allows, it would compare the default nativeMax of 0 as if the drive had
// given it.
bool passportNeedsNativeMax(const IdentifyData& id) {
    return id.bit(idw::kSupported82, idbit::kProtectedArea) &&
           id.bit(idw::kEnabled85, idbit::kProtectedArea);
}

std::string passportLba28Capacity(uint32_t sectors) {
    // Two 512-byte sectors make a kilobyte, and the division drops fractions: 2097151 sectors give
    // 1023 and print in Mb, 2097152 give 1024 and print as 1.0 Gb.
    const uint32_t mb = sectors / 2 / 1024;
    if (mb < 1024) return format("%lu  (%lu Mb)", (unsigned long)sectors, (unsigned long)mb);
    return format("%lu  (%.1f Gb)", (unsigned long)sectors, mb / 1024.0);
}

std::string passportLba48Capacity(uint64_t sectors) {
    // Whole megabytes are taken first and only the last division is fractional: 976773168 sectors
    // are 476939 Mb, shown as 465.8 Gb.
    return format("%llu  (%.1f Gb)", (unsigned long long)sectors, (sectors / 2 / 1024) / 1024.0);
}

std::string passportLbaLimit(const IdentifyData& id, std::optional<uint64_t> nativeMax) {
    if (!id.bit(idw::kSupported82, idbit::kProtectedArea)) return cp866("не поддерживается");
    if (!id.bit(idw::kEnabled85, idbit::kProtectedArea)) return cp866("отключено");
    // Tested after the two feature bits, so a missing answer shows only where the answer would
    // have mattered.
    if (!nativeMax) return cp866("не прочитан");
    // Words 60-61 and the 28-bit native maximum both stop at 0FFFFFFFh, so a drive with 48-bit
    // addressing is judged by its 48-bit count and the 48-bit native maximum.
    const uint64_t lastSector = identifyHas48Bit(id) ? identifySectors48(id) - 1
                                                     : uint64_t{uint32_t(identifySectors(id) - 1)};
    // The native maximum is an address and the IDENTIFY value a count, hence the 1 subtracted
    // above. A count of 1000 with a native maximum of 999 means nothing is hidden; with 1999 the
    // limit is in force.
    return cp866(lastSector == *nativeMax ? "отключено" : "включено");
}

std::string passportAcoustic(const IdentifyData& id) {
    const unsigned v = identifyAamValue(id) & 0xFF;
    // A level counts only from 80h to FEh and only with the support bit set, so 00h and FFh both
    // read as unsupported. Between the two named ends the number is shown in decimal: C0h gives
    // 192.
    if (!id.bit(idw::kSupported83, idbit::kAcoustic) || v < 0x80 || v > 0xFE)
        return cp866("не поддерживается");
    if (v == 0x80) return cp866("минимальный");
    if (v == 0xFE) return cp866("максимальный");
    // The first letter is a Latin c, as the window has always shown it.
    return format(cp866("cредний: %u"), v);
}

std::string passportPassword(const IdentifyData& id) {
    // Support is tested first, because the enabled bit means nothing on a drive without the
    // feature.
    if (!id.bit(idw::kSupported82, idbit::kSecurity)) return cp866("не поддерживается");
    return cp866(id.bit(idw::kEnabled85, idbit::kSecurity) ? "включено" : "отключено");
}

std::string passportStandard(const IdentifyData& id) {
    const int major = identifyAtaMajor(id);
    return major != 0 ? format("ATA-%i", major) : std::string();
}

std::string passportMaxModes(const IdentifyData& id) {
    std::string modes;
    // Ultra DMA modes 0 to 6 exist; some drives also set the reserved bit 7 (a Samsung HD501LJ
    // reports FFh), which must not hide the modes they have.
    const int ultra = identifyModeRun(id.low(idw::kUltraDma), 7);
    // The run counts modes from 0, so the highest mode is one less: a low byte of 3Fh has six bits
    // in a row and gives UDMA-5.
    if (ultra > 0) modes += format("UDMA-%i  ", ultra - 1);
    const int multiword = identifyModeRun(id.low(idw::kMultiwordDma), 5);
    // Multiword DMA ends at mode 2, a run of 3 (07h). The limit of 5 above lets a longer run, such
    // as 0Fh, show itself and be left out instead of being clipped to a valid mode.
    if (multiword > 0 && multiword < 4) modes += format("MWDMA-%i  ", multiword - 1);
    const char* pio = "PIO-2";
    // The advanced PIO word is looked at only when this validity bit is set; otherwise PIO-2
    // stands. Of its two low bits, 1 gives PIO-3 and 3 gives PIO-4, while 0 and 2 also leave
    // PIO-2.
    if (id.bit(idw::kValidity, 1)) {
        const unsigned advanced = id.word[idw::kAdvancedPio] & 3;
        if (advanced == 1) pio = "PIO-3";
        if (advanced == 3) pio = "PIO-4";
    }
    return modes + pio;
}

std::string passportCurrentDma(const IdentifyData& id) {
    // The high byte holds the selected mode as a single bit, where passportMaxModes reads support
    // from the low byte. A multiword selection is reported before Ultra DMA is looked at.
    const int multiword = identifyModeSelected(id.high(idw::kMultiwordDma), 5);
    if (multiword >= 0) return format("MWDMA-%i  ", multiword);
    const int ultra = identifyModeSelected(id.high(idw::kUltraDma), 8);
    if (ultra > 0) return format("UDMA-%i  ", ultra);
    return cp866("не определен");
}

std::string passportControllerName(uint16_t deviceId) {
    // A null name means the table does not know the device, and the row then shows its id in hex.
    if (const char* name = intelIdeName(deviceId)) return std::string("Intel ") + name;
    return format(" - %04x", deviceId);
}

std::string passportControllerMode(uint8_t timingHigh) {
    // With bit 6 masked out, E3h is matched as A3h and shows PIO-4. The default branch prints the
    // byte unmasked.
    switch (timingHigh & 0xBF) {  // bit 6 (the second drive's timing enable) does not count
        case 0x80:
            return "PIO-0/1";
        case 0x90:
            return "PIO-2";
        case 0xA1:
            return "PIO-3";
        case 0xA3:
            return "PIO-4";
        default:
            return format(cp866("Hе определен: %02x"), timingHigh);  // a Latin H
    }
}

std::string passportAdapterName(const platform::DriveAdapter& adapter) {
    // A bridge without a product string gets a general name, so the row is never blank for that
    // reason.
    if (adapter.bus == platform::DriveAdapter::Bus::kUsb) {
        // USB vendor ids are not PCI ones: the vendor table would name someone else.
        return adapter.product.empty() ? cp866("USB-мост") : toCp866(adapter.product);
    }
    return vendorName(adapter.vendor);
}

std::string passportAdapterKind(const platform::DriveAdapter& adapter) {
    std::string kind;
    // A copy, because the PCI branch shortens it; a USB address is shown whole.
    std::string place = adapter.address;
    if (adapter.bus == platform::DriveAdapter::Bus::kUsb) {
        kind = "USB";
    } else {
        struct ClassName {
            uint32_t code, mask;
            const char* name;
        };
        // Mass storage (01h) by subclass, AHCI by its programming interface; a USB host
        // controller when the path shows no USB device above the disk.
        static constexpr ClassName kClasses[] = {
            {0x010601, 0xFFFFFF, "SATA AHCI"}, {0x010600, 0xFFFF00, "SATA"},
            {0x010100, 0xFFFF00, "IDE"},       {0x010400, 0xFFFF00, "RAID"},
            {0x010500, 0xFFFF00, "ATA"},       {0x010700, 0xFFFF00, "SAS"},
            {0x010000, 0xFFFF00, "SCSI"},      {0x0C0300, 0xFFFF00, "USB"},
        };
        // The first match wins, so the exact AHCI entry must stay ahead of the general SATA one:
        // 010601h masked with FFFF00h is 010600h and would match that too.
        for (const ClassName& c : kClasses) {
            if ((adapter.classCode & c.mask) == c.code) {
                kind = c.name;
                break;
            }
        }
        if (kind.empty()) kind = format(cp866("класс %06x"), adapter.classCode);
        // Domain 0000 is the only one a PC has; the bus, device and function say where.
        if (place.rfind("0000:", 0) == 0) place.erase(0, 5);
    }
    return kind + format(" %04x:%04x ", adapter.vendor, adapter.device) + toCp866(place);
}

std::vector<PassportLine> passportLines(const IdentifyData& id, const PassportFacts& facts) {
    std::vector<PassportLine> lines;
    // The counter moves only in `add` and `skipRow`, so a row left out, such as the LBA-48 count,
    // leaves no gap and everything below it moves up by one.
    int row = 1;
    // Only the label is converted here; `value` must arrive in CP866 already.
    auto add = [&](const char* label, std::string value) {
        lines.push_back({row++, cp866(label), std::move(value)});
    };
    auto skipRow = [&] { ++row; };

    add("Модель: ", identifyText(id, idw::kModel, idw::kModelWords));
    add("Версия микропрограммы: ", identifyText(id, idw::kFirmware, idw::kFirmwareWords));
    add("Серийный #: ", serialText(id));
    skipRow();
    add("Всего секторов в CHS: ", format("%lu", (unsigned long)id.dword(idw::kCurCapacity)));
    add("Текущие параметры CHS: ", format("%u/%u/%u", id.word[idw::kCurCylinders],
                                          id.word[idw::kCurHeads], id.word[idw::kCurSectors]));
    add("Всего секторов в LBA: ", passportLba28Capacity(identifySectors(id)));
    if (identifyHas48Bit(id))
        add("Всего секторов в LBA-48: ", passportLba48Capacity(identifySectors48(id)));
    skipRow();
    add("Предел LBA:", passportLbaLimit(id, facts.nativeMax));
    add("Адресация LBA48:", cp866(identifyHas48Bit(id) ? "поддерживается" : "не поддерживается"));
    add("Уровень шума:", passportAcoustic(id));
    add("Парольная защита:", passportPassword(id));
    const std::string standard = passportStandard(id);
    if (!standard.empty()) add("Поддерживаемый старндарт:", standard);
    skipRow();
    add("Предельные режимы обмена:", passportMaxModes(id));
    add("Установленный режим DMA:", passportCurrentDma(id));
    // The kernel's adapter wins over the Intel function, and with neither present the list ends at
    // the DMA row.
    if (facts.adapter) {
        add("Контроллер диска:", passportAdapterName(*facts.adapter));
        add("Тип контроллера:", passportAdapterKind(*facts.adapter));
    } else if (facts.controller) {
        add("Встроенный IDE-контроллер:", passportControllerName(facts.controller->deviceId));
        add("Текущий режим контроллера:", passportControllerMode(facts.controller->timingHigh));
    }
    return lines;
}
