// TInputLine: a one-line text field. Made with a buffer size n it holds at most n - 1 characters
// (maxLen) and exchanges n bytes, the text and its NUL, as its data record. A text wider than the
// field scrolls sideways; arrows at the ends show that there is more. Editing: the arrows, Home
// and End move (with Shift they extend the selection), Backspace and Del delete the selection or
// one character, Ins switches between inserting and overwriting, Ctrl-Y clears; a typed
// character replaces the selection. Receiving the focus selects the whole text, so the first
// character typed replaces it. The mouse places the cursor, drags a selection, scrolls on the
// arrows, and a double click selects all. With its options word set to 0 the line only shows
// its text: it cannot be selected, so it takes no input.
#pragma once

#include "tv/view.h"

class TInputLine : public TView {
  public:
    TInputLine(const TRect& bounds, int aMaxLen);
    ~TInputLine() override;

    ushort dataSize() override;
    void draw() override;
    void getData(void* rec) override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void selectAll(Boolean enable);
    void setData(void* rec) override;
    void setState(ushort aState, Boolean enable) override;

    char* data;  // maxLen + 1 bytes
    int maxLen;
    int curPos = 0;
    int firstPos = 0;
    int selStart = 0;
    int selEnd = 0;

    static const char* const name;
    static TStreamable* build();
    const char* streamableName() const override { return name; }

  protected:
    explicit TInputLine(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;

    // Whether the text goes on beyond the left (delta < 0) or the right (delta > 0) edge.
    Boolean canScroll(int delta);

  private:
    int length() const;
    int mouseDelta(TEvent& event);
    int mousePos(TEvent& event);
    void deleteSelect();
    void makeCursorVisible();
    void editKey(TEvent& event);
    void mouseDown(TEvent& event);
};
