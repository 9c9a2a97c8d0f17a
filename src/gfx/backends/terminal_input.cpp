/*
 * Turns the raw bytes read from the terminal into key codes and recorded answers. feed appends
 * bytes to the buffer and decode walks it from the front: plain bytes and UTF-8 letters become
 * codes at once, while an ESC goes to takeEscape, which records an answer, hands a key to pushKey
 * or drops the sequence. What is still unfinished stays at the buffer's front for the next feed.
 * settle has to be called as time passes, since only it ends the wait for a lone ESC.
 */
#include "gfx/backends/terminal_input.h"

#include <cstdlib>
#include <string>

#include "text/terminal_keys.h"

namespace gfx {

namespace {

// Measured from the last byte fed, not from the ESC, so each feed starts the wait anew. A shorter
// wait would split sequences that arrive in pieces; a longer one delays the Esc key.
constexpr auto kEscapeWait = std::chrono::milliseconds(60);

// The BIOS scan codes of the extended keys.
constexpr int kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77, kScanHome = 71,
              kScanEnd = 79, kScanInsert = 82, kScanDelete = 83, kScanPageUp = 73,
              kScanPageDown = 81, kScanF1 = 59, kScanF11 = 133;

// CP866 keeps the Cyrillic letters in two blocks, hence two ranges: U+043F gives 0xAF, but the
// next letter, U+0440, gives 0xE0. -1 means no such letter, and the callers then drop the
// character.
int cp866OfUnicode(char32_t u) {
    if (u >= 0x410 && u <= 0x43F) return static_cast<int>(0x80 + (u - 0x410));
    if (u >= 0x440 && u <= 0x44F) return static_cast<int>(0xE0 + (u - 0x440));
    if (u == 0x401) return 0xF0;
    if (u == 0x451) return 0xF1;
    return -1;
}

// The added ';' closes the last number. An empty parameter counts as 0, so the result always has
// at least one element: "4;600;800" gives 4, 600, 800 and "" gives 0.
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

// With decode(true) nothing waits for more bytes: an unfinished escape sequence becomes the Esc
// key and a cut UTF-8 character is dropped.
void KeyDecoder::settle(Clock::time_point now) {
    if (!buffer_.empty() && now - lastByte_ >= kEscapeWait) decode(true);
}

// One key takes two entries, so a reader that gets 0 must take the next one as well: Up is 0, 72.
void KeyDecoder::pushExtended(int scan) {
    keys_.push_back(0);
    keys_.push_back(scan);
}

// The terminal's answers to the displays' queries: DA1 (CSI ? … c) and the text area's size in
// pixels (CSI 4 ; height ; width t). False for anything else.
bool KeyDecoder::takeAnswer(const std::string& params, char final) {
    if (!params.empty() && params[0] == '?' && final == 'c') {
        answers_.deviceAttributes = true;
        answers_.attributes = numbers(params.substr(1));
        return true;
    }
    const std::vector<int> p = numbers(params);
    // The height comes before the width: "4;600;800" with final 't' means 800 wide and 600 high.
    if (final == 't' && p.size() >= 3 && p[0] == 4) {
        answers_.pixelHeight = p[1];
        answers_.pixelWidth = p[2];
        return true;
    }
    return false;
}

void KeyDecoder::pushTyped(char32_t u) {
    if (u < 0x80) {
        keys_.push_back(u == '\n' ? 13 : u == 0x7F ? 8 : static_cast<int>(u));
        return;
    }
    const int code = cp866OfUnicode(u);
    if (code >= 0) keys_.push_back(code);
}

// The graph knows the keys without their modifiers: the plain key's code.
void KeyDecoder::pushKey(const text::TerminalKey& key) {
    using text::EditKey;
    using text::TerminalKey;
    switch (key.kind) {
        case TerminalKey::edit: {
            // Indexed by the value of EditKey, so the order here must follow that enum.
            static constexpr int kEditScans[] = {
                kScanLeft, kScanRight,  kScanUp,       kScanDown,   kScanHome,
                kScanEnd,  kScanPageUp, kScanPageDown, kScanInsert, kScanDelete};
            return pushExtended(kEditScans[static_cast<int>(key.editKey)]);
        }
        case TerminalKey::function:
            // F1 to F10 have consecutive codes, 59 to 68; F11 and F12 stand apart at 133 and 134.
            // Other numbers give no key.
            if (key.functionNumber >= 1 && key.functionNumber <= 10)
                return pushExtended(kScanF1 + key.functionNumber - 1);
            if (key.functionNumber == 11 || key.functionNumber == 12)
                return pushExtended(kScanF11 + key.functionNumber - 11);
            return;
        case TerminalKey::character:
            return pushTyped(key.typed);
        case TerminalKey::esc:
            keys_.push_back(27);
            return;
        case TerminalKey::enter:
            keys_.push_back(13);
            return;
        case TerminalKey::grayPlus:
            keys_.push_back('+');
            return;
        case TerminalKey::grayMinus:
            keys_.push_back('-');
            return;
        case TerminalKey::shiftTab:
            return;
    }
}

// Expects an ESC at index 0, which decode ensures. On true, `used` is the number of bytes to
// erase, the ESC included; on false it is not set.
bool KeyDecoder::takeEscape(size_t& used, bool complete) {
    const std::string& b = buffer_;
    const char kind = b.size() >= 2 ? b[1] : 0;
    if (kind == '[') {
        for (size_t i = 2; i < b.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(b[i]);
            if (c >= 0x40 && c <= 0x7E) {
                // For ESC [4;600;800t the final byte is at index 11, the parameters are the 9
                // characters before it, and 12 bytes are used. A sequence that is no answer leaves
                // the loop and is tried as a key below.
                if (takeAnswer(b.substr(2, i - 2), static_cast<char>(c))) {
                    used = i + 1;
                    return true;
                }
                break;
            }
        }
    } else if (kind == '_' || kind == 'P' || kind == ']') {
        // APC (the kitty answer), DCS, OSC: up to ST (ESC \) or BEL.
        for (size_t i = 2; i < b.size(); ++i) {
            // An ESC that is the last byte so far may be half of an ST: it doesn't match, and the
            // string waits for the next feed.
            const bool st = b[i] == '\033' && i + 1 < b.size() && b[i + 1] == '\\';
            if (st || b[i] == '\a') {
                const std::string body = b.substr(2, i - 2);
                // 31 is the image id that the display's query sends. Other strings are consumed
                // without effect.
                if (kind == '_' && body.rfind("Gi=31", 0) == 0 &&
                    body.find(";OK") != std::string::npos)
                    answers_.kittyGraphics = true;
                used = i + (st ? 2 : 1);
                return true;
            }
        }
        return false;
    } else if (static_cast<unsigned char>(kind) >= 0x80) {
        // ESC before a UTF-8 character (Alt with a Cyrillic letter): the letter, as typed.
        used = 1;
        return true;
    }
    // Keys and mouse reports, decoded as the text screen decodes them; a byte of the input is
    // one character of the sequence.
    std::u32string input;
    // Without UTF-8 decoding here, d.length is also a count of bytes in the buffer and can be used
    // to erase them.
    for (size_t i = 0; i < b.size(); ++i) input += static_cast<unsigned char>(b[i]);
    const text::TerminalSequence d = text::decodeTerminalSequence(input, complete);
    if (d.kind == text::TerminalSequence::incomplete) return false;
    used = d.length;
    if (d.kind == text::TerminalSequence::key) pushKey(d.pressed);
    return true;
}

void KeyDecoder::decode(bool flushEscape) {
    size_t at = 0;
    while (at < buffer_.size()) {
        const unsigned char c = static_cast<unsigned char>(buffer_[at]);
        if (c == 0x1B) {
            // takeEscape looks at the buffer from index 0, so the bytes already handled must go
            // first.
            buffer_.erase(0, at);
            at = 0;
            size_t used = 0;
            if (takeEscape(used, flushEscape)) {
                buffer_.erase(0, used);
                continue;
            }
            // The bytes after the ESC wait with it, which keeps the keys in order.
            if (!flushEscape) return;
            // Nothing completed it in time: the Esc key, and the rest as typed.
            keys_.push_back(27);
            buffer_.erase(0, 1);
            continue;
        }
        if (c < 0x80) {
            keys_.push_back(c == '\n' ? 13 : c == 0x7F ? 8 : c);
            ++at;
            continue;
        }
        // UTF-8: Cyrillic letters become CP866; other characters are dropped.
        const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // The end of a read may cut a character in two: its first bytes stay in the buffer until
        // the rest arrives.
        if (at + len > buffer_.size()) {
            if (!flushEscape) break;
            at = buffer_.size();
            break;
        }
        // The lead byte keeps its payload bits: for 0xD0 0x90, 0xD0 & 0x1F is 0x10, and with the
        // second byte u becomes 0x410, which is 0x80 in CP866. A stray continuation byte has len 1
        // and u = 0, so it is dropped.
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
