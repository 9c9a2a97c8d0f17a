// Reading MORV's screens as the guest's serial console shows them, and driving the program in
// the guest: started from the guest's shell, quit with Alt-X.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "qemu/qemu_guest.h"

// The value after `label` in a framed window's line ("║ Модель:   MORV QEMU TEST DISK   ║"),
// up to the frame, blanks trimmed; empty when no line holds the label.
std::string fieldValue(const std::string& screen, const std::string& label);

// The first word after `label` on its line: the register window's read column ("1x7:").
std::string wordAfter(const std::string& screen, const std::string& label);

// The sector editor's hex row at `offset` for 16 bytes of `bytes` starting there, as the editor
// draws it: "00010: b8 c5 d2 df│ec f9 06 13│20 2d 3a 47│54 61 6e 7b".
std::string sectorEditorRow(const std::string& bytes, size_t offset);

// 512 bytes as 256 little-endian words in hex, 8 to a line: what a difference looks like.
std::string identifyWords(const std::string& bytes);

// F9, the register window; the focus is on "Послать".
void openRegisterWindow(TmuxSession& pane);
// Command and device/head typed into the register window's write column (from "Послать",
// Shift-Tab reaches the command field, then device/head), back to "Послать" and pressed.
void sendCommand(TmuxSession& pane, const std::string& command, const std::string& deviceHead);
// "Прочитать" (L) at a pace the guest's console keeps up with, while a wait polls the screen.
void readRegistersAgain(TmuxSession& pane);

// Sends `command` (hex) to the master from the open register window and expects its abort as
// the read column shows it: BSY and DRQ clear, ERR set, the error register 04h (ABRT). CHECK
// POWER MODE goes first and must end cleanly, so an earlier abort cannot pass for this one.
void expectAbortShown(TmuxSession& pane, const std::string& command);

// The sector editor (Alt-W) on `lba` of a disk whose image the host reads with `image(offset,
// count)`: the rows it shows are the image's bytes, and `typedHex` typed at the start and
// written with F2 reaches the image, the neighbouring sectors untouched.
using ImageReader = std::function<std::string(uint64_t offset, size_t count)>;
void expectSectorEditorRoundTrip(TmuxSession& pane, uint64_t lba, const ImageReader& image,
                                 const std::string& typedHex);

// One MORV run in the guest: `arguments` after "morv", up to its first screen (the register
// status line names `channelShown`, e.g. " 1f0h M"); quit() ends it with Alt-X.
class GuestMorv {
  public:
    GuestMorv(QemuGuest& guest, const std::string& arguments, const std::string& channelShown);
    ~GuestMorv();
    GuestMorv(const GuestMorv&) = delete;
    GuestMorv& operator=(const GuestMorv&) = delete;

    bool up() const { return up_; }
    TmuxSession& pane() { return guest_.pane(); }
    // Alt-X; MORV's exit status, or -1 when it did not end.
    int quit();

  private:
    QemuGuest& guest_;
    int tag_;
    bool up_ = false;
    bool ended_ = false;
};
