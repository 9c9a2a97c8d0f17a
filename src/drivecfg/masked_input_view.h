// An input line for secrets: it edits like any TInputLine, but shows each character as an
// asterisk, so a password typed or stored is never on the screen. A typed character that CP866
// has no code for is refused aloud: dropped in silence, it would leave the user one character
// short of the password they think they typed, with nothing on the screen to show it.
#pragma once

#include "tv/inputline.h"

class TMaskedInputLine : public TInputLine {
  public:
    using TInputLine::TInputLine;
    ~TMaskedInputLine() override;
    void draw() override;
    void handleEvent(TEvent& event) override;
};
