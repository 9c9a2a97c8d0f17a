// THistory: the small "▐↓▌" button beside an input line that opens the line's history list (the
// list with the id historyId, see historylist.h). A click on it, or the down arrow while the line
// has the focus, opens a THistoryWindow below the line; choosing an entry there puts it into the
// line. The line's text is recorded in the list whenever the line loses the focus and on the
// cmRecordHistory broadcast (a button sends it before it is pressed).
#pragma once

#include "tv/view.h"

class TInputLine;
class THistoryWindow;

class THistory : public TView {
  public:
    THistory(const TRect& bounds, TInputLine* aLink, ushort aHistoryId);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    virtual THistoryWindow* initHistoryWindow(const TRect& bounds);
    virtual void recordHistory(const char* s);
    void shutDown() override;

    TInputLine* link;
    ushort historyId;

    static const char* const name;
    static TStreamable* build();
    const char* streamableName() const override { return name; }

  protected:
    explicit THistory(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;

  private:
    void openList();
};
