// Keys waiting in the keyboard buffer for the direct keyboard poll, installed while it lives.
#pragma once

#include <algorithm>
#include <deque>

#include "platform/keyboard.h"

class ScriptedKeys final : public platform::KeySource {
  public:
    // `lookAhead`: a drive wait can take an Esc out from among the keys, as from the program's
    // keyboard; without it the waits see only what the poll reads.
    explicit ScriptedKeys(bool lookAhead = false) : lookAhead_(lookAhead) {
        platform::setKeySource(this);
    }
    ~ScriptedKeys() override { platform::setKeySource(nullptr); }

    void press(int key) { keys_.push_back(key); }
    bool keyWaiting() override { return !keys_.empty(); }
    int readKey() override {
        if (keys_.empty()) return -1;
        const int key = keys_.front();
        keys_.pop_front();
        return key;
    }
    bool takeKey(int charCode) override {
        const auto key = std::find(keys_.begin(), keys_.end(), charCode);
        if (!lookAhead_ || key == keys_.end()) return false;
        keys_.erase(key);
        return true;
    }
    size_t left() const { return keys_.size(); }

  private:
    bool lookAhead_;
    std::deque<int> keys_;
};
