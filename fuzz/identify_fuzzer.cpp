// IDENTIFY DEVICE data from a drive that may say anything: 512 bytes, then the two answers the
// passport window asks the hardware for (native maximum, controller state). Every passport
// text is read back and checked against the words it comes from: the texts byte for byte, the
// numbers as printed, the yes/no lines against their bits, and the row layout.
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ata/identify_data.h"
#include "ata/passport_lines.h"
#include "text/cp866.h"

namespace {

// A broken property ends in abort(), which the fuzzer records as a crash together with the input
// that caused it; the text on stderr tells which check it was.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "passport property broken: %s\n", what);
    std::abort();
}

// Unlike assert, this check stays in builds with NDEBUG, so the target tests the same things in
// every configuration.
void expect(bool ok, const char* what) {
    if (!ok) fail(what);
}

// A text field in reading order: the high byte of each word first, up to the first word that
// holds a NUL in either byte.
std::string wordText(const IdentifyData& id, int first, int words) {
    std::string text;
    for (int w = first; w < first + words; ++w) {
        const char hi = static_cast<char>(id.word[w] >> 8), lo = static_cast<char>(id.word[w]);
        // A NUL in the low byte drops the high byte of that word too, so the text always has an
        // even length.
        if (hi == '\0' || lo == '\0') break;
        text += hi;
        text += lo;
    }
    return text;
}

// Reads the digits at the start of a value and stops at the first other character; a value that
// does not begin with a number breaks the property.
uint64_t leadingNumber(const std::string& text) {
    uint64_t value = 0;
    if (std::sscanf(text.c_str(), "%" SCNu64, &value) != 1) fail("no number");
    return value;
}

// "N  (M Mb)" or "N  (G.g Gb)": N the sector count, M or G its size.
void checkCapacity(const std::string& text, uint64_t sectors, bool megabytesAllowed) {
    expect(leadingNumber(text) == sectors, "capacity count");
    // Sectors of 512 bytes to whole megabytes, rounded down: 2097151 sectors give 1023 and print
    // as Mb, 2097152 give 1024 and print as 1.0 Gb.
    const uint64_t mb = sectors / 2 / 1024;
    char expected[64];
    // The LBA-48 row passes false here and is printed in Gb however small the count is: 0 sectors
    // read "0.0 Gb".
    if (megabytesAllowed && mb < 1024)
        std::snprintf(expected, sizeof expected, "  (%" PRIu64 " Mb)", mb);
    else
        std::snprintf(expected, sizeof expected, "  (%.1f Gb)", mb / 1024.0);
    // The tail starts at the first blank, so both blanks before the bracket are part of the
    // comparison.
    const std::string tail = text.substr(text.find(' '));
    expect(tail == expected, "capacity size");
}

// How many bits are set in a row from bit 0.
int run(unsigned value) {
    // 0b0111 gives 3 and 0b0101 gives 1, as a gap ends the run. Callers mask the value to seven
    // bits at most, which keeps the shift below the width of the type.
    int n = 0;
    while ((value >> n) & 1) ++n;
    return n;
}

// Works in two passes: the first builds the expected labels, checks rows and labels against them
// and collects the values; the second checks those values in the same order. An optional row must
// be added to the labels and consumed from the values under the same condition, or every later
// check reads the wrong value.
void checkLines(const IdentifyData& id, const PassportFacts& facts) {
    const std::vector<PassportLine> lines = passportLines(id, facts);
    const bool has48 = id.bit(83, 10);
    std::vector<std::string> values;
    int expectedRow = 1;
    // The rows as the window lays them out; "" marks an empty row.
    std::vector<const char*> labels = {"Модель: ",
                                       "Версия микропрограммы: ",
                                       "Серийный #: ",
                                       "",
                                       "Всего секторов в CHS: ",
                                       "Текущие параметры CHS: ",
                                       "Всего секторов в LBA: "};
    if (has48) labels.push_back("Всего секторов в LBA-48: ");
    labels.insert(labels.end(),
                  {"", "Предел LBA:", "Адресация LBA48:", "Уровень шума:", "Парольная защита:"});
    // The highest set bit from 14 down to 1 names the standard: 0x01F0 has bits 4 to 8 set and
    // gives ATA-8. 0 and 0xFFFF mean no version is reported, and then the row is absent.
    const uint16_t major = id.word[80];
    int standard = 0;
    if (major != 0 && major != 0xFFFF)
        for (int n = 14; n >= 1 && standard == 0; --n)
            if ((major >> n) & 1) standard = n;
    if (standard) labels.push_back("Поддерживаемый старндарт:");
    labels.insert(labels.end(), {"", "Предельные режимы обмена:", "Установленный режим DMA:"});
    if (facts.controller)
        labels.insert(labels.end(), {"Встроенный IDE-контроллер:", "Текущий режим контроллера:"});

    size_t at = 0;
    for (const char* label : labels) {
        if (*label == '\0') {
            // An empty row has no entry in the lines; it only moves the next expected row number,
            // so the CHS total stands in row 5 as the fourth entry.
            ++expectedRow;
            continue;
        }
        // Has to come before the indexing below, which would otherwise read past the end when a
        // row is missing.
        expect(at < lines.size(), "a row is missing");
        expect(lines[at].row == expectedRow++, "row number");
        expect(lines[at].label == toCp866(label), "label");
        expect(lines[at].value.find('\0') == std::string::npos, "NUL in a value");
        values.push_back(lines[at++].value);
    }
    expect(at == lines.size(), "a row too many");

    size_t v = 0;
    expect(values[v++] == wordText(id, 27, 20), "model");
    expect(values[v++] == wordText(id, 23, 4), "firmware");
    std::string serial = wordText(id, 10, 10);
    // Only the serial number loses its leading blanks; one made of blanks alone becomes empty.
    serial.erase(0, serial.find_first_not_of(' ') == std::string::npos
                        ? serial.size()
                        : serial.find_first_not_of(' '));
    expect(values[v++] == serial, "serial");
    expect(values[v++] == std::to_string(id.dword(57)), "CHS sectors");
    expect(values[v++] == std::to_string(id.word[54]) + "/" + std::to_string(id.word[55]) + "/" +
                              std::to_string(id.word[56]),
           "CHS parameters");
    checkCapacity(values[v++], id.dword(60), true);
    // The field is four words wide but the count has 48 bits, so the top word is masked off.
    const uint64_t sectors48 = id.qword(100) & 0xFFFF'FFFF'FFFFull;
    if (has48) checkCapacity(values[v++], sectors48, false);

    const std::string limit = values[v++];
    if (!id.bit(82, 10)) {
        expect(limit == toCp866("не поддерживается"), "limit unsupported");
    } else if (!id.bit(85, 10)) {
        expect(limit == toCp866("отключено"), "limit disabled");
    } else {
        // The last addressable LBA is compared with the native maximum: 1000 sectors with a
        // maximum of 999 hide nothing and read as disabled, a maximum of 1999 reads as enabled.
        // The cast makes a 28-bit count of 0 wrap to 0xFFFFFFFF.
        const uint64_t last = has48 ? sectors48 - 1 : uint32_t(id.dword(60) - 1);
        expect(limit == toCp866(last == facts.nativeMax ? "отключено" : "включено"), "limit");
    }
    expect(values[v++] == toCp866(has48 ? "поддерживается" : "не поддерживается"), "LBA48");

    const std::string acoustic = values[v++];
    const unsigned aam = id.word[94] & 0xFF;
    // A level outside 0x80 to 0xFE counts as unsupported even when the feature bit is set. Between
    // the two ends the level is printed in decimal: 0xC0 reads 192.
    if (!id.bit(83, 9) || aam < 0x80 || aam > 0xFE)
        expect(acoustic == toCp866("не поддерживается"), "acoustic unsupported");
    else if (aam == 0x80)
        expect(acoustic == toCp866("минимальный"), "acoustic minimum");
    else if (aam == 0xFE)
        expect(acoustic == toCp866("максимальный"), "acoustic maximum");
    else
        expect(acoustic == toCp866("cредний: ") + std::to_string(aam), "acoustic level");

    const std::string password = values[v++];
    if (!id.bit(82, 1))
        expect(password == toCp866("не поддерживается"), "password unsupported");
    else
        expect(password == toCp866(id.bit(85, 1) ? "включено" : "отключено"), "password");
    if (standard) expect(values[v++] == "ATA-" + std::to_string(standard), "standard");

    std::string modes;
    // Modes count only as an unbroken run from bit 0: 0x3F gives UDMA-5, while 0x3D gives UDMA-0.
    const int ultra = run(id.word[88] & 0x7F);
    if (ultra > 0) modes += "UDMA-" + std::to_string(ultra - 1) + "  ";
    const int multiword = run(id.word[63] & 0x1F);
    // The mask lets five bits through, but a run of four or five names no multiword mode and adds
    // nothing to the text.
    if (multiword > 0 && multiword < 4) modes += "MWDMA-" + std::to_string(multiword - 1) + "  ";
    // The PIO bits count only when bit 1 of word 53 declares them valid; 0 and 2 both fall back to
    // PIO-2.
    const unsigned pio = id.bit(53, 1) ? id.word[64] & 3 : 0;
    modes += pio == 1 ? "PIO-3" : pio == 3 ? "PIO-4" : "PIO-2";
    expect(values[v++] == modes, "maximum modes");

    std::string current = toCp866("не определен");
    // A selected multiword mode wins over a UDMA one. Each mask is tested for zero first because
    // __builtin_ctz is undefined for 0.
    const unsigned mwSelected = (id.word[63] >> 8) & 0x1F, udmaSelected = id.word[88] >> 8;
    if (mwSelected)
        current = "MWDMA-" + std::to_string(__builtin_ctz(mwSelected)) + "  ";
    else if (udmaSelected && __builtin_ctz(udmaSelected) > 0)
        current = "UDMA-" + std::to_string(__builtin_ctz(udmaSelected)) + "  ";
    expect(values[v++] == current, "current DMA");

    if (facts.controller) {
        const std::string name = values[v++];
        char unknown[16];
        std::snprintf(unknown, sizeof unknown, " - %04x", facts.controller->deviceId);
        // Either form is accepted for any device ID: a name beginning with "Intel ", or the bare
        // ID in four hex digits.
        expect(name.rfind("Intel ", 0) == 0 || name == unknown, "controller name");
        const std::string mode = values[v++];
        // Bit 6 is ignored when the mode is matched, so 0xE3 is PIO-4 like 0xA3; an unknown mode
        // is printed with the whole byte, bit 6 included.
        const unsigned m = facts.controller->timingHigh & 0xBF;
        const char* known = m == 0x80   ? "PIO-0/1"
                            : m == 0x90 ? "PIO-2"
                            : m == 0xA1 ? "PIO-3"
                            : m == 0xA3 ? "PIO-4"
                                        : nullptr;
        char other[32];
        std::snprintf(other, sizeof other, "%s%02x", toCp866("Hе определен: ").c_str(),
                      facts.controller->timingHigh);
        expect(mode == (known ? known : other), "controller mode");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IdentifyData id;
    std::memcpy(id.word, data, size < sizeof id.word ? size : sizeof id.word);
    // The bytes after the identify data feed the facts: eight for the native maximum, two for the
    // device ID, one for the timing. An input of 512 bytes or less leaves none, so both stay as
    // PassportFacts starts them.
    const uint8_t* rest = data + (size < sizeof id.word ? size : sizeof id.word);
    const size_t restSize = size - static_cast<size_t>(rest - data);

    PassportFacts facts;
    if (restSize >= 8) std::memcpy(&facts.nativeMax, rest, 8);
    // With 8 to 10 bytes left only the native maximum is set, which also exercises the layout
    // without the controller rows.
    if (restSize >= 11) {
        IntelIdeState controller;
        std::memcpy(&controller.deviceId, rest + 8, 2);
        controller.timingHigh = rest[10];
        facts.controller = controller;
    }

    checkLines(id, facts);
    // The same two bits lead checkLines to the branch that compares nativeMax; in the other
    // branches its value has no effect on the text.
    expect(passportNeedsNativeMax(id) == (id.bit(82, 10) && id.bit(85, 10)), "needs native max");

    const uint64_t sectors48 = identifySectors48(id);
    expect(sectors48 == (id.qword(100) & 0xFFFF'FFFF'FFFFull), "48-bit count");
    // A drive that claims 48-bit addressing but reports a count of 0 falls back to the 28-bit
    // count.
    expect(identifyCapacity(id) == (id.bit(83, 10) && sectors48 ? sectors48 : id.dword(60)),
           "capacity");
    expect(identifyAamValue(id) == (id.word[94] & 0xFF), "AAM value");
    expect(identifySecurityStatus(id) == id.word[128], "security status");

    // Text fields of the widths the program reads and the extremes, from starts up to the end.
    for (int first : {0, idw::kSerial, idw::kFirmware, idw::kModel, 128, 236}) {
        // Width 0 must give an empty text, and the last width ends exactly at word 255: 128 words
        // from 128, 20 from 236.
        for (int words : {0, 1, 2, 4, 10, 20, 256 - first}) {
            if (first + words > 256) continue;
            expect(identifyText(id, first, words) == wordText(id, first, words), "text field");
        }
    }
    return 0;
}
