// Replacing a file that holds the user's work (saved commands, a saved buffer) so that a failed
// write can never leave it half written: the bytes go to a temporary file beside it first, and
// only a complete, closed copy is renamed over the old one.
#pragma once

#include <string_view>

// Writes `bytes` as the whole new content of `path`. Returns false, with the old file (if any)
// untouched and no temporary left behind, when any step fails.
bool replaceFileAtomically(const char* path, std::string_view bytes);
