// Static text: wrapped at word boundaries, broken at '\n'; a line that begins with 03h is
// centred. TParamText formats its text printf-style.
#pragma once

#include "tv/view.h"

class TStaticText : public TView {
  public:
    TStaticText(const TRect& bounds, const char* aText);
    ~TStaticText() override;

    void draw() override;
    TPalette& getPalette() const override;
    // Copies the text (at most 255 characters) into s.
    virtual void getText(char* s);

    const char* streamableName() const override { return name; }
    static TStreamable* build();
    static const char* const name;

    const char* text;

  protected:
    explicit TStaticText(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;
};

class TParamText : public TStaticText {
  public:
    explicit TParamText(const TRect& bounds);
    ~TParamText() override;

    void getText(char* s) override;
    // Formats the text anew (printf) and redraws.
    virtual void setText(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    virtual int getTextLen();

    char* str;
};
