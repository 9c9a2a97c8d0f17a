#include "terminal/terminal_window.h"

#include "platform/pc.h"
#include "services/commands.h"
#include "services/config.h"
#include "services/report.h"
#include "services/terminal_link.h"
#include "terminal/com_indicator_view.h"
#include "terminal/ring_buffer.h"
#include "terminal/serial_line_check.h"
#include "terminal/terminal_link_state.h"
#include "terminal/terminal_view.h"
#include "terminal/uart.h"
#include "text/cp866.h"
#include "tv/desktop.h"
#include "tv/eventqueue.h"
#include "tv/program.h"
#include "tv/window.h"

TWindow* terminalWindow = nullptr;

namespace {

constexpr short kTerminalWindowNumber = 5;

// Forgets itself when it goes, also when the desktop it is in is destroyed first.
class TTerminalWindow : public TWindow {
  public:
    TTerminalWindow()
        : TWindowInit(&TWindow::initFrame),
          TWindow(TRect(0, 0, 80, 23), cp866("Терминал"), kTerminalWindowNumber) {}
    ~TTerminalWindow() override {
        if (terminalWindow == this) terminalWindow = nullptr;
    }
};

bool receivedBytesWaiting() {
    const RingBuffer* ring = terminalRing();
    return ring != nullptr && ring->count() > 0;
}

// The application's idle processing: one received byte per call.
void handOverOneByte() {
    if (terminalView && receivedBytesWaiting()) {
        message(terminalView, evCommand, cmTerminalReceive, nullptr);
    }
}

// On the interrupt's thread: a byte arrived, so an event loop asleep for input wakes at once.
void wakeEventLoop() {
    TEventQueue::wakeUp();
}

}  // namespace

void openTerminal() {
    if (terminalOpen) return;
    // A line that cannot carry bytes would give a terminal that never answers, and the
    // program's own terminal as the line would take its screen and keys: neither is opened.
    if (!checkSerialLine()) return;
    startTerminalLink(wakeEventLoop);
    setOpenTerminal(closeTerminal, handOverOneByte, receivedBytesWaiting);

    auto* window = new TTerminalWindow;
    auto* view = new TTerminalView(TRect(1, 1, 79, 22));
    window->insert(view);
    terminalView = view;
    setTerminalScreen(&view->screen());
    terminalWindow = window;
    TProgram::deskTop->insert(window);
    updateComIndicator();
}

void closeTerminal() {
    if (!terminalOpen) return;
    // The link forgets the terminal first, so a close from any way out happens only once.
    setOpenTerminal(nullptr, nullptr);
    // The view first: its destructor clears its screen, so the last one goes to an open log.
    TObject::destroy(terminalView);
    TObject::destroy(terminalWindow);
    stopTerminalLink();
    updateComIndicator();
}
