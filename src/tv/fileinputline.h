// TFileInputLine: the name line of a file dialog. While the user is elsewhere in the dialog it
// follows the file list: a focused file puts its name there, a directory its name, '/' and the
// dialog's wildcard.
#pragma once

#include "tv/inputline.h"

class TFileInputLine : public TInputLine {
  public:
    TFileInputLine(const TRect& bounds, int aMaxLen);

    void handleEvent(TEvent& event) override;

    static const char* const name;
    static TStreamable* build();
    const char* streamableName() const override { return name; }

  protected:
    explicit TFileInputLine(StreamableInit init) : TInputLine(init) {}
};
