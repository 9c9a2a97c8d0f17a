// What comes back from the terminal while the graphics screen is shown: keys (turned into the
// codes getch returns: ASCII, CP866 for Cyrillic, 0 and a BIOS scan code for the extended
// keys) and the answers to the queries the displays send. An escape sequence that is no key
// is never typed text.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace text {
struct TerminalKey;
}

namespace gfx {

struct TerminalAnswers {
    bool deviceAttributes = false;        // the DA1 answer arrived
    std::vector<int> attributes;          // its parameters
    bool kittyGraphics = false;           // the kitty query was answered OK
    int pixelWidth = 0, pixelHeight = 0;  // the text area, from CSI 14 t
};

class KeyDecoder {
  public:
    using Clock = std::chrono::steady_clock;
    // Feeds bytes read from the terminal at time `now`.
    void feed(const char* bytes, size_t n, Clock::time_point now);
    // A lone ESC becomes the Esc key once nothing followed it for a while.
    void settle(Clock::time_point now);
    bool pending() const { return !buffer_.empty(); }
    std::deque<int>& keys() { return keys_; }
    TerminalAnswers& answers() { return answers_; }

  private:
    void decode(bool flushEscape);
    // Consumes a complete sequence at the buffer's start; false when more bytes are needed
    // (with `complete`, none will come).
    bool takeEscape(size_t& used, bool complete);
    bool takeAnswer(const std::string& params, char final);
    void pushKey(const text::TerminalKey& key);
    void pushTyped(char32_t u);
    void pushExtended(int scan);

    std::string buffer_;
    Clock::time_point lastByte_{};
    std::deque<int> keys_;
    TerminalAnswers answers_;
};

}  // namespace gfx
