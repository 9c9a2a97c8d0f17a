// The register status line on the bottom row: the channel (or the kernel's name of the one
// drive that --device reaches), then the eight bits of the drive's status register and the
// eight of its error register, live while the program idles and while the drive waits poll.
#pragma once

#include <cstdint>

#include "tv/view.h"

class TRegisterStatusView : public TView {
  public:
    explicit TRegisterStatusView(const TRect& bounds);
    ~TRegisterStatusView() override;

    void draw() override;
    // One read of the status register; a redraw only when the bits other than INX changed
    // (the index pulse of a spinning drive would otherwise redraw it all the time). Nothing
    // while statusFreeze is 1.
    virtual void update();
    // The same with a status a drive wait has just read: the register is not read again.
    void update(uint8_t status);

    uint16_t lastStatus = 0;  // the status last drawn, INX cleared
};

// The line the drive waits refresh; null while there is none.
extern TRegisterStatusView* registerStatusView;
