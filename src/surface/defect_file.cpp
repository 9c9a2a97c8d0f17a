/*
 * Packs a defect list into the bytes of its file and saves them. defectFileBytes also returns what
 * it had to leave out, and saveDefectFile turns that into a message and a result of 0.
 */
#include "surface/defect_file.h"

#include <cinttypes>
#include <cstdio>

#include "services/atomic_file_write.h"
#include "text/cp866.h"

std::string defectFileBytes(DefectList& list, int count, int& skipped, uint64_t& firstSkipped) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(count) * 4);
    skipped = 0;
    firstSkipped = 0;
    for (int i = 0; i < count; ++i) {
        DefectEntry entry;
        list.get(i, entry);
        if (entry.lba > UINT32_MAX) {
            if (skipped++ == 0) firstSkipped = entry.lba;
            continue;
        }
        // Lowest byte first, whatever the byte order of the machine: LBA 12345678h becomes 78h 56h
        // 34h 12h.
        for (int b = 0; b < 4; ++b) bytes += static_cast<char>(entry.lba >> (8 * b));
    }
    return bytes;
}

int saveDefectFile(const char* path, DefectList& list, int count, TaskMonitor& monitor) {
    int skipped = 0;
    uint64_t firstSkipped = 0;
    const std::string bytes = defectFileBytes(list, count, skipped, firstSkipped);
    if (!replaceFileAtomically(path, bytes)) {
        char text[160];
        std::snprintf(text, sizeof text, cp866("Ошибка записи файла %s"), path);
        monitor.tell(ReportKind::kError, text);
        return 0;
    }
    // The new file is in place by now, so the 0 returned below does not mean that the old one was
    // kept.
    if (skipped == 0) return 1;
    char text[200];
    std::snprintf(text, sizeof text,
                  cp866("В %s не записано LBA старше 32 бит: %d\nпервый LBA = %" PRIu64), path,
                  skipped, firstSkipped);
    monitor.tell(ReportKind::kError, text);
    return 0;
}
