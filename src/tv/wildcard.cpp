#include "tv/wildcard.h"

#include <string>

#include "text/cp866.h"

bool isWild(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

namespace {

bool sameLetter(char a, char b) {
    return cp866ToUpper(static_cast<uint8_t>(a)) == cp866ToUpper(static_cast<uint8_t>(b));
}

// Plain glob matching; the star keeps the last place it may resume from, so the work stays linear
// in the usual case and never recurses.
bool globMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    size_t starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool matchWildcard(std::string_view pattern, std::string_view name) {
    if (globMatch(pattern, name)) return true;
    // DOS sees a name without a dot as one with an empty extension: "*.*" and "NAME.*" match it,
    // and so does a pattern ending in a lone dot.
    if (name.find('.') == std::string_view::npos) {
        std::string dotted(name);
        dotted += '.';
        return globMatch(pattern, dotted);
    }
    return false;
}
