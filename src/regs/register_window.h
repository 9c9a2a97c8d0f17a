// "Регистры винта": bare access to the command-block registers of the current channel. The left
// half shows what registers 0..7 read and takes the values to write; below them the exchange
// buffer's controls; the right half holds the saved commands of the ATA command file and the
// entry to the batch packets. The window is not modal and stays while the user works elsewhere.
#pragma once

#include <cstdint>
#include <string>

#include "tv/dialog.h"

class TButton;
class TCheckBoxes;
class TInputLine;
class TRadioButtons;
class THexWordField;
class TSavedCommandList;
class TSavedCommandCollection;
enum class DataWordWrite;  // regs/register_window_io.h

class TRegisterWindow : public TDialog {
  public:
    TRegisterWindow();
    ~TRegisterWindow() override;

    void handleEvent(TEvent& event) override;

    // The controls' values into the program-wide state: the entered data word and registers
    // into the send values, the check boxes and the buffer choice into the window's state, the
    // LBA48 box also into the settings.
    void takeControls();
    // The state into the controls: the read column formatted for the LBA48 setting, the send
    // values, the flags, the current buffer's used length, and the width of the five fields
    // that follow LBA48.
    void showState();

    // Opening: the focus goes to "Послать".
    void focusSendButton();

    // Text of the "Описание:" field (CP866).
    std::string description();

    TSavedCommandCollection* commands;
    TSavedCommandList* commandList = nullptr;

  private:
    void buildRegisterColumns();
    void buildBufferControls(bool bufferAvailable);
    void buildSavedCommandControls();
    void runCommand(ushort command);
    void runKey(ushort keyCode, char character);

    TInputLine* readFields[8] = {};
    THexWordField* sendFields[8] = {};
    TCheckBoxes* autoBox = nullptr;
    TCheckBoxes* lba48Box = nullptr;
    TRadioButtons* bufferChoice = nullptr;
    TInputLine* lengthField = nullptr;
    TCheckBoxes* swapBox = nullptr;  // only with the exchange buffer
    TInputLine* descriptionField = nullptr;
    TButton* sendButton = nullptr;
};

// The open window, or null.
extern TRegisterWindow* registerWindow;

// cmRegisterWindow: builds the window and puts it on the desktop without waiting for it; when it
// is open already, brings it to the front instead.
void openRegisterWindow();

// "Прочитать": registers 1..7 (with LBA48 through HOB first) and, unless a transfer is pending,
// the data word; then the window shows them.
void readRegisters();
// "Послать": writes the send values as typed; with "Авто" waits for the drive and reads back.
void sendRegisters();
// A register set written by hand or from the list to the current drive (with the LBA48 box, the
// high bytes too); with "Авто", waits for the drive and reads the registers back, however the
// wait ends: after "Прервать" the read-back shows the drive still busy, which is what the user
// needs to see.
void sendRegisterSet(uint16_t data, const uint16_t registers[7], DataWordWrite dataWrite);
// Shows the register state in the open window (nothing when it is closed).
void refreshRegisterWindow();

// Another command file was chosen outside the window: the open window's list is emptied and
// filled from the new file, so that the next save does not write the old list into it.
void registerWindowCommandFileChanged();
