// The text UI's UTF-8 to CP866 conversion and the file dialog's wildcard matcher. Input for the
// matcher: pattern, a NUL, name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/cp866.h"
#include "tv/wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // One CP866 byte per character: never more bytes than the UTF-8 had.
    const std::string cp = toCp866(text);
    if (cp.size() > text.size()) std::abort();
    // CP866 to UTF-8 and back is lossless.
    if (toCp866(cp866ToUtf8(cp)) != cp) std::abort();

    const size_t split = text.find('\0');
    const std::string_view pattern = text.substr(0, split);
    const std::string_view name = split == std::string_view::npos ? "" : text.substr(split + 1);
    isWild(pattern);
    const bool matched = matchWildcard(pattern, name);
    // A pattern without wildcards matches only the name itself (or it with the dot DOS adds).
    if (!isWild(pattern) && matched && pattern.size() != name.size() &&
        pattern.size() != name.size() + 1)
        std::abort();
    // "*" matches every name.
    if (!matchWildcard("*", name)) std::abort();
    return 0;
}
