// File-name wildcards as the file dialog takes them: '*' stands for any run of characters, '?'
// for one character, and the DOS habits hold ("*.*" also matches a name without a dot, "*."
// matches only such names). Names and patterns are CP866 text; letters compare without regard to
// case, Cyrillic included, as DOS file names do.
#pragma once

#include <string_view>

// True when the text holds a '*' or a '?'.
bool isWild(std::string_view text);

// True when the whole name matches the pattern.
bool matchWildcard(std::string_view pattern, std::string_view name);
