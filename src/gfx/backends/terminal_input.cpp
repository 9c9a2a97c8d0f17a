/*
 * Turns raw terminal bytes into key codes and query answers, even when a sequence arrives split
 * over several reads. feed() appends to a buffer and decode() consumes it from the front, leaving
 * an unfinished sequence for the next call. takeEscape finds where a sequence ends and takeCsi
 * interprets it, so one without a meaning is swallowed whole. Since a lone ESC looks like the
 * start of a sequence, settle() has to be called as time passes to release it.
 */
#include "gfx/backends/terminal_input.h"

#include <cstdlib>

namespace gfx {

namespace {

// Bytes that follow within this time still count as part of the same sequence.
constexpr auto kEscapeWait = std::chrono::milliseconds(60);

// The BIOS scan codes of the extended keys.
constexpr int kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77, kScanHome = 71,
              kScanEnd = 79, kScanInsert = 82, kScanDelete = 83, kScanPageUp = 73,
              kScanPageDown = 81, kScanF1 = 59, kScanF11 = 133;

// ASCII is missing here because decode() handles it before. A 0 therefore gives -1, which decode()
// uses to drop stray bytes.
int cp866OfUnicode(char32_t u) {
    if (u >= 0x410 && u <= 0x43F) return static_cast<int>(0x80 + (u - 0x410));
    if (u >= 0x440 && u <= 0x44F) return static_cast<int>(0xE0 + (u - 0x440));
    if (u == 0x401) return 0xF0;
    if (u == 0x451) return 0xF1;
    return -1;
}

// The added ';' closes the last number. A missing number counts as 0, so "1;;5" gives 1, 0, 5 and
// an empty string gives a single 0.
std::vector<int> numbers(const std::string& params) {
    std::vector<int> out;
    std::string digits;
    for (char c : params + ";") {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == ';') {
            out.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
            digits.clear();
        }
    }
    return out;
}

}  // namespace

void KeyDecoder::feed(const char* bytes, size_t n, Clock::time_point now) {
    buffer_.append(bytes, n);
    lastByte_ = now;
    decode(false);
}

void KeyDecoder::settle(Clock::time_point now) {
    // Measured from the latest bytes, so a sequence that is still arriving is not broken up.
    if (!buffer_.empty() && now - lastByte_ >= kEscapeWait) decode(true);
}

void KeyDecoder::pushExtended(int scan) {
    keys_.push_back(0);
    keys_.push_back(scan);
}

// Answers are recognised first, then keys. Modifiers are ignored: both ESC [ A and ESC [ 1;5 A are
// the up key.
void KeyDecoder::takeCsi(const std::string& params, char final) {
    // The '?' marks the device attributes: "?62;4" with the final 'c' stores 62 and 4.
    if (!params.empty() && params[0] == '?' && final == 'c') {
        answers_.deviceAttributes = true;
        answers_.attributes = numbers(params.substr(1));
        return;
    }
    const std::vector<int> p = numbers(params);
    // The size report gives the height before the width: "4;480;640" means 640 pixels wide and 480
    // high.
    if (final == 't' && p.size() >= 3 && p[0] == 4) {
        answers_.pixelHeight = p[1];
        answers_.pixelWidth = p[2];
        return;
    }
    switch (final) {
        case 'A':
            return pushExtended(kScanUp);
        case 'B':
            return pushExtended(kScanDown);
        case 'C':
            return pushExtended(kScanRight);
        case 'D':
            return pushExtended(kScanLeft);
        case 'H':
            return pushExtended(kScanHome);
        case 'F':
            return pushExtended(kScanEnd);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            // P to S follow each other as F1 to F4 do: 'R' gives 59 + 2 = 61, which is F3.
            return pushExtended(kScanF1 + (final - 'P'));
        case '~':
            break;
        default:
            return;  // not a key
    }
    // Keys that end in '~' are told apart by their first number.
    const int n = p.empty() ? 0 : p[0];
    switch (n) {
        case 1:
        case 7:
            return pushExtended(kScanHome);
        case 2:
            return pushExtended(kScanInsert);
        case 3:
            return pushExtended(kScanDelete);
        case 4:
        case 8:
            return pushExtended(kScanEnd);
        case 5:
            return pushExtended(kScanPageUp);
        case 6:
            return pushExtended(kScanPageDown);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return pushExtended(kScanF1 + n - 11 - (n > 15));
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            // The terminal's numbers skip 16, so the offset is one larger than for F1 to F5: 17
            // gives 64, F6, and 21 gives 68, F10.
            return pushExtended(kScanF1 + n - 12);
        case 23:
        case 24:
            return pushExtended(kScanF11 + n - 23);
        default:
            return;
    }
}

// Expects an ESC at the front of the buffer. It sets `used` only when it returns true, and the
// caller then removes that many bytes.
bool KeyDecoder::takeEscape(size_t& used) {
    const std::string& b = buffer_;
    // Too early to tell: this may be the Esc key or the first byte of a sequence.
    if (b.size() < 2) return false;
    const char kind = b[1];
    if (kind == '[') {
        for (size_t i = 2; i < b.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(b[i]);
            // The first byte in this range ends the sequence and says what it is. For ESC [ 5 ~
            // the parameters are "5", the final byte is '~' and `used` becomes 4.
            if (c >= 0x40 && c <= 0x7E) {
                takeCsi(b.substr(2, i - 2), static_cast<char>(c));
                used = i + 1;
                return true;
            }
        }
        return false;
    }
    if (kind == '_' || kind == 'P' || kind == ']') {
        // APC (the kitty answer), DCS, OSC: up to ST (ESC \) or BEL.
        for (size_t i = 2; i < b.size(); ++i) {
            // An ESC at the very end of the buffer does not count yet, as its backslash may come
            // with the next read.
            const bool st = b[i] == '\033' && i + 1 < b.size() && b[i + 1] == '\\';
            if (st || b[i] == '\a') {
                const std::string body = b.substr(2, i - 2);
                if (kind == '_' && body.rfind("Gi=31", 0) == 0 &&
                    body.find(";OK") != std::string::npos)
                    answers_.kittyGraphics = true;
                used = i + (st ? 2 : 1);
                return true;
            }
        }
        return false;
    }
    if (kind == 'O') {
        if (b.size() < 3) return false;
        // In application mode the arrows and F1 to F4 arrive as ESC O and a letter, with the same
        // letters as after ESC [.
        takeCsi("", b[2]);
        used = 3;
        return true;
    }
    // ESC and a character: Alt with it; the key itself is what the graph wants.
    used = 1;
    return true;
}

void KeyDecoder::decode(bool flushEscape) {
    size_t at = 0;
    while (at < buffer_.size()) {
        const unsigned char c = static_cast<unsigned char>(buffer_[at]);
        if (c == 0x1B) {
            // Drops what is already decoded, since takeEscape reads from the start of the buffer.
            buffer_.erase(0, at);
            at = 0;
            size_t used = 0;
            if (takeEscape(used)) {
                buffer_.erase(0, used);
                continue;
            }
            if (!flushEscape) return;
            // Nothing completed it in time: the Esc key, and the rest as typed.
            keys_.push_back(27);
            // Only the ESC goes. An unfinished "ESC [" thus yields 27 and then '[' as an ordinary
            // character.
            buffer_.erase(0, 1);
            continue;
        }
        if (c < 0x80) {
            // Enter and Backspace get the codes 13 and 8, whichever byte the terminal sends for
            // them.
            keys_.push_back(c == '\n' ? 13 : c == 0x7F ? 8 : c);
            ++at;
            continue;
        }
        // UTF-8: Cyrillic letters become CP866; other characters are dropped.
        const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A character split between two reads waits in the buffer for its remaining bytes; when
        // flushing, the fragment is discarded.
        if (at + len > buffer_.size()) {
            if (!flushEscape) break;
            at = buffer_.size();
            break;
        }
        // A length of 1 here means a continuation byte without its lead byte; it becomes 0 and is
        // dropped below.
        char32_t u = len == 1 ? 0 : c & (0x7F >> len);
        for (int i = 1; i < len; ++i)
            u = u << 6 | (static_cast<unsigned char>(buffer_[at + i]) & 0x3F);
        const int code = cp866OfUnicode(u);
        if (code >= 0) keys_.push_back(code);
        at += static_cast<size_t>(len);
    }
    buffer_.erase(0, at);
}

}  // namespace gfx
