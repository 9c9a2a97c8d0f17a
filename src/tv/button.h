// A button: pressed by mouse, by its hot key, by Space when focused, or (as the default button)
// by Enter anywhere in its dialog. Pressing it sends its command, or broadcasts it.
#pragma once

#include "tv/view.h"

// Button flags.
inline constexpr ushort bfNormal = 0x00, bfDefault = 0x01, bfLeftJust = 0x02, bfBroadcast = 0x04,
                        bfGrabFocus = 0x08;

class TButton : public TView {
  public:
    TButton(const TRect& bounds, const char* aTitle, ushort aCommand, ushort aFlags);
    ~TButton() override;

    void draw() override;
    void drawState(Boolean down);
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void makeDefault(Boolean enable);
    virtual void press();
    void setState(ushort aState, Boolean enable) override;

    const char* streamableName() const override { return name; }
    static TStreamable* build();
    static const char* const name;

    const char* title;
    ushort command;
    uchar flags;
    Boolean amDefault;

  protected:
    explicit TButton(StreamableInit);
    void write(opstream& os) override;
    void* read(ipstream& is) override;

  private:
    void drawTitle(TDrawBuffer& b, int s, int i, ushort cButton, Boolean down);
    void pressBriefly();
};
