// An input line for secrets: it edits like any TInputLine, but shows each character as an
// asterisk, so a password typed or stored is never on the screen.
#pragma once

#include "tv/inputline.h"

class TMaskedInputLine : public TInputLine {
  public:
    using TInputLine::TInputLine;
    ~TMaskedInputLine() override;
    void draw() override;
};
