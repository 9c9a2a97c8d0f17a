// "Пакетные команды": ten numbered 16-byte packets with their descriptions, kept in the
// settings, and the send of the current one after the packet command.
#pragma once

#include "tv/dialog.h"

class THexByteRow;
class TRadioButtons;

class TBatchWindow : public TDialog {
  public:
    TBatchWindow();
    // A new packet number chosen or a digit typed in the row: the row goes into the packet that
    // was current, and the chosen packet's bytes into the row.
    void handleEvent(TEvent& event) override;
};

// The index of the current batch packet: 0 at start-up, not kept in the settings.
extern int currentBatchPacket;

// Runs the batch window modally. Either way it closes, the descriptions and packets are stored
// and the settings saved; with "Послать" the current packet is sent.
void openBatchCommands();
