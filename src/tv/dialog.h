// A dialog: a gray window that is not numbered, resized or zoomed. Esc gives cmCancel, Enter
// presses the default button, and a modal dialog ends on cmOK, cmCancel, cmYes and cmNo.
#pragma once

#include "tv/window.h"

// Dialog palettes (TDialog::palette).
inline constexpr short dpBlueDialog = 0, dpCyanDialog = 1, dpGrayDialog = 2;

class TDialog : public TWindow {
  public:
    TDialog(const TRect& bounds, const char* aTitle);

    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    Boolean valid(ushort command) override;

    const char* streamableName() const override { return name; }
    static TStreamable* build();
    static const char* const name;

  protected:
    explicit TDialog(StreamableInit);
};
