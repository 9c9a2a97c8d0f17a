// The controller search window: the PCI scan fills a list while the window shows, then the
// user picks the channel whose ports become the external controller's.
#pragma once

#include "tv/listviewer.h"

class TControllerList : public TListViewer {
  public:
    using TListViewer::TListViewer;
    // The line of entry `item` of controllerTable.
    void getText(char* dest, int item, int maxLen) override;
};

// 1 when the user picked a found channel (extBasePort and extAltPort of the settings now hold
// its ports), 0 when nothing was found ("Устройства не найдены") or the user cancelled.
int searchControllers();
