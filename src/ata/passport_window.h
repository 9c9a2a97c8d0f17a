// The passport window: the drive's IDENTIFY answer decoded into about twenty rows. The view
// keeps no copy: it reads IDENTIFY again from the current channel and device every time it is
// drawn, so the window follows a change of channel at its next redraw.
#pragma once

#include "tv/view.h"
#include "tv/window.h"

class TPassportView;

class TPassportWindow : public TWindow {
  public:
    TPassportWindow(const TRect& bounds, const char* aTitle, short aNumber);
    // Any key that reaches the window reads the drive again.
    void handleEvent(TEvent& event) override;

    TPassportView* view = nullptr;
};

class TPassportView : public TView {
  public:
    explicit TPassportView(const TRect& bounds);
    ~TPassportView() override;
    // Reads the drive with short waits (DriveWait::kBrief) and without the "Ожидание BSY"
    // dialog or a message box: a dialog over the window would uncover it on closing and start
    // the next read, without end, and no redraw may hold the screen for the BSY limit. A drive
    // that refuses IDENTIFY shows " Ошибка чтения паспорта :("; one that does not answer shows
    // that it is busy, and the redraws that follow (a menu closing over the window, a window
    // moved) show that again without touching the drive, until the user asks for a new read
    // (a key in the window, Alt-P) or the channel or device changes.
    void draw() override;
    // The next draw reads the drive, whatever the last one found.
    void readAgain();

  private:
    bool sameDriveAsUnanswered() const;

    bool unanswered_ = false;  // the last read found the drive busy or silent
    uint16_t unansweredBase_ = 0, unansweredDevice_ = 0;
    unsigned unansweredRequest_ = 0;  // the count of passport requests at that time
};

// cmPassport: every open passport reads its drive again at its next draw; then the presence
// test (an error box "На выбранном контроллере винт не обнаружен" when nothing answers) and,
// for a drive that is not busy, one IDENTIFY read (an error box "Ошибка чтения паспорта" when
// it cannot); the window opens on the desktop and stays until the user closes it. A busy drive
// gets the window too, showing that it is busy. Callers run no presence test of their own.
void showPassport();
