// Keys waiting in the keyboard buffer for the direct keyboard poll, installed while it lives.
#pragma once

#include <deque>

#include "platform/keyboard.h"

class ScriptedKeys final : public platform::KeySource {
  public:
    ScriptedKeys() { platform::setKeySource(this); }
    ~ScriptedKeys() override { platform::setKeySource(nullptr); }

    void press(int key) { keys_.push_back(key); }
    bool keyWaiting() override { return !keys_.empty(); }
    int readKey() override {
        if (keys_.empty()) return -1;
        const int key = keys_.front();
        keys_.pop_front();
        return key;
    }
    // The first waiting key with this code, wherever it stands, as the keyboard buffer gives it.
    bool takeKey(int charCode) override {
        for (auto it = keys_.begin(); it != keys_.end(); ++it) {
            if (*it != charCode) continue;
            keys_.erase(it);
            return true;
        }
        return false;
    }
    size_t left() const { return keys_.size(); }

  private:
    std::deque<int> keys_;
};
