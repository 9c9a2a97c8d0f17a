// Giving the terminal back on every way out: the normal end, exit() with any code, every
// signal whose default is to end the program (interrupt, termination, hang-up, the user and
// timer signals, resource limits, crashes and aborts, the real-time signals; SIGPIPE is
// ignored instead), and in a sanitizer build the sanitizer's own end after a report.
#pragma once

namespace tv {

// Remembers the terminal's modes (before curses changes them) and the bytes that undo the
// program's screen (leave the alternate screen, show the cursor, reset colours, stop mouse
// reports), and installs the signal handlers.
void armTerminalRestore(int ttyFd, const char* resetSequence);
// Replaces the bytes that undo the screen once the terminal's description is known (the way to
// leave its keypad mode); a signal at any moment finds either the old bytes or the new ones.
void setTerminalResetSequence(const char* resetSequence);
// Restores modes and screen; safe to call twice and from a signal handler.
void restoreTerminalNow();
// The normal end has restored the terminal: nothing is left to undo.
void disarmTerminalRestore();

// Output to the terminal, from any thread, happens inside this gate, so that a way out on
// another thread can wait for output under way to end and keep later output from landing on the
// screen it gave back. Opening fails once the terminal has been given back.
class TerminalOutput {
  public:
    TerminalOutput();
    ~TerminalOutput();
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;
    bool open() const { return open_; }

  private:
    bool open_;
};

}  // namespace tv
