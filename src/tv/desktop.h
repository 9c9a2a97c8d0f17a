// The desktop: the area between menu bar and status line where windows live, over a background
// of shade characters.
#pragma once

#include "tv/view.h"

// Declares the view that fills the desktop with one pattern character and the group that holds it
// together with the windows.
class TBackground : public TView {
  public:
    TBackground(const TRect& bounds, char aPattern);
    void draw() override;
    TPalette& getPalette() const override;

    const char* streamableName() const override { return name; }
    static TStreamable* build();
    static const char* const name;

    char pattern;

  protected:
    explicit TBackground(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;
};

class TDeskInit {
  public:
    TDeskInit();
    explicit TDeskInit(TBackground* (*cBackground)(TRect));

  protected:
    TBackground* (*createBackground)(TRect);
};

// TDeskInit is a virtual base, so the most derived class constructs it: a subclass of TDeskTop
// must name TDeskInit in its own initializer list to supply another background function, since the
// choice made by TDeskTop's constructor is then skipped.
class TDeskTop : public TGroup, public virtual TDeskInit {
  public:
    explicit TDeskTop(const TRect& bounds);

    void cascade(const TRect& r);
    void tile(const TRect& r);
    void handleEvent(TEvent& event) override;
    virtual void tileError();
    void shutDown() override;

    static TBackground* initBackground(TRect r);

    TBackground* background;
    Boolean tileColumnsFirst;
    static const char defaultBkgrnd;
};
