#include "drivecfg/masked_input_view.h"

#include <cstring>
#include <string>

#include "services/report.h"
#include "text/cp866.h"
#include "tv/keys.h"

TMaskedInputLine::~TMaskedInputLine() = default;

void TMaskedInputLine::draw() {
    // The line draws from `data`: for the drawing only, the text becomes as many asterisks.
    const std::string text = data;
    std::memset(data, '*', text.size());
    TInputLine::draw();
    std::memcpy(data, text.data(), text.size());
}

void TMaskedInputLine::handleEvent(TEvent& event) {
    if (event.what == evKeyDown && event.keyDown.keyCode == kbNoCp866Char &&
        (state & sfFocused) != 0) {
        clearEvent(event);
        reportError(cp866("Этого знака нет в кодовой странице 866: в пароль он не принят"));
        return;
    }
    TInputLine::handleEvent(event);
}
