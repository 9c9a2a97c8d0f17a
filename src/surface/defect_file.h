// defect.bin: the LBAs a verify pass found, one 32-bit little-endian record per entry in list
// order, nothing else. An LBA of a 48-bit drive that a 32-bit record cannot hold is left out and
// reported, never cut to its low bits.
#pragma once

#include <string>

#include "services/task_monitor.h"
#include "surface/defect_list.h"

constexpr const char* kDefectFileName = "defect.bin";

// The file's bytes for entries 0 .. count - 1; `skipped` counts the LBAs that do not fit and
// `firstSkipped` names the first of them.
std::string defectFileBytes(DefectList& list, int count, int& skipped, uint64_t& firstSkipped);

// Writes the file in one piece (a failed write leaves the old file as it was) and reports a
// failure or the LBAs left out through `monitor`. 1 when the file holds every entry.
int saveDefectFile(const char* path, DefectList& list, int count, TaskMonitor& monitor);
