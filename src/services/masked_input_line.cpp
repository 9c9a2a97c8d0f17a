#include "services/masked_input_line.h"

#include <cstring>
#include <string>

TMaskedInputLine::~TMaskedInputLine() = default;

void TMaskedInputLine::draw() {
    // The line draws from `data`: for the drawing only, the text becomes as many asterisks.
    const std::string text = data;
    std::memset(data, '*', text.size());
    TInputLine::draw();
    std::memcpy(data, text.data(), text.size());
}
