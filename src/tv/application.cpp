/*
 * Adds the application-wide window commands to TProgram and takes the screen system down at the
 * end. Cascade and tile requests go to the desktop, with the area from getTileRect(), and do
 * nothing when there is no desktop.
 */
#include "tv/desktop.h"
#include "tv/eventqueue.h"
#include "tv/program.h"
#include "tv/screen.h"

TApplication::TApplication() {}

TApplication::~TApplication() {
    // The views go before the screen they draw on.
    if (last != nullptr) shutDown();
    TEventQueue::removeKeySource();
    TEventQueue::clear();
    TScreen::shutdown();
}

void TApplication::handleEvent(TEvent& event) {
    TProgram::handleEvent(event);
    // The base class goes first; an event it has cleared is no longer evCommand and stops here.
    if (event.what != evCommand) return;
    switch (event.message.command) {
        case cmDosShell:
            dosShell();
            break;
        case cmCascade:
            cascade();
            break;
        case cmTile:
            tile();
            break;
        default:
            return;
    }
    clearEvent(event);
}

void TApplication::cascade() {
    if (deskTop != nullptr) deskTop->cascade(getTileRect());
}

void TApplication::tile() {
    if (deskTop != nullptr) deskTop->tile(getTileRect());
}

void TApplication::dosShell() {}

TRect TApplication::getTileRect() {
    return deskTop != nullptr ? deskTop->getExtent() : getExtent();
}
