/*
 * The queries share one path: readIdentifyOrReport fills a local block or reports the failure, and
 * a decoder then picks one value out of that block. Two queries in a row therefore cost two reads
 * of the drive.
 */
#include "ata/identify_queries.h"

#include "ata/drive_handle.h"
#include "ata/identify_read.h"
#include "services/report.h"
#include "text/cp866.h"

bool readIdentifyOrReport(DriveHandle& drive, IdentifyData& id) {
    if (readIdentify(drive, id) == 1) return true;
    reportError(cp866(" Ошибка чтения паспорта"));
    return false;
}

uint32_t readIdentifySectors(DriveHandle& drive) {
    IdentifyData id;
    // A drive that reports a count of 0 looks the same to the caller as a failed read.
    return readIdentifyOrReport(drive, id) ? identifySectors(id) : 0;
}

uint64_t readIdentifySectors48(DriveHandle& drive) {
    IdentifyData id;
    return readIdentifyOrReport(drive, id) ? identifySectors48(id) : 0;
}

uint32_t readIdentifySectors() {
    return readIdentifySectors(currentDrive());
}

uint64_t readIdentifySectors48() {
    return readIdentifySectors48(currentDrive());
}

uint16_t readIdentifyAamValue() {
    IdentifyData id;
    // The decoder yields one byte, 00FFh at most, so FFFFh cannot be a reading.
    return readIdentifyOrReport(currentDrive(), id) ? identifyAamValue(id) : 0xFFFF;
}

uint16_t readIdentifySecurityStatus() {
    IdentifyData id;
    return readIdentifyOrReport(currentDrive(), id) ? identifySecurityStatus(id) : 0xFFFF;
}
