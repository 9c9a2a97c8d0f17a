// The buffer editor's window: the edit view, its key line, and leaving it with or without
// saving through the "Выход" dialog. The modal run ends with cmOK when the editor was left
// after changes (saved or not), cmCancel when nothing was typed.
#pragma once

#include <cstdint>

#include "tv/tv.h"

class TBufferEditView;
class XmsBlock;

class TBufferEditWindow : public TWindow {
  public:
    TBufferEditWindow(const TRect& bounds, const char* title, short number, XmsBlock* block,
                      uint32_t start, uint32_t count);

    void handleEvent(TEvent& event) override;

    TBufferEditView* view;

  private:
    void leave();
};
