#include "app/service_app.h"

#include "app/command_dispatch.h"
#include "app/program_ui.h"
#include "ata/register_status_view.h"
#include "ata/status_refresh.h"
#include "ata/tsc_stopwatch.h"
#include "platform/machine.h"
#include "services/exchange_buffer.h"
#include "services/terminal_link.h"
#include "terminal/com_indicator_view.h"
#include "text/cp866.h"
#include "tv/eventqueue.h"
#include "tv/msgbox.h"
#include "tv/palettes.h"

namespace {

// The standard colour palette of 63 entries, then 64 = 7Fh and 65 = F7h.
constexpr int kStandardEntries = 63;
constexpr int kPaletteEntries = 65;

TPalette makeApplicationPalette() {
    char entries[kPaletteEntries];
    const char* standard = cpAppColor;
    for (int i = 0; i < kStandardEntries; ++i) entries[i] = standard[i];
    entries[63] = '\x7F';
    entries[64] = '\xF7';
    return TPalette(entries, kPaletteEntries);
}

}  // namespace

TServiceApp::TServiceApp()
    : TProgInit(&TServiceApp::initStatusLine, &TServiceApp::initMenuBar, &TProgram::initDeskTop) {
    TRect bottom = getExtent();
    bottom.a.y = bottom.b.y - 1;
    statusView = new TRegisterStatusView(bottom);
    insert(statusView);
    registerStatusView = statusView;
    statusFreeze = 0;
    installProgramUi();
    insert(new TComIndicator(comIndicatorBounds(getExtent())));
    createExchangeBuffer();
    // Half a second of counting, done while the first screen waits for keys.
    tscCalibrateBegin();
}

TRect TServiceApp::comIndicatorBounds(const TRect& extent) {
    constexpr int kIndicatorWidth = 18;
    return TRect(extent.b.x - kIndicatorWidth, extent.a.y, extent.b.x, extent.a.y + 1);
}

TServiceApp::~TServiceApp() {
    if (registerStatusView == statusView) registerStatusView = nullptr;
    removeProgramUi();
}

TPalette& TServiceApp::getPalette() const {
    static TPalette palette = makeApplicationPalette();
    return palette;
}

void TServiceApp::idle() {
    TApplication::idle();
    if (statusView) statusView->update();
    tscCalibrateIdle();
    // A command the machine would not carry to the drive (SG_IO) is told once it is over.
    if (const std::string notice = platform::machine().takeNotice(); !notice.empty()) {
        messageBox(toCp866(notice).c_str(), mfError | mfOKButton);
    }
    terminalIdle();
    // Received bytes still waiting: the event loop must come straight back instead of sleeping
    // until input or its time-out, or the terminal falls behind the line and its buffer overflows.
    if (terminalInputPending()) TEventQueue::wakeUp();
}

void TServiceApp::handleEvent(TEvent& event) {
    TApplication::handleEvent(event);
    if (event.what != evCommand) return;
    dispatchCommand(*this, event);
}
