/*
 * Pairs a fresh IDENTIFY read with the in-memory decoder of the same name, chosen by overload.
 */
#include "ata/identify_queries.h"

#include "ata/identify_read.h"
#include "services/report.h"
#include "tv/cp866.h"

namespace {

// Reads IDENTIFY into `id`; tells the user when it cannot.
bool readForQuery(IdentifyData& id) {
    // Uses the default wait, kAsk, so a silent drive can bring up the BSY dialog before the error
    // is reported.
    if (readIdentify(id) == 1) return true;
    reportError(cp866(" Ошибка чтения паспорта"));
    return false;
}

}  // namespace

uint32_t identifySectors() {
    IdentifyData id;
    return readForQuery(id) ? identifySectors(id) : 0;
}

uint64_t identifySectors48() {
    IdentifyData id;
    return readForQuery(id) ? identifySectors48(id) : 0;
}

uint16_t identifyAamValue() {
    IdentifyData id;
    // A real value is a single byte, at most FFh, so FFFFh cannot be mistaken for one.
    return readForQuery(id) ? identifyAamValue(id) : 0xFFFF;
}

uint16_t identifySecurityStatus() {
    IdentifyData id;
    return readForQuery(id) ? identifySecurityStatus(id) : 0xFFFF;
}
