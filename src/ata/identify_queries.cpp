#include "ata/identify_queries.h"

#include "ata/identify_read.h"
#include "tv/cp866.h"
#include "tv/msgbox.h"

namespace {

// Reads IDENTIFY into `id`; tells the user when it cannot.
bool readForQuery(IdentifyData& id) {
    if (readIdentify(id) == 1) return true;
    messageBox(cp866(" Ошибка чтения паспорта"), mfError | mfOKButton);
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
    return readForQuery(id) ? identifyAamValue(id) : 0xFFFF;
}

uint16_t identifySecurityStatus() {
    IdentifyData id;
    return readForQuery(id) ? identifySecurityStatus(id) : 0xFFFF;
}
