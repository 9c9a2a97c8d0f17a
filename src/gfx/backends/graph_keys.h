// The keyboard poll while the graphics screen is shown: keys from the window, keys typed in
// the terminal, and whatever the key source before us delivers (the text UI's queue).
#pragma once

#include <deque>
#include <mutex>

#include "gfx/backends/terminal_input.h"
#include "platform/keyboard.h"

namespace gfx {

class GraphKeys final : public platform::KeySource {
  public:
    // readTerminal: take keys from standard input (a terminal whose screen we own now).
    GraphKeys(platform::KeySource* previous, bool readTerminal);
    bool keyWaiting() override;
    int readKey() override;
    // A getch code from a window (0 and the scan for an extended key: two calls).
    void push(int code);
    platform::KeySource* previous() const { return previous_; }

  private:
    void readTerminal();

    std::mutex mutex_;
    std::deque<int> keys_;
    KeyDecoder decoder_;
    platform::KeySource* previous_;
    bool readTerminal_;
};

}  // namespace gfx
