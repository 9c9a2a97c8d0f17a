// The profile text format: sections in square brackets, one setting per line ("key values..."),
// '#' starts a comment, values with blanks go in double quotes. docs/virtual-pc.md has the
// whole list of keys.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "sim/identify_words.h"
#include "sim/machine_ports.h"
#include "sim/printable_text.h"
#include "sim/profile.h"
#include "sim/small_file.h"

namespace sim {

namespace {

// One line of the profile as the parser sees it: words[0] is the key, the values follow from index
// 1, and a blank or comment line leaves no words.
struct Line {
    int number = 0;
    std::vector<std::string> words;
};

// Splits a line into words; double quotes keep blanks. False on an unterminated quote.
bool splitWords(const std::string& text, std::vector<std::string>* words) {
    // The parser passes the same vector for each line, so words left from the line before must go
    // first.
    words->clear();
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        // A '#' starts a comment only here and inside an unquoted word; between quotes it is
        // ordinary text.
        if (i >= text.size() || text[i] == '#') break;
        std::string word;
        // The closing quote ends the word at once, with or without a blank after it. There is no
        // escape for a quote inside the quotes, and "" yields an empty word, so callers cannot
        // take a word to have a first character.
        if (text[i] == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string::npos) return false;
            word = text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            // An unquoted word also ends at '#', so 1F0#primary gives 1F0 and the rest is a
            // comment. A quote in the middle of such a word is kept as a plain character.
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) &&
                   text[i] != '#')
                word.push_back(text[i++]);
        }
        words->push_back(word);
    }
    return true;
}

// Numbers: decimal, or hexadecimal with 0x in front or h behind; `hex` makes bare digits hex.
bool parseNumber(const std::string& s, bool hex, uint64_t* out) {
    std::string digits = s;
    int base = hex ? 16 : 10;
    // The prefix is tried before the suffix, and only one of them is taken off: 0x1F0 and 1F0h
    // both become 1F0 in base 16, while 0x10h keeps its h and fails the digit check. A bare 0x is
    // too short for this branch and fails there too.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
        base = 16;
    } else if (digits.size() > 1 && (digits.back() == 'h' || digits.back() == 'H')) {
        digits.pop_back();
        base = 16;
    }
    if (digits.empty()) return false;
    // strtoull would skip leading blanks, accept a sign (turning -1 into a huge number) and stop
    // quietly at the first strange character. With each character checked beforehand, the whole
    // word is the number.
    for (char c : digits) {
        bool ok = base == 16 ? std::isxdigit(static_cast<unsigned char>(c))
                             : std::isdigit(static_cast<unsigned char>(c));
        if (!ok) return false;
    }
    // strtoull reports overflow through errno and does not clear it on success, so an old value
    // would look like a failure. 18446744073709551616, one more than 64 bits hold, is refused this
    // way.
    errno = 0;
    unsigned long long v = std::strtoull(digits.c_str(), nullptr, base);
    if (errno != 0) return false;
    *out = v;
    return true;
}

// One part of a PCI address: hex digits only (no sign, no 0x), at most `max`; a number too
// long for 64 bits is refused as well, never wrapped to a small one.
bool pciAddressPart(const std::string& text, unsigned max, uint8_t* out) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // Cleared for the same reason as in parseNumber: only an errno set by this conversion may
    // count.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 16);
    // The comparison is made at full width, before the cast: 100 for a bus is 256, above FFh, and
    // is refused, where the cast alone would have made it bus 0.
    if (errno != 0 || value > max) return false;
    *out = static_cast<uint8_t>(value);
    return true;
}

// Takes a finite number of zero or more that fills the whole word. An empty word needs its own
// test, since strtod then stops at the terminator as it does after a good number; isfinite turns
// away "inf" and "nan", which strtod accepts. The output is written even when the result is false.
bool parseDouble(const std::string& s, double* out) {
    char* end = nullptr;
    *out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(*out) && *out >= 0;
}

// The bounds of what the timing model turns into nanoseconds: a time of at most an hour (as the
// `ms` of a defect or fault), a speed of at least a thousandth of a MB/s (half a second a sector).
constexpr double kMaxMilliseconds = 3600000;
constexpr double kMinMBps = 0.001;

// Gathers the three numbers into one value, so that functions are compared by address and not by
// how the profile spelled it.
PciAddress addressOf(const PciFunctionProfile& f) {
    return PciAddress{f.bus, f.device, f.function};
}

// Fills a Profile line by line. A section header appends a new entry and sets kind_, and the lines
// after it go to the key method of that kind, which changes the last entry of its list. Checks
// that need more than one section wait for finish(). The first error ends the parse, with its
// message in error_, and leaves the Profile half filled, so the caller must drop it.
class Parser {
  public:
    Parser(Profile* profile, std::string* error) : p_(profile), error_(error) {}

    bool run(const std::string& text);

  private:
    // Returns false in every case, so that a check can report and leave with a single return
    // statement. The line named is the one in line_.number, which the later checks set themselves.
    bool fail(const std::string& what) {
        // The words of a bad line are the profile's own bytes: printed escaped, they cannot
        // reach the user's terminal as control sequences.
        if (error_) *error_ = "line " + std::to_string(line_.number) + ": " + printableText(what);
        return false;
    }
    const std::string& key() const { return line_.words[0]; }
    // Counts the values without the key itself. It has to come before any use of line_.words[1]
    // and up, because the helpers below index the words without checking.
    bool want(size_t minValues, size_t maxValues) {
        size_t n = line_.words.size() - 1;
        if (n < minValues) return fail("'" + key() + "' needs a value");
        if (n > maxValues) return fail("too many values for '" + key() + "'");
        return true;
    }
    // `max` is the largest value allowed, not one past it. On failure the output may already hold
    // the refused number, which does no harm as the whole parse then fails.
    bool number(size_t index, bool hex, uint64_t* out, uint64_t max = UINT64_MAX) {
        const std::string& w = line_.words[index];
        if (!parseNumber(w, hex, out))
            return fail("'" + w + "' is not a " + (hex ? "hexadecimal " : "") + "number");
        if (*out > max) return fail("'" + w + "' is too large for '" + key() + "'");
        return true;
    }
    // Reads at 64 bits, checks, and only then narrows, so the target changes only on success.
    // `max` must fit the type T, as nothing else keeps the cast from cutting the number.
    template <typename T>
    bool numberInto(size_t index, bool hex, T* out, uint64_t max) {
        uint64_t v;
        if (!number(index, hex, &v, max)) return false;
        *out = static_cast<T>(v);
        return true;
    }
    bool flag(size_t index, bool* out) {
        const std::string& w = line_.words[index];
        if (w == "yes" || w == "on") {
            *out = true;
        } else if (w == "no" || w == "off") {
            *out = false;
        } else {
            return fail("'" + w + "' is not yes or no");
        }
        return true;
    }
    bool milliseconds(size_t index, double* out) {
        if (!parseDouble(line_.words[index], out))
            return fail("'" + line_.words[index] + "' is not a time in ms");
        if (*out > kMaxMilliseconds) return fail(line_.words[index] + " ms is more than an hour");
        return true;
    }

    bool section();
    bool machineKey();
    bool channelKey();
    bool pciKey();
    bool driveKey();
    // The result says whether the line was free of errors; `handled` says whether the key was a
    // timing key at all. The two must be read separately.
    bool timingKey(TimingParams& t, bool* handled);
    bool finish();
    bool checkChannelPorts();

    Profile* p_;
    std::string* error_;
    // A [machine] line named a serial peer: a machine for the terminal alone is not empty.
    bool serialPeerNamed_ = false;
    // The line being parsed. After the last line, finish() and checkChannelPorts() overwrite its
    // number so that fail() points at the section at fault.
    Line line_;
    // Stays None until the first header, which is how a setting above all sections is noticed.
    enum class Kind { None, Machine, Channel, Pci, Drive } kind_ = Kind::None;
};

bool Parser::run(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // getline removes only the newline, so a file with CR LF line ends would otherwise carry a
        // '\r' at the end of each line.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // Set before the split, because an unterminated quote is already reported with this
        // number.
        line_.number = number;
        if (!splitWords(raw, &line_.words)) return fail("unterminated quote");
        // key() reads words[0], so a line without words has to leave here.
        if (line_.words.empty()) continue;
        bool ok;
        if (!key().empty() && key().front() == '[') {  // a quoted "" key is an empty word
            ok = section();
        } else {
            switch (kind_) {
                case Kind::Machine:
                    ok = machineKey();
                    break;
                case Kind::Channel:
                    ok = channelKey();
                    break;
                case Kind::Pci:
                    ok = pciKey();
                    break;
                case Kind::Drive:
                    ok = driveKey();
                    break;
                default:
                    ok = fail("'" + key() + "' outside of a section");
                    break;
            }
        }
        if (!ok) return false;
    }
    return finish();
}

// Opens a section: checks the header, appends an entry with its defaults and makes it the target
// of the following lines. The header's line number is kept in the entry for errors that only show
// up at the end.
bool Parser::section() {
    // "[kind arguments]" may have been split at blanks: put it together again.
    std::string joined;
    // "[drive ide0 master]" arrives as three words, "[drive", "ide0" and "master]", and becomes
    // one string again with single blanks between them.
    for (const auto& w : line_.words) joined += (joined.empty() ? "" : " ") + w;
    // The shortest header is one character between brackets, so "[]" is refused here along with a
    // missing bracket.
    if (joined.size() < 3 || joined.back() != ']') return fail("section header must end with ']'");
    std::vector<std::string> parts;
    // With the first and last character cut off, the inside is split anew: "drive ide0 master"
    // gives the kind and two arguments.
    splitWords(joined.substr(1, joined.size() - 2), &parts);
    if (parts.empty()) return fail("empty section header");
    const std::string& kind = parts[0];
    if (kind == "machine" && parts.size() == 1) {
        kind_ = Kind::Machine;
        return true;
    }
    if (kind == "channel" && parts.size() == 2) {
        for (const auto& c : p_->channels)
            if (c.name == parts[1]) return fail("channel '" + parts[1] + "' is defined twice");
        ChannelProfile c;
        c.name = parts[1];
        c.line = line_.number;
        p_->channels.push_back(c);
        kind_ = Kind::Channel;
        return true;
    }
    if (kind == "pci" && parts.size() == 2) {
        PciAddress at;
        if (!parsePciAddress(parts[1], &at))
            return fail("PCI address '" + parts[1] + "' is not bus:device.function");
        // Compares numbers rather than text, so 0:1f.1 and 00:1F.1 count as the same function.
        for (const auto& f : p_->pci)
            if (addressOf(f) == at) return fail("PCI function " + parts[1] + " is defined twice");
        PciFunctionProfile f;
        f.bus = at.bus;
        f.device = at.device;
        f.function = at.function;
        f.line = line_.number;
        p_->pci.push_back(f);
        kind_ = Kind::Pci;
        return true;
    }
    if ((kind == "drive" || kind == "atapi") && parts.size() == 3) {
        int unit;
        if (parts[2] == "master") {
            unit = 0;
        } else if (parts[2] == "slave") {
            unit = 1;
        } else {
            return fail("'" + parts[2] + "' is not master or slave");
        }
        // Neither the channel name nor a second device in the same place is checked here, since
        // the channel's section may still follow; finish() does both.
        DriveProfile d;
        d.channel = parts[1];
        d.unit = unit;
        d.atapi = kind == "atapi";
        d.line = line_.number;
        // These are only starting values for an ATAPI device. They are set before its lines are
        // read, so a key in the section can still change them.
        if (d.atapi) {
            d.model = "VIRTUAL DVD-ROM";
            d.serial = "VPCCD0000001";
            d.firmware = "1.0";
            d.smart = d.smartEnabled = false;
            d.writeCache = d.lookAhead = false;
            d.microcode = false;
            d.udmaMax = 2;
        }
        p_->drives.push_back(d);
        kind_ = Kind::Drive;
        return true;
    }
    return fail("unknown section '" + joined + "'");
}

bool Parser::machineKey() {
    if (key() == "com1" || key() == "com2") {
        if (!want(1, 1)) return false;
        const std::string& v = line_.words[1];
        SerialPeer peer;
        if (v == "console") {
            peer = SerialPeer::DriveConsole;
        } else if (v == "pty") {
            peer = SerialPeer::Pty;
        } else if (v == "none") {
            peer = SerialPeer::None;
        } else {
            return fail("'" + v + "' is not console, pty or none");
        }
        (key() == "com1" ? p_->com1 : p_->com2) = peer;
        // Only a peer other than none counts, and once set the flag stays set. The built-in
        // default of com1 does not count, since no line named it.
        serialPeerNamed_ = serialPeerNamed_ || peer != SerialPeer::None;
        return true;
    }
    return fail("unknown key '" + key() + "' in [machine]");
}

bool Parser::channelKey() {
    ChannelProfile& c = p_->channels.back();
    // The command block takes eight ports, so FFF8h is the last base that fits: it ends at FFFFh.
    if (key() == "base") return want(1, 1) && numberInto(1, true, &c.base, 0xFFF8);
    if (key() == "control") return want(1, 1) && numberInto(1, true, &c.control, 0xFFFF);
    if (key() == "pci") {
        if (!want(1, 1)) return false;
        if (!parsePciAddress(line_.words[1], &c.pci))
            return fail("'" + line_.words[1] + "' is not bus:device.function");
        // A text that is not empty is what marks the channel as one behind a PCI function in the
        // later checks, so it is stored only after the address was read.
        c.pciSlot = line_.words[1];
        return true;
    }
    // The control block sits at the next BAR, so 4 is the highest index allowed: 4 + 1 = 5 is the
    // last of the six.
    if (key() == "bar") return want(1, 1) && numberInto(1, false, &c.bar, 4);
    if (key() == "control-offset") return want(1, 1) && numberInto(1, false, &c.controlOffset, 3);
    return fail("unknown key '" + key() + "' in [channel " + c.name + "]");
}

bool Parser::pciKey() {
    PciFunctionProfile& f = p_->pci.back();
    // The words are fixed while one line is handled, so a reference to the key is enough.
    const std::string& k = key();
    if (k == "vendor") return want(1, 1) && numberInto(1, true, &f.vendor, 0xFFFF);
    if (k == "device") return want(1, 1) && numberInto(1, true, &f.deviceId, 0xFFFF);
    if (k == "class") return want(1, 1) && numberInto(1, true, &f.classCode, 0xFFFFFF);
    if (k == "revision") return want(1, 1) && numberInto(1, true, &f.revision, 0xFF);
    if (k == "subsystem") {
        return want(2, 2) && numberInto(1, true, &f.subsystemVendor, 0xFFFF) &&
               numberInto(2, true, &f.subsystemId, 0xFFFF);
    }
    if (k == "command") return want(1, 1) && numberInto(1, true, &f.command, 0xFFFF);
    if (k == "multifunction") return want(1, 1) && flag(1, &f.multiFunction);
    if (k == "irq")
        return want(2, 2) && numberInto(1, false, &f.interruptLine, 255) &&
               numberInto(2, false, &f.interruptPin, 4);
    if (k == "ide-timing") {
        if (!want(2, 2)) return false;
        // Giving the two timing values is also what switches the timing registers on; there is no
        // separate key for it.
        f.ideTiming = true;
        return numberInto(1, true, &f.primaryTiming, 0xFFFF) &&
               numberInto(2, true, &f.secondaryTiming, 0xFFFF);
    }
    // Accepts exactly bar0 to bar5. The last character minus '0' is the index, so bar3 goes to
    // bars[3], and the digit test keeps that index inside the array.
    if (k.size() == 4 && k.compare(0, 3, "bar") == 0 && k[3] >= '0' && k[3] <= '5') {
        if (!want(3, 3)) return false;
        PciBar& bar = f.bars[k[3] - '0'];
        const std::string& type = line_.words[1];
        if (type != "io" && type != "mem") return fail("'" + type + "' is not io or mem");
        bar.io = type == "io";
        // The address is read as hexadecimal and the size as decimal. The type has to be known
        // first, because the limits of both depend on it: an I/O BAR reaches FFFFh and 256 bytes,
        // a memory BAR 32 bits and 2 GB.
        if (!numberInto(2, true, &bar.address, bar.io ? 0xFFFF : 0xFFFFFFFF) ||
            !numberInto(3, false, &bar.size, bar.io ? 256 : 0x80000000u))
            return false;
        // A power of two has a single bit set, so it shares none with the number below it: 8 & 7
        // is 0, while 12 & 11 is 8 and is refused. Zero would pass that test but fails the
        // minimum.
        if (bar.size < (bar.io ? 4u : 16u) || (bar.size & (bar.size - 1)))
            return fail("BAR size " + line_.words[3] + " is not a power of two of at least " +
                        (bar.io ? "4" : "16"));
        // With the size a power of two, size - 1 masks the low address bits that must be clear:
        // for 16 bytes, 1F0h & Fh is 0 and passes, 1F4h & Fh is 4 and does not.
        if (bar.address & (bar.size - 1)) return fail("BAR address is not aligned to its size");
        return true;
    }
    return fail("unknown key '" + k + "' in a [pci] section");
}

// Handles the keys that describe the drive's speed. For any other key it clears `handled` and
// still returns true, so that driveKey() goes on to its own list; false means that an error was
// reported.
bool Parser::timingKey(TimingParams& t, bool* handled) {
    *handled = true;
    const std::string& k = key();
    if (k == "latency") {
        if (!want(1, 1)) return false;
        if (line_.words[1] != "none") return fail("latency takes only 'none'");
        // Replaces the whole set, so timing lines above this one in the section are lost and those
        // below it are applied on top. The order of the lines matters here.
        t = TimingParams::none();
        return true;
    }
    if (k == "zones") {
        if (!want(1, 64)) return false;
        // A zones line replaces the list, both the default and that of an earlier line, instead of
        // adding to it.
        t.zonesMBps.clear();
        for (size_t i = 1; i < line_.words.size(); ++i) {
            double v;
            // parseDouble lets zero through, as a time may be zero, but a speed may not.
            if (!parseDouble(line_.words[i], &v) || v <= 0)
                return fail("'" + line_.words[i] + "' is not a speed in MB/s");
            if (v < kMinMBps) return fail(line_.words[i] + " MB/s is below 0.001 MB/s");
            t.zonesMBps.push_back(v);
        }
        return true;
    }
    if (k == "seek") {
        // The chain stops at the first value that fails, so the message names that one and is not
        // overwritten by a later one.
        return want(3, 3) && milliseconds(1, &t.trackToTrackMs) &&
               milliseconds(2, &t.averageSeekMs) && milliseconds(3, &t.fullStrokeMs);
    }
    if (k == "overhead") return want(1, 1) && milliseconds(1, &t.overheadMs);
    if (k == "reset-time") return want(1, 1) && milliseconds(1, &t.resetMs);
    if (k == "spin-up") return want(1, 1) && milliseconds(1, &t.spinUpMs);
    if (k == "error-recovery") return want(1, 1) && milliseconds(1, &t.errorRecoveryMs);
    if (k == "sectors-per-track")
        return want(1, 1) && numberInto(1, false, &t.sectorsPerTrack, 100000);
    *handled = false;
    return true;
}

// Sets one property of the drive opened last. The timing keys are tried first, then the list
// below, and a key found in neither is an error. Most keys store a single value; what depends on
// several keys is left to finish(), so their order in the section is free.
bool Parser::driveKey() {
    DriveProfile& d = p_->drives.back();
    const std::string& k = key();
    bool handled;
    // An error inside a timing key ends here; otherwise the line would go on to be reported as an
    // unknown key as well.
    if (!timingKey(d.timing, &handled)) return false;
    if (handled) return true;
    auto text = [&](std::string* out) {
        if (!want(1, 1)) return false;
        *out = line_.words[1];
        return true;
    };
    if (k == "model") return text(&d.model);
    if (k == "serial") return text(&d.serial);
    if (k == "firmware") return text(&d.firmware);
    // The limit is the largest number of 48 bits, the width of an LBA48 address.
    if (k == "sectors") return want(1, 1) && number(1, false, &d.sectors, 0xFFFFFFFFFFFFull);
    if (k == "native-sectors")
        return want(1, 1) && number(1, false, &d.nativeSectors, 0xFFFFFFFFFFFFull);
    if (k == "lba48") return want(1, 1) && flag(1, &d.lba48);
    if (k == "ata-version") return want(1, 1) && numberInto(1, false, &d.ataMajor, 14);
    if (k == "udma" || k == "mwdma") {
        if (!want(1, 1)) return false;
        // -1 stands for no mode of this kind, because 0 is itself a mode that a drive can have.
        int* mode = k == "udma" ? &d.udmaMax : &d.mwdmaMax;
        if (line_.words[1] == "none") {
            *mode = -1;
            return true;
        }
        return numberInto(1, false, mode, k == "udma" ? 6 : 2);
    }
    if (k == "pio") return want(1, 1) && numberInto(1, false, &d.pioMax, 4);
    if (k == "sata") return want(1, 1) && flag(1, &d.sata);
    if (k == "rpm") {
        if (!want(1, 1) || !numberInto(1, false, &d.rpm, 20000)) return false;
        // The speed is held twice, in the drive's description and in the timing model, and both
        // must change together. A "latency none" further down replaces the timing model's copy.
        d.timing.rpm = d.rpm;
        return true;
    }
    if (k == "buffer-kb") return want(1, 1) && numberInto(1, false, &d.bufferKb, 65535);
    if (k == "smart") return want(1, 1) && flag(1, &d.smart);
    if (k == "smart-enabled") return want(1, 1) && flag(1, &d.smartEnabled);
    if (k == "autosave") return want(1, 1) && flag(1, &d.autosave);
    if (k == "auto-offline") return want(1, 1) && flag(1, &d.autoOffline);
    if (k == "security") return want(1, 1) && flag(1, &d.security);
    if (k == "hpa") return want(1, 1) && flag(1, &d.hpa);
    if (k == "aam") return want(1, 1) && flag(1, &d.aam);
    if (k == "apm") return want(1, 1) && flag(1, &d.apm);
    if (k == "aam-level") return want(1, 1) && numberInto(1, true, &d.aamLevel, 0xFE);
    if (k == "aam-recommended") return want(1, 1) && numberInto(1, true, &d.aamRecommended, 0xFE);
    if (k == "apm-level") return want(1, 1) && numberInto(1, true, &d.apmLevel, 0xFE);
    // One word sets two flags: on means supported and enabled, off supported but disabled, and
    // none neither of them.
    if (k == "write-cache" || k == "look-ahead") {
        if (!want(1, 1)) return false;
        bool& supp = k == "write-cache" ? d.writeCache : d.lookAhead;
        bool& enabled = k == "write-cache" ? d.writeCacheEnabled : d.lookAheadEnabled;
        const std::string& v = line_.words[1];
        if (v == "on") {
            supp = enabled = true;
        } else if (v == "off") {
            supp = true;
            enabled = false;
        } else if (v == "none") {
            supp = enabled = false;
        } else {
            return fail("'" + v + "' is not on, off or none");
        }
        return true;
    }
    if (k == "microcode") return want(1, 1) && flag(1, &d.microcode);
    if (k == "format-track") return want(1, 1) && flag(1, &d.formatTrack);
    if (k == "multiple") {
        if (!want(1, 1)) return false;
        if (line_.words[1] == "none") {
            d.multipleMax = 0;
            return true;
        }
        // The number must be a power of two, tested as for a BAR size. Zero is refused although it
        // is the stored value for none, so that the profile has to spell that out; the default of
        // -1 cannot be written at all.
        if (!numberInto(1, false, &d.multipleMax, 128)) return false;
        if (d.multipleMax == 0 || (d.multipleMax & (d.multipleMax - 1)))
            return fail("'" + line_.words[1] + "' is not 1, 2, 4, 8, 16, 32, 64, 128 or none");
        return true;
    }
    if (k == "initialize-parameters") return want(1, 1) && flag(1, &d.initializeParameters);
    if (k == "password") {
        if (!want(2, 4)) return false;
        const std::string& who = line_.words[1];
        if (who == "master") {
            // Three words are the key, "master" and the text. The level and the lock state belong
            // to the user password alone.
            if (line_.words.size() != 3) return fail("a master password takes only its text");
            d.masterPassword = line_.words[2];
            return true;
        }
        if (who != "user") return fail("'" + who + "' is not user or master");
        d.userPassword = line_.words[2];
        // The options may stand in either order, and when two of the same sort are given the last
        // one counts.
        for (size_t i = 3; i < line_.words.size(); ++i) {
            const std::string& w = line_.words[i];
            if (w == "high" || w == "maximum") {
                d.securityMaximum = w == "maximum";
            } else if (w == "locked" || w == "unlocked") {
                d.securityLocked = w == "locked";
            } else {
                return fail("'" + w + "' is not high, maximum, locked or unlocked");
            }
        }
        if (d.userPassword->size() > 32 || d.masterPassword.size() > 32)
            return fail("a password has at most 32 characters");
        return true;
    }
    if (k == "frozen") return want(1, 1) && flag(1, &d.securityFrozen);
    if (k == "enhanced-erase") return want(1, 1) && flag(1, &d.enhancedErase);
    if (k == "erase-minutes") return want(1, 1) && numberInto(1, false, &d.eraseMinutes, 100000);
    if (k == "short-test-minutes")
        return want(1, 1) && numberInto(1, false, &d.shortTestMinutes, 254);
    if (k == "extended-test-minutes")
        return want(1, 1) && numberInto(1, false, &d.extendedTestMinutes, 65535);
    if (k == "power-on-hours") return want(1, 1) && numberInto(1, false, &d.powerOnHours, 65535);
    if (k == "attribute") {
        if (!want(6, 6)) return false;
        SmartAttributeEntry a;
        // The order is id, flags (hexadecimal), value, worst, threshold and raw value. The raw
        // value is limited to 48 bits, the six bytes it has in a SMART table.
        if (!numberInto(1, false, &a.id, 255) || !numberInto(2, true, &a.flags, 0xFFFF) ||
            !numberInto(3, false, &a.value, 255) || !numberInto(4, false, &a.worst, 255) ||
            !numberInto(5, false, &a.threshold, 255) ||
            !number(6, false, &a.raw, 0xFFFFFFFFFFFFull))
            return false;
        // A zero id would make the entry look unused in the table, so it would vanish without a
        // message.
        if (a.id == 0) return fail("attribute 0 marks an empty entry");
        // Tested before the entry is added, so the thirtieth is taken and the thirty-first
        // refused.
        if (d.attributes.size() == 30) return fail("a SMART table has room for 30 attributes");
        d.attributes.push_back(a);
        return true;
    }
    if (k == "self-test") {
        if (!want(3, 4)) return false;
        SelfTestRecord t;
        if (!numberInto(1, true, &t.test, 0xFF) || !numberInto(2, true, &t.status, 0xFF) ||
            !numberInto(3, false, &t.hours, 0xFFFF))
            return false;
        // Five words mean that the optional fourth value is there. Without it failingLba keeps its
        // default of all ones.
        if (line_.words.size() == 5 && !number(4, false, &t.failingLba, 0xFFFFFFFFFFFFull))
            return false;
        d.selfTests.push_back(t);
        return true;
    }
    if (k == "defect") {
        if (!want(2, 6)) return false;
        // Built once, on the first defect line, and shared by all later ones.
        static const std::map<std::string, SectorFaultKind> kinds = {
            {"unc", SectorFaultKind::Uncorrectable},
            {"pending", SectorFaultKind::Pending},
            {"format", SectorFaultKind::FormatOnly},
            {"slow", SectorFaultKind::Slow},
            {"idnf", SectorFaultKind::IdNotFound}};
        auto kind = kinds.find(line_.words[1]);
        if (kind == kinds.end())
            return fail("'" + line_.words[1] + "' is not unc, pending, format, slow or idnf");
        SectorDefect s;
        s.fault.kind = kind->second;
        if (!number(2, false, &s.lba, 0xFFFFFFFFFFFFull)) return false;
        // After the kind and the LBA come pairs of a name and a value, hence the step of two. In
        // "defect slow 1000 count 8 ms 50" the names are at index 3 and 5; a name at the end of
        // the line has no value and is refused before the next word is read.
        for (size_t i = 3; i < line_.words.size(); i += 2) {
            if (i + 1 >= line_.words.size()) return fail("'" + line_.words[i] + "' needs a value");
            if (line_.words[i] == "count") {
                if (!number(i + 1, false, &s.count, FaultMap::kMaxRange)) return false;
            } else if (line_.words[i] == "ms") {
                if (!numberInto(i + 1, false, &s.fault.slowMs, 3600000)) return false;
            } else {
                return fail("'" + line_.words[i] + "' is not count or ms");
            }
        }
        // Can only be tested after the loop, as "ms" may come anywhere among the pairs.
        if (s.fault.kind == SectorFaultKind::Slow && s.fault.slowMs == 0)
            return fail("a slow defect needs 'ms N'");
        d.defects.push_back(s);
        return true;
    }
    if (k == "fault") {
        if (!want(1, 8)) return false;
        static const std::map<std::string, CommandFaultKind> kinds = {
            {"busy", CommandFaultKind::StaysBusy},
            {"no-drq", CommandFaultKind::NeverDrq},
            {"drq-stuck", CommandFaultKind::DrqStuck},
            {"slow", CommandFaultKind::Slow}};
        auto kind = kinds.find(line_.words[1]);
        if (kind == kinds.end())
            return fail("'" + line_.words[1] + "' is not busy, no-drq, drq-stuck or slow");
        CommandFault f;
        f.kind = kind->second;
        // Steps by one, unlike the loop for defects, because "survives-reset" has no value. The
        // other names take the word after them, and the increment at the end of the body skips it.
        for (size_t i = 2; i < line_.words.size(); ++i) {
            const std::string& w = line_.words[i];
            if (w == "survives-reset") {
                f.survivesReset = true;
                continue;
            }
            // Each branch below reads the word at i + 1, so this test has to come first.
            if (i + 1 >= line_.words.size()) return fail("'" + w + "' needs a value");
            if (w == "command") {
                if (line_.words[i + 1] == "any") {
                    // An opcode is one byte, 00h to FFh, so -1 cannot be confused with a real
                    // command.
                    f.opcode = -1;
                } else if (!numberInto(i + 1, true, &f.opcode, 0xFF)) {
                    return false;
                }
            } else if (w == "times") {
                if (!numberInto(i + 1, false, &f.remaining, 1000000)) return false;
            } else if (w == "ms") {
                if (!numberInto(i + 1, false, &f.slowMs, 3600000)) return false;
            } else {
                return fail("'" + w + "' is not command, times, ms or survives-reset");
            }
            ++i;
        }
        if (f.kind == CommandFaultKind::Slow && f.slowMs == 0)
            return fail("a slow fault needs 'ms N'");
        d.commandFaults.push_back(f);
        return true;
    }
    if (k == "hostile") {
        // At most the seed, the percentage and each kind once.
        if (!want(1, 1 + 1 + kHostileKinds)) return false;
        HostileParams h;
        if (!number(1, false, &h.seed)) return false;
        size_t i = 2;
        uint64_t probe = 0;
        // The percentage is optional, so the word is tried as a number to tell it from a kind:
        // "hostile 7 20 busy" has 20 percent, "hostile 7 busy" keeps the default. Names ending in
        // h, such as glitch, are tried as hexadecimal and fail on their other letters; a new name
        // made of hex digits and a final h would be taken for a number.
        if (i < line_.words.size() && parseNumber(line_.words[i], false, &probe)) {
            if (!numberInto(i, false, &h.percent, 100)) return false;
            ++i;
        }
        // Naming kinds replaces the default selection, so it is cleared first. With no names on
        // the line the default stays.
        if (i < line_.words.size()) h.kinds = 0;
        for (; i < line_.words.size(); ++i) {
            HostileKind kind;
            if (!hostileKindFromName(line_.words[i], &kind))
                return fail(
                    "'" + line_.words[i] +
                    "' is not busy, drq, error, registers, data, vanish, glitch or phantom");
            // One bit for each kind, at the position of its enum value; naming a kind twice
            // changes nothing.
            h.kinds |= 1u << static_cast<unsigned>(kind);
        }
        d.hostile = h;
        return true;
    }
    if (k == "identify-file") return text(&d.identifyFile);
    if (k == "smart-data-file") return text(&d.smartDataFile);
    if (k == "smart-thresholds-file") return text(&d.smartThresholdsFile);
    if (k == "error-log-file") return text(&d.errorLogFile);
    if (k == "self-test-log-file") return text(&d.selfTestLogFile);
    if (k == "identify-word") {
        if (!want(2, 2)) return false;
        unsigned index;
        uint16_t value;
        // The index is decimal and the value hexadecimal. The highest index allowed is the word
        // just below the integrity word, so that one cannot be set by hand.
        if (!numberInto(1, false, &index, idw::kIntegrity - 1) ||
            !numberInto(2, true, &value, 0xFFFF))
            return false;
        // Every line is kept in the order given, and a repeated index is not merged.
        d.identifyWords.emplace_back(index, value);
        return true;
    }
    if (k == "nv-state") {
        if (!want(1, 1)) return false;
        d.nvStateFile = line_.words[1];
        return true;
    }
    if (k == "image") {
        if (!want(1, 2)) return false;
        d.image = line_.words[1];
        if (line_.words.size() == 3) {
            if (line_.words[2] != "read-only")
                return fail("'" + line_.words[2] + "' is not read-only");
            d.imageReadOnly = true;
        }
        return true;
    }
    if (k == "medium") return want(1, 1) && flag(1, &d.atapiMedium);
    if (k == "blocks") return want(1, 1) && numberInto(1, false, &d.atapiBlocks, 0xFFFFFFFF);
    return fail("unknown key '" + k + "' in a drive section");
}

// Runs once all lines are read, because sections may come in any order: a channel can name a PCI
// function, and a drive a channel, that is defined further down. Channels are checked first, then
// their ports, then the drives.
bool Parser::finish() {
    // At this point line_ still holds the last line of the text, so the number is set to the
    // header of the section that is wrong.
    auto failAt = [&](int line, const std::string& what) {
        line_.number = line;
        return fail(what);
    };
    for (const auto& c : p_->channels) {
        if (c.pciSlot.empty()) {
            // A port of 0 means that the key was not given, as both start at 0.
            if (c.base == 0 || c.control == 0)
                return failAt(c.line, "channel '" + c.name + "' needs base and control (or pci)");
            continue;
        }
        bool found = false;
        for (const auto& f : p_->pci) {
            if (addressOf(f) == c.pci) {
                found = true;
                // Both blocks of the channel need an implemented I/O BAR. The index c.bar + 1
                // stays inside the array because channelKey() takes no bar above 4.
                if (f.bars[c.bar].size == 0 || !f.bars[c.bar].io || f.bars[c.bar + 1].size == 0 ||
                    !f.bars[c.bar + 1].io)
                    return failAt(c.line, "channel '" + c.name + "': BARs " +
                                              std::to_string(c.bar) + " and " +
                                              std::to_string(c.bar + 1) + " of " + c.pciSlot +
                                              " must be I/O BARs");
            }
        }
        if (!found)
            return failAt(c.line, "channel '" + c.name + "': no [pci " + c.pciSlot + "] section");
    }
    // A machine that names a serial peer but no drives is a terminal trainer; one that names
    // nothing at all is a mistake (an empty or wrong file).
    if (p_->channels.empty() && p_->drives.empty() && !serialPeerNamed_) {
        // Written directly and not through fail(), as no line of the text is to blame.
        if (error_) *error_ = "no channels and no drives: the machine would be empty";
        return false;
    }
    // Comes after the loop above, which has made sure that each PCI channel has its function and
    // two I/O BARs.
    if (!checkChannelPorts()) return false;
    for (size_t i = 0; i < p_->drives.size(); ++i) {
        DriveProfile& d = p_->drives[i];
        bool known = false;
        for (const auto& c : p_->channels) known = known || c.name == d.channel;
        if (!known) return failAt(d.line, "no channel named '" + d.channel + "'");
        // Looking only at earlier drives compares each pair once and puts the error on the later
        // of the two.
        for (size_t j = 0; j < i; ++j)
            if (p_->drives[j].channel == d.channel && p_->drives[j].unit == d.unit)
                return failAt(d.line,
                              "two devices at " + d.channel + (d.unit ? " slave" : " master"));
        // The rest concerns the sectors and features of a disk; an ATAPI device is measured in
        // blocks instead.
        if (d.atapi) continue;
        // With an identify file or an image the profile may leave the capacity out, so a sector
        // count of 0 is then let through.
        bool fromFile = !d.identifyFile.empty() || !d.image.empty();
        if (d.sectors == 0 && !fromFile) return failAt(d.line, "the drive needs 'sectors'");
        // 0FFFFFFFh is the largest number of 28 bits, the width of an address without LBA48.
        if (d.sectors > 0x0FFFFFFF && !d.lba48)
            return failAt(d.line, "more than 268435455 sectors need 'lba48 yes'");
        // A native capacity of 0 means that none was given, and must not be taken for one that is
        // too small.
        if (d.nativeSectors != 0 && d.nativeSectors < d.sectors)
            return failAt(d.line, "native-sectors is below sectors");
        if (d.nativeSectors > d.sectors && !d.hpa)
            return failAt(d.line, "native-sectors above sectors needs 'hpa yes'");
        if (d.userPassword && !d.security)
            return failAt(d.line, "a user password needs 'security yes'");
        if (d.aam && d.aamLevel < 0x80) return failAt(d.line, "aam-level must be 80..FE");
        // The larger of the two also covers a native capacity that was not given. With 1000
        // sectors and 1200 native, a defect at 1100 is allowed and one at 1200 is not. If both are
        // 0 the capacity is not known here, and the test is skipped.
        uint64_t native = std::max(d.sectors, d.nativeSectors);
        for (const auto& defect : d.defects)
            if (native != 0 && defect.lba >= native)
                return failAt(d.line,
                              "defect at " + std::to_string(defect.lba) + " is beyond the drive");
    }
    return true;
}

// Where a channel starts: its fixed ports, or the I/O BARs its PCI function has at power on
// (none when the function does not decode I/O yet).
bool channelPorts(const Profile& p, const ChannelProfile& c, PortRange* block, PortRange* control) {
    // Held in 32 bits, wider than a port number, so that adding the offset to a BAR address cannot
    // wrap.
    uint32_t base = c.base, controlPort = c.control;
    if (!c.pciSlot.empty()) {
        base = controlPort = 0;
        for (const auto& f : p.pci) {
            // Bit 0 of the PCI command register enables I/O decoding. While it is clear the
            // function answers on no port, so both numbers stay 0.
            if (addressOf(f) != c.pci || !(f.command & 1)) continue;
            base = f.bars[c.bar].address;
            // Without this test a BAR with no address would give 0 plus the offset, and port 2
            // would pass for a real one below.
            if (f.bars[c.bar + 1].address != 0)
                controlPort = f.bars[c.bar + 1].address + static_cast<uint32_t>(c.controlOffset);
        }
        // False is not an error: the channel has no ports yet, and the caller leaves it out of the
        // comparison.
        if (base == 0 || controlPort == 0) return false;
    }
    *block = PortRange{base, 8, ""};
    *control = PortRange{controlPort, 1, ""};
    return true;
}

// A channel on ports that the machine's own devices or another channel decode would never be
// reached (or would take them over): refused with the channel's line.
bool Parser::checkChannelPorts() {
    // A channel that has passed, with its ports. The pointer leads into the profile's own list,
    // which must not grow while this is in use.
    struct Placed {
        const ChannelProfile* channel;
        PortRange block, control;
    };
    // Holds only the channels already accepted, so each new one is compared with those before it
    // and each pair is seen once.
    std::vector<Placed> placed;
    for (const auto& c : p_->channels) {
        PortRange block, control;
        if (!channelPorts(*p_, c, &block, &control)) continue;
        line_.number = c.line;
        const std::string name = "channel '" + c.name + "'";
        // With base 1F0h the block is 1F0h to 1F7h: a control port of 3F6h lies outside it, while
        // 1F6h would be claimed twice by the same channel.
        if (block.overlaps(control))
            return fail(name + ": control port " + portRangeText(control) +
                        " is inside its command block " + portRangeText(block));
        // Each of the channel's two ranges is held against the machine's ports first, then against
        // both ranges of every accepted channel.
        for (const PortRange& own : {block, control}) {
            for (const PortRange& machine : machinePorts())
                if (own.overlaps(machine))
                    return fail(name + ": ports " + portRangeText(own) + " overlap " +
                                machine.owner + " (" + portRangeText(machine) + ")");
            for (const Placed& other : placed)
                for (const PortRange& theirs : {other.block, other.control})
                    if (own.overlaps(theirs))
                        return fail(name + ": ports " + portRangeText(own) + " overlap channel '" +
                                    other.channel->name + "' (" + portRangeText(theirs) + ")");
        }
        placed.push_back({&c, block, control});
    }
    return true;
}

// File names in a profile are relative to the profile's folder.
void resolvePaths(Profile& p) {
    // Without a folder the names stay as written, and the system resolves them against the current
    // directory.
    if (p.baseDir.empty()) return;
    auto resolve = [&](std::string& path) {
        // An empty name means that no file was given and has to stay empty, or it would turn into
        // the folder itself. With the folder /vm, disk.img becomes /vm/disk.img, while
        // /data/disk.img is left alone.
        if (!path.empty() && path[0] != '/') path = p.baseDir + "/" + path;
    };
    // Every file name of a drive has to be listed here; one left out would depend on the directory
    // the program was started in.
    for (auto& d : p.drives) {
        resolve(d.identifyFile);
        resolve(d.nvStateFile);
        resolve(d.smartDataFile);
        resolve(d.smartThresholdsFile);
        resolve(d.errorLogFile);
        resolve(d.selfTestLogFile);
        resolve(d.image);
    }
}

}  // namespace

bool parsePciAddress(const std::string& text, PciAddress* out) {
    const size_t colon = text.find(':');
    // Searched from the colon on, so a dot in front of it does not count. In 0:1f.1 the colon is
    // at 1 and the dot at 4, which leaves 4 - 1 - 1 = 2 characters for the device. A second dot
    // ends up in the function part and is refused there as no hex digit.
    const size_t dot = text.find('.', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || dot == std::string::npos) return false;
    // Filled apart from the output, so that a bad device or function does not leave half an
    // address behind.
    PciAddress a;
    if (!pciAddressPart(text.substr(0, colon), 0xFF, &a.bus) ||
        !pciAddressPart(text.substr(colon + 1, dot - colon - 1), 0x1F, &a.device) ||
        !pciAddressPart(text.substr(dot + 1), 0x07, &a.function))
        return false;
    *out = a;
    return true;
}

// Parses into a fresh Profile, so the caller's own is untouched when the text is bad. Its baseDir
// is also an input: it has to be set before the call if relative file names are to be resolved.
bool parseProfile(const std::string& text, Profile* profile, std::string* error) {
    Profile parsed;
    Parser parser(&parsed, error);
    if (!parser.run(text)) return false;
    // The fresh profile has no folder yet, and resolvePaths() does nothing without one, so this
    // line has to come first.
    parsed.baseDir = profile->baseDir;
    resolvePaths(parsed);
    *profile = std::move(parsed);
    return true;
}

bool loadProfile(const std::string& path, Profile* profile, std::string* error) {
    std::string text;
    if (!readSmallFile(path, kMaxProfileBytes, "profile", &text, error)) return false;
    Profile parsed;
    // The folder is what stands before the last slash: "vm/pc.txt" gives "vm", and "pc.txt" gives
    // ".". For "/pc.txt" nothing is left, which the next step turns into the root.
    size_t slash = path.find_last_of('/');
    parsed.baseDir = slash == std::string::npos ? "." : path.substr(0, slash);
    if (parsed.baseDir.empty()) parsed.baseDir = "/";
    std::string why;
    // The folder goes in through `parsed`, which parseProfile() reads before it replaces the
    // contents. The message is taken separately, so that the file's name can be put in front of
    // it.
    if (!parseProfile(text, &parsed, &why)) {
        if (error) *error = printableText(path) + ": " + why;
        return false;
    }
    *profile = std::move(parsed);
    return true;
}

}  // namespace sim
