// A label: the text in front of a control; clicking it or pressing its hot key focuses the
// control, and it lights up while the control has the focus.
#pragma once

#include "tv/statictext.h"

class TLabel : public TStaticText {
  public:
    TLabel(const TRect& bounds, const char* aText, TView* aLink);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void shutDown() override;

    const char* streamableName() const override { return name; }
    static TStreamable* build();
    static const char* const name;

    TView* link;
    Boolean light;

  protected:
    explicit TLabel(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;

  private:
    void focusLink(TEvent& event);
};
