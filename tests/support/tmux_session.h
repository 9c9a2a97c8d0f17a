// A command run in a detached tmux session on a private tmux server (80x25 by default,
// TERM=xterm-256color, a UTF-8 locale), driven as a user would: keys by tmux's names ("M-x",
// "F1", "C-c", "Escape", "Enter"), the pane read back as text, waits with deadlines, and, once
// the command has ended, its exit code and the terminal settings it left. The command starts
// only when the pane has its final size and its output is being counted. The session (and its
// tmux server) goes when the object does, or when the test process dies.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TmuxSession {
  public:
    // Long enough for a loaded machine and a sanitizer build: a wait that succeeds returns as
    // soon as its condition holds, so only a failing test pays for it.
    static constexpr std::chrono::milliseconds kDeadline{30000};

    struct Options {
        int columns = 80;
        int rows = 25;
        // The folder the command starts in; empty: a fresh empty folder of the session's own,
        // removed with it.
        std::string folder;
        // Variables set for the command, after TERM and the locale (so they may override them).
        std::vector<std::pair<std::string, std::string>> environment;
    };

    // `command` is one simple shell command line (the shell execs it).
    explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25);
    TmuxSession(const std::string& command, const Options& options);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }
    // The folder the command runs in.
    const std::string& folder() const { return folder_; }

    void sendKey(const std::string& tmuxKeyName);
    void sendKeys(const std::vector<std::string>& tmuxKeyNames);
    // Typed literally (UTF-8).
    void sendText(const std::string& text);
    // Bytes written to the pane in one go, as a terminal sends an escape sequence.
    void sendBytes(const std::string& bytes);
    void resize(int columns, int rows);
    // A tmux format of the pane ("#{keypad_cursor_flag}", "#{mouse_any_flag}"), as tmux expands it.
    std::string paneFormat(const std::string& format) const;

    // The pane's rows (UTF-8, trailing blanks removed).
    std::vector<std::string> lines() const;
    std::string capture() const;
    bool shows(const std::string& text) const { return capture().find(text) != std::string::npos; }
    // Waits until `ready` holds for the pane's text; false when the deadline passes first.
    bool waitFor(const std::function<bool(const std::string& screen)>& ready,
                 std::chrono::milliseconds deadline = kDeadline) const;
    // Waits until the text shows; false when the deadline passes first.
    bool waitForText(const std::string& text, std::chrono::milliseconds deadline = kDeadline) const;
    bool waitForTextGone(const std::string& text,
                         std::chrono::milliseconds deadline = kDeadline) const;

    // The command's exit status (128 + n for signal n) once it has ended and the pane has shown
    // everything it wrote.
    std::optional<int> exitCode() const;
    bool waitForExit(std::chrono::milliseconds deadline = kDeadline) const;
    // `stty -a` of the pane's terminal as the command left it; empty before it has ended.
    std::string sttyAfterExit() const;
    // The process id of the command (0 when it is not known).
    int commandPid() const;

    // How many bytes the command has written to the terminal so far.
    long bytesWritten() const;

  private:
    std::string tmux(const std::string& args) const;
    bool releaseCommand() const;

    std::string dir_;  // the session's files: socket, fifo, pid, status, stty, output
    std::string socket_;
    std::string folder_;
    bool started_ = false;
};
