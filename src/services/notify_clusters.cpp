#include "services/notify_clusters.h"

#include "services/commands.h"

namespace {

// The cluster consumed the event (a click, a key that moved or toggled, a hot key): the same
// event record turns into the notification; everything else in it stays as it was.
void notifyWhenConsumed(TEvent& event, ushort classBefore) {
    if (classBefore != evNothing && event.what == evNothing) {
        event.what = evCommand;
        event.message.command = cmValueChanged;
    }
}

}  // namespace

TNotifyCheckBoxes::~TNotifyCheckBoxes() = default;

void TNotifyCheckBoxes::handleEvent(TEvent& event) {
    const ushort classBefore = event.what;
    TCluster::handleEvent(event);
    notifyWhenConsumed(event, classBefore);
}

TNotifyRadioButtons::~TNotifyRadioButtons() = default;

void TNotifyRadioButtons::handleEvent(TEvent& event) {
    const ushort classBefore = event.what;
    TCluster::handleEvent(event);
    notifyWhenConsumed(event, classBefore);
}
