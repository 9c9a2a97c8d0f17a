#include "terminal/terminal_view.h"

#include <algorithm>

#include "services/commands.h"
#include "services/program_exit.h"
#include "services/report.h"
#include "terminal/com_indicator_view.h"
#include "terminal/com_params_dialog.h"
#include "terminal/log_file_dialog.h"
#include "terminal/ring_buffer.h"
#include "terminal/terminal_link_state.h"
#include "terminal/uart.h"
#include "text/cp866.h"
#include "tv/commands.h"
#include "tv/drawbuffer.h"

TTerminalView* terminalView = nullptr;

TTerminalView::TTerminalView(const TRect& bounds)
    : TView(bounds), screen_(bounds.b.x, bounds.b.y - 2) {
    options |= ofSelectable | ofFramed;
    growMode = gfGrowHiX | gfGrowHiY;
    if (!screen_.allocated()) {
        reportError(cp866("Ошибка распределения XMS"));
        // Unhooks the receive interrupt with the rest of the terminal, gives XMS back.
        emergencyExit();
    }
    screen_.setObserver(this);
    screen_.setLog(&terminalLog);
    showCursor();
    setCursor(0, 0);
    showMarks();
}

TTerminalView::~TTerminalView() {
    // The last screen goes to the log; the window is going, so nothing is drawn.
    screen_.setObserver(nullptr);
    if (screen_.hasBlock()) screen_.clear();
    screen_.releaseBlock();
    if (terminalScreen() == &screen_) setTerminalScreen(nullptr);
    if (terminalView == this) terminalView = nullptr;
}

void TTerminalView::drawCells(int row, int column, int count) {
    count = std::min({count, screen_.width() - column, static_cast<int>(maxViewWidth)});
    if (count <= 0) return;
    TDrawBuffer line;
    for (int i = 0; i < count; ++i) {
        const uint16_t cell = screen_.cell(row, column + i);
        line.moveChar(static_cast<ushort>(i), static_cast<char>(cell & 0xFF),
                      mapColor(static_cast<uchar>(cell >> 8)), 1);
    }
    writeLine(static_cast<short>(column), static_cast<short>(row), static_cast<short>(count), 1,
              line);
}

void TTerminalView::showMarks() {
    // Before the view is in its window the marks wait for the first full repaint.
    if (owner == nullptr) return;
    for (int row = 0; row <= screen_.lastRow(); ++row) {
        const int column = screen_.markColumn(row);
        switch (screen_.takeMark(row)) {
            case RowMark::kNone:
                break;
            case RowMark::kCursor:
                drawCells(row, column, 2);
                break;
            case RowMark::kClear:
            case RowMark::kWhole:
                drawCells(row, 0, screen_.width());
                break;
        }
    }
}

void TTerminalView::placeCursor() {
    setCursor(screen_.x(), screen_.y());
}

void TTerminalView::draw() {
    screen_.markAllWhole();
    showMarks();
}

// A row the disk took no more closed the log: the indicator loses its "L" and the user learns
// that the rows from here on are not in the file.
void TTerminalView::tellLogFailure() {
    if (!terminalLog.takeWriteFailure()) return;
    updateComIndicator();
    reportError(cp866("Ошибка записи лога, лог закрыт"));
}

void TTerminalView::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evKeyDown) {
        uartSend(static_cast<uint8_t>(event.keyDown.charScan.charCode));
        return;  // not consumed
    }
    if (event.what != evCommand) return;
    switch (event.message.command) {
        case cmQuit:
            screen_.clear();
            screen_.releaseBlock();
            return;  // passed on: the program ends
        case cmClose:
            uartSend(terminal_byte::kEscape);
            break;
        case cmTerminalClear:
            screen_.clear();
            tellLogFailure();
            break;
        case cmTerminalReceive:
            if (RingBuffer* ring = terminalRing(); ring && ring->count() > 0) {
                screen_.receive(ring->get(), *ring);
            }
            placeCursor();
            tellLogFailure();
            break;
        case cmTerminalWrap:
            screen_.toggleWrap();
            updateComIndicator();
            break;
        case cmComParams:
            comParamsDialog();
            break;
        case cmLogOpen:
            openLog();
            break;
        case cmLogClose:
            // The screen goes to the log before it closes, as it does when the program ends.
            screen_.logScreen();
            terminalLog.close();
            updateComIndicator();
            tellLogFailure();
            break;
        default:
            return;
    }
    clearEvent(event);
}
