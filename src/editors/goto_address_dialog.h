// F5 of the buffer viewer: jump to an address (or a 512-byte block, when addresses are shown
// relative to their block), optionally making it the start of every line.
#pragma once

#include <optional>

#include "editors/dump_view_state.h"

// Asks for the address and applies it to `view`: where the viewer scrolls to, or nothing when
// the dialog was cancelled or the address is outside the buffer (which the user is told).
std::optional<DumpScroll> askGotoAddress(DumpViewSettings& view);
