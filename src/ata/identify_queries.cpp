#include "ata/identify_queries.h"

#include "ata/drive_handle.h"
#include "ata/identify_read.h"
#include "services/report.h"
#include "tv/cp866.h"

namespace {

// Reads IDENTIFY into `id`; tells the user when it cannot.
bool readForQuery(DriveHandle& drive, IdentifyData& id) {
    if (readIdentify(drive, id) == 1) return true;
    reportError(cp866(" Ошибка чтения паспорта"));
    return false;
}

bool readForQuery(IdentifyData& id) {
    return readForQuery(currentDrive(), id);
}

}  // namespace

uint32_t readIdentifySectors(DriveHandle& drive) {
    IdentifyData id;
    return readForQuery(drive, id) ? identifySectors(id) : 0;
}

uint64_t readIdentifySectors48(DriveHandle& drive) {
    IdentifyData id;
    return readForQuery(drive, id) ? identifySectors48(id) : 0;
}

uint32_t identifySectors() {
    return readIdentifySectors(currentDrive());
}

uint64_t identifySectors48() {
    return readIdentifySectors48(currentDrive());
}

uint16_t identifyAamValue() {
    IdentifyData id;
    return readForQuery(id) ? identifyAamValue(id) : 0xFFFF;
}

uint16_t identifySecurityStatus() {
    IdentifyData id;
    return readForQuery(id) ? identifySecurityStatus(id) : 0xFFFF;
}
