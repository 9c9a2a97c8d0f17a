// A command run in a detached tmux session of its own (80x25 by default, TERM=xterm-256color),
// driven as a user would: keys by tmux's names ("M-x", "F1", "C-c", "Escape", "Enter"), the pane
// read back as text, waits with deadlines, and the command's exit code. The session (and its
// tmux server) goes when the object does.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class TmuxSession {
  public:
    explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }

    void sendKey(const std::string& tmuxKeyName);
    void sendKeys(const std::vector<std::string>& tmuxKeyNames);
    // Typed literally (UTF-8).
    void sendText(const std::string& text);
    void resize(int columns, int rows);

    // The pane's rows (UTF-8, trailing blanks removed).
    std::vector<std::string> lines() const;
    std::string capture() const;
    bool shows(const std::string& text) const { return capture().find(text) != std::string::npos; }
    // Waits until the text shows; false when the deadline passes first.
    bool waitForText(const std::string& text, std::chrono::milliseconds deadline) const;
    bool waitForTextGone(const std::string& text, std::chrono::milliseconds deadline) const;

    // The command's exit status (128 + n for signal n) once it has ended.
    std::optional<int> exitCode() const;
    bool waitForExit(std::chrono::milliseconds deadline) const;
    // The process id of the command (0 when it is not known).
    int commandPid() const;

    // How many bytes the command has written to the terminal so far.
    long bytesWritten() const;

  private:
    std::string tmux(const std::string& args) const;

    std::string socket_;
    std::string dir_;
    bool started_ = false;
};
