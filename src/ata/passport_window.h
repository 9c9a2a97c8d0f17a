// The passport window: the drive's IDENTIFY answer decoded into about twenty rows. The view
// keeps no copy: it reads IDENTIFY again from the current channel and device every time it is
// drawn, so the window follows a change of channel at its next redraw.
#pragma once

#include "tv/view.h"
#include "tv/window.h"

class TPassportWindow : public TWindow {
  public:
    TPassportWindow(const TRect& bounds, const char* aTitle, short aNumber);
};

class TPassportView : public TView {
  public:
    explicit TPassportView(const TRect& bounds);
    ~TPassportView() override;
    // Reads the drive with the BSY time limit but without the "Ожидание BSY" dialog or a
    // message box: a dialog over the window would uncover it on closing and start the next
    // read, without end. A read that fails shows " Ошибка чтения паспорта :(".
    void draw() override;
};

// cmPassport: reads IDENTIFY once (an error box "Ошибка чтения паспорта" when it cannot) and
// opens the window on the desktop; it stays until the user closes it.
void showPassport();
