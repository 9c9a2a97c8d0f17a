/*
 * Refills the end field of a range dialog with the drive's capacity when a control reports a
 * changed value.
 */
#include "surface/lba_range_dialog.h"

#include <cinttypes>
#include <cstdio>

#include "ata/identify_queries.h"
#include "services/commands.h"
#include "services/report.h"
#include "text/cp866.h"

uint64_t lbaRangeCapacity(uint16_t& lba48) {
    if (lba48 & 1) {
        const uint64_t sectors = readIdentifySectors48();
        if (sectors != 0) return sectors;
        reportError(cp866("Винт не поддерживает LBA48"));
        // Only bit 0 is cleared; the caller's word then agrees with the 28-bit count returned
        // below.
        lba48 &= static_cast<uint16_t>(~1u);
    }
    return readIdentifySectors();
}

TLbaRangeDialog::TLbaRangeDialog(const TRect& bounds, const char* title, RecordFields fields)
    : TWindowInit(&TDialog::initFrame), TDialog(bounds, title), fields_(fields) {}

TLbaRangeDialog::~TLbaRangeDialog() = default;

void TLbaRangeDialog::handleEvent(TEvent& event) {
    TDialog::handleEvent(event);
    if (event.what != evCommand || event.message.command != cmValueChanged) return;
    // Fetched first, so that setData below returns the user's other edits unchanged and shows the
    // LBA48 box cleared if the drive lacks it.
    getData(fields_.record);
    const uint64_t capacity = lbaRangeCapacity(*fields_.lba48);
    std::snprintf(fields_.endText, fields_.endTextSize, "%" PRIu64, capacity);
    setData(fields_.record);
    clearEvent(event);
}
