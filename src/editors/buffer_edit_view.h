// The buffer editor's view: up to 304 bytes of an exchange buffer (19 lines of 16) in a working
// copy, changed in hex or as characters, written back to the block only on F2 or on leaving
// with "Сохранить". Bytes that differ from the block are drawn in the highlight colour.
#pragma once

#include <cstdint>

#include "editors/hex_edit_cursor.h"
#include "tv/tv.h"

class XmsBlock;

class TBufferEditView : public TView {
  public:
    static constexpr uint32_t kMaxBytes = 304;
    static constexpr int kMaxLines = 19;

    TBufferEditView(const TRect& bounds, XmsBlock* block, uint32_t start, uint32_t count);

    void draw() override;
    void handleEvent(TEvent& event) override;

    // F2: the copy goes to the block. F4: the copy is taken from the block again.
    void saveToBlock();
    void reloadFromBlock();

    XmsBlock* block;
    uint32_t start;
    uint32_t count;  // bytes handed over, at most 304
    int lines;       // rows of 16 that hold them, the last one possibly partial
    uint8_t copy[kMaxBytes] = {};
    int row = 0;
    HexEditColumn cursorColumn;
    bool modified = false;

  private:
    bool handleKey(const TEvent& event);
    bool typeByte(uint8_t key);
    void placeCursor();
};
