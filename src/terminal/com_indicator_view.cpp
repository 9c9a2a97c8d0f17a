/*
 * Draws the port status as one line of text and repaints it on request. The constructor records
 * the view in comIndicator, so updateComIndicator can reach it from code that holds no pointer to
 * it. Nothing here watches the settings, the log or the wrap mode: draw reads them afresh, so
 * whoever changes one calls updateComIndicator afterwards.
 */
#include "terminal/com_indicator_view.h"

#include <cstdio>

#include "services/config.h"
#include "terminal/terminal_link_state.h"
#include "terminal/uart.h"
#include "tv/drawbuffer.h"

TComIndicator* comIndicator = nullptr;

namespace {
constexpr ushort kBlankColor = 1, kTextColor = 49;  // indexes into the application palette
}  // namespace

std::string comIndicatorText(bool wrapOn) {
    // Room for the widest speed the 32-bit field holds.
    char text[32];
    std::snprintf(text, sizeof text, " COM%1i %6lu  %c %c",
                  configRecord.comPort == uart_port::kCom2 ? 2 : 1,
                  static_cast<unsigned long>(configRecord.comBaud), wrapOn ? 'W' : ' ',
                  terminalLog.isOpen() ? 'L' : ' ');
    return text;
}

TComIndicator::TComIndicator(const TRect& bounds) : TView(bounds) {
    comIndicator = this;
}

TComIndicator::~TComIndicator() {
    // A later indicator may have taken over the pointer, so only the one still recorded there
    // clears it.
    if (comIndicator == this) comIndicator = nullptr;
}

void TComIndicator::draw() {
    TDrawBuffer line;
    if (!terminalOpen) {
        line.moveChar(0, ' ', getColor(kBlankColor), static_cast<ushort>(size.x));
    } else {
        const ushort color = getColor(kTextColor);
        line.moveChar(0, ' ', color, static_cast<ushort>(size.x));
        line.moveStr(0, comIndicatorText(terminalWrapOn()).c_str(), color,
                     static_cast<ushort>(size.x));
    }
    writeLine(0, 0, static_cast<short>(size.x), 1, line);
}

void TComIndicator::update() {
    drawView();
}

void updateComIndicator() {
    if (comIndicator) comIndicator->update();
}
