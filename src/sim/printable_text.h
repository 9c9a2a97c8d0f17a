// Text from a profile or a file it names, made safe to print in a message: a terminal must not
// take a byte of it as a control character, and a NUL must not end the message early.
#pragma once

#include <string>
#include <string_view>

namespace sim {

// Control characters (C0, DEL and the C1 range in UTF-8), and bytes that are not part of valid
// UTF-8, become escapes (\0, \t, \n, \r, \x1b ...). Printable ASCII and valid UTF-8 of printable
// characters stay as they are, so escaping twice changes nothing.
std::string printableText(std::string_view text);

}  // namespace sim
