// The serial-port indicator at the right end of the top row: the port, the speed and whether
// wrap mode and the log are on, while the terminal is open; blank otherwise.
#pragma once

#include <string>

#include "tv/view.h"

class TComIndicator : public TView {
  public:
    explicit TComIndicator(const TRect& bounds);
    ~TComIndicator() override;

    void draw() override;
    virtual void update();
};

// The indicator the application inserted; null while there is none.
extern TComIndicator* comIndicator;
// Redraws the indicator, if there is one.
void updateComIndicator();
// The indicator's text for the current settings and terminal state: " COM1   7200  W L" (17
// characters for speeds of up to six digits).
std::string comIndicatorText(bool wrapOn);
