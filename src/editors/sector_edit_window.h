// The sector editor's window: the edit view, its key line, and leaving it through the "Выход"
// dialog when there are changes. Its modal run always ends with cmCancel.
#pragma once

#include <cstdint>

#include "tv/tv.h"

class TSectorEditView;

class TSectorEditWindow : public TWindow {
  public:
    TSectorEditWindow(const TRect& bounds, const char* title, short number, uint64_t lba);

    void handleEvent(TEvent& event) override;

    TSectorEditView* view;

  private:
    void leave();
};

// cmSectorEditor: asks for the LBA, then runs the sector editor on it.
void openSectorEditor();
