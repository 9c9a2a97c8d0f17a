// Reading the small text files of the virtual PC (its profile, the hex dumps a profile names)
// whole, without trusting what the name leads to: only a regular file of a bounded size is read,
// so a folder, a device that never ends (/dev/zero) or a FIFO nobody writes is refused at once
// instead of filling memory or hanging the start.
#pragma once

#include <cstddef>
#include <string>

namespace sim {

// The whole of `path` into `text`. False with the reason in `error`, naming the file as
// "<what> <path>" ("profile pc.profile"; just the path when `what` is empty). With `missing`,
// a file that does not exist is told apart from one that cannot be read: false, and *missing
// true (and no reason).
bool readSmallFile(const std::string& path, size_t maxBytes, const std::string& what,
                   std::string* text, std::string* error, bool* missing = nullptr);

}  // namespace sim
