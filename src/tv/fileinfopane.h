// TFileInfoPane: the two lines at the foot of a file dialog: the directory and wildcard being
// listed, and the name, size and modification time of the focused entry.
#pragma once

#include "tv/dirscan.h"
#include "tv/view.h"

// Palette: 1 the pane's text.
#define cpInfoPane "\x1E"

class TFileInfoPane : public TView {
  public:
    explicit TFileInfoPane(const TRect& bounds);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;

    TSearchRec file_block;

    static const char* const name;
    static TStreamable* build();
    const char* streamableName() const override { return name; }

  protected:
    explicit TFileInfoPane(StreamableInit init) : TView(init) {}
};
