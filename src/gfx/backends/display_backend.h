// One way of showing the picture. A display is opened, used and closed on the presenter thread
// only (a window's library wants that).
#pragma once

#include <memory>

#include "gfx/display.h"
#include "gfx/picture.h"

namespace gfx {

class GraphKeys;

class DisplayBackend {
  public:
    virtual ~DisplayBackend() = default;
    virtual DisplayForm form() const = 0;
    // The shortest time between two frames.
    virtual int frameIntervalMs() const = 0;
    // Whether texts are printed as characters.
    virtual bool wantsTexts() const { return false; }
    virtual void present(const Picture& picture) = 0;
    // Moves the window's events into the keys (called often).
    virtual void pumpInput(GraphKeys& /*keys*/) {}
    // Leaves the window or terminal as it found it.
    virtual void close() = 0;
};

// The terminal forms on standard output; null when the form cannot be shown there (no
// terminal). Automatic picks kitty, sixel or text from the terminal's answers.
// Keys typed while the terminal is asked what it can do go to `keys`.
std::unique_ptr<DisplayBackend> openTerminalDisplay(DisplayForm form, TextCells cells,
                                                    GraphKeys& keys);
// The window; null when the build has none or no display can be reached.
std::unique_ptr<DisplayBackend> openWindowDisplay(bool onlyWhenReachable);

}  // namespace gfx
