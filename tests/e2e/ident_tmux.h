// MORV on the virtual PC in a detached tmux session of 80x25, in a fresh folder: keys are sent
// as tmux names them, the screen is read back with capture-pane.
#pragma once

#include <string>

class IdentTmux {
  public:
    IdentTmux();
    ~IdentTmux();
    IdentTmux(const IdentTmux&) = delete;
    IdentTmux& operator=(const IdentTmux&) = delete;

    bool started() const { return started_; }
    // tmux key names ("M-p", "Enter", "BTab", "C-F6").
    void keys(const std::string& names);
    void text(const std::string& literal);
    std::string screen() const;
    // Polls the screen for `utf8` for up to `ms` milliseconds.
    bool waitFor(const std::string& utf8, int ms = 5000) const;

  private:
    std::string name_;
    std::string folder_;
    bool started_ = false;
};
