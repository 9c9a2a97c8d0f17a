/*
 * Formats a list entry as text each time the viewer asks for a row, reading it afresh from a
 * DefectList that it does not own and that must outlive it.
 */
#include "surface/defect_list_viewer.h"

#include <cinttypes>
#include <cstdio>

#include "ata/ata_error_name.h"

TDefectListViewer::TDefectListViewer(const TRect& bounds, TScrollBar* vScrollBar, DefectList* list_,
                                     uint16_t mode_)
    : TListViewer(bounds, 1, nullptr, vScrollBar), list(list_), mode(mode_) {}

TDefectListViewer::~TDefectListViewer() = default;

void TDefectListViewer::getText(char* dest, int item, int maxLen) {
    DefectEntry entry;
    list->get(item, entry);
    std::snprintf(nameText, sizeof nameText, "%s", ataErrorName(entry.code).c_str());
    // maxLen leaves out the terminator. An entry at LBA 256 reads " 256 -  511" in mode 0.
    const size_t size = static_cast<size_t>(maxLen) + 1;
    if (mode == 0) {
        std::snprintf(dest, size, "%4" PRIu64 " - %4" PRIu64 "      %s", entry.lba, entry.lba + 255,
                      nameText);
    } else {
        std::snprintf(dest, size, "   %4" PRIu64 "   %s", entry.lba, nameText);
    }
}
