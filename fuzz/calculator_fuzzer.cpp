// The calculator's expression evaluator and the number reader behind every number typed in a
// dialog, on any text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/calculator_eval.h"
#include "services/parse_number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    evaluateExpression(text);

    // The readers take NUL-terminated text and rewrite the markers in place.
    std::string number(text);
    const uint64_t large = parseLargeNumber(number.data());
    std::string again(text);
    const uint32_t small = parseNumber(again.data());
    if (small != (large > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(large))) std::abort();
    return 0;
}
