// The window "Дамп буфера": the buffer viewer between two scroll bars, with its key line on the
// bottom frame. Its modal run ends with cmOK when the buffer was edited in it, else cmCancel.
#pragma once

#include <cstdint>

#include "tv/tv.h"

class TBufferViewer;
class XmsBlock;

class TDumpWindow : public TWindow {
  public:
    TDumpWindow(const TRect& bounds, const char* title, short number, XmsBlock* block,
                uint32_t length);

    void handleEvent(TEvent& event) override;

    TBufferViewer* viewer;
};

// The exchange buffer's "Просмотр": the viewer over `block` and its used length, run modally.
void runBufferViewer(XmsBlock& block, uint32_t length);
