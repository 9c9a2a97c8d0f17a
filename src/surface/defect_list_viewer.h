// The list of a verify pass on screen: one line per entry with its LBA (pass 1: the block's
// first and last LBA) and the name of its error code.
#pragma once

#include <cstdint>

#include "surface/defect_list.h"
#include "tv/listviewer.h"

class TDefectListViewer : public TListViewer {
  public:
    // `mode` 0: block ranges of pass 1; 1: single LBAs of pass 2.
    TDefectListViewer(const TRect& bounds, TScrollBar* vScrollBar, DefectList* list, uint16_t mode);
    ~TDefectListViewer() override;

    void getText(char* dest, int item, int maxLen) override;

    DefectList* list;
    uint16_t mode;
    char nameText[50] = {};
};
