// Direct keyboard polling (the C library's kbhit/getch). The text UI serves it from the same
// input it reads its events from; without one, no key is ever waiting.
#pragma once

namespace platform {

class KeySource {
  public:
    virtual ~KeySource() = default;
    // A key is waiting (does not consume it).
    virtual bool keyWaiting() = 0;
    // Takes the next key as getch() returns it: an ASCII code (CP866 for Cyrillic), or 0 followed
    // on the next call by the BIOS scan code for an extended key. Blocks until a key arrives.
    virtual int readKey() = 0;
    // Takes the first waiting key with this character code, wherever it stands, and leaves the
    // others for their readers (a drive wait looks for Esc without eating what was typed
    // ahead). False when none is waiting; a source that cannot look ahead says false.
    virtual bool takeKey(int charCode) {
        (void)charCode;
        return false;
    }
};

void setKeySource(KeySource* source);
KeySource* keySource();

}  // namespace platform
